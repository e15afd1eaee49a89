/*
 * Converts payment intents between typed structs of optional fields and Json maps. Tables pair
 * each key with a pointer to member, so one loop handles all fields of a kind. `toJson` writes
 * only the fields that are set. `fromJson` requires a map, treats a missing key and a null value
 * alike as unset, and throws `std::invalid_argument` naming the key when a value has the wrong
 * type. Reply content reuses the request keys through `readFrom` and `writeTo`. `merge` lays
 * another reply's set fields over this one.
 */
#include "payment/Intent.h"

#include <stdexcept>
#include <utility>

namespace pelmo::payment {
namespace {

// One key with a pointer to a member of type F in T, so a loop over the table can read or write
// every field of that type.
template <class T, class F>
struct Field {
  const char* key;
  F T::*member;
};

using CommonText = Field<IntentCommon, OptText>;
// All header fields are optional texts, so header conversion is one loop over this table in each
// direction.
constexpr CommonText kCommonKeys[] = {
    {"target_package", &IntentCommon::target_package},
    {"target_name", &IntentCommon::target_name},
    {"target_svc", &IntentCommon::target_svc},
    {"target_api", &IntentCommon::target_api},
    {"authorization", &IntentCommon::authorization},
    {"source_svc", &IntentCommon::source_svc},
    {"source_ver", &IntentCommon::source_ver},
    {"source_addr", &IntentCommon::source_addr},
    {"req_timestamp", &IntentCommon::req_timestamp},
    {"language_code", &IntentCommon::language_code},
    {"tran_no", &IntentCommon::tran_no},
    {"res_timestamp", &IntentCommon::res_timestamp},
    {"res_code", &IntentCommon::res_code},
    {"res_message", &IntentCommon::res_message},
};

// Request keys in their written order; `amount` marks the keys that also accept a number.
struct RequestKey {
  const char* key;
  OptText IntentContentRequest::*text;
  bool amount;
};
// "param" has no member pointer. Every loop over this table must test `text` before dereferencing
// it and handle `param` itself.
constexpr RequestKey kRequestKeys[] = {
    {"appr_type", &IntentContentRequest::appr_type, false},
    {"tran_type", &IntentContentRequest::tran_type, false},
    {"total_amount", &IntentContentRequest::total_amount, true},
    {"price", &IntentContentRequest::price, true},
    {"tax", &IntentContentRequest::tax, true},
    {"tip", &IntentContentRequest::tip, true},
    {"tax_exempt", &IntentContentRequest::tax_exempt, true},
    {"appro_tr_no", &IntentContentRequest::appro_tr_no, false},
    {"appro_no", &IntentContentRequest::appro_no, false},
    {"appro_date", &IntentContentRequest::appro_date, false},
    {"print_yn", &IntentContentRequest::print_yn, false},
    {"currency", &IntentContentRequest::currency, false},
    {"param", nullptr, false},  // a map, handled apart
    {"req_idx", &IntentContentRequest::req_idx, false},
    {"req_total", &IntentContentRequest::req_total, false},
};

// Text and Amount entries use the `text` pointer. List and Map entries use the `json` pointer.
enum class Kind { Text, Amount, List, Map };
struct ReplyKey {
  const char* key;
  OptText IntentContentResponse::*text;
  OptJson IntentContentResponse::*json;
  Kind kind;
};
// Each entry sets exactly one of `text` and `json`, matching its kind.
const ReplyKey kReplyKeys[] = {
    {"result_code", &IntentContentResponse::result_code, nullptr, Kind::Text},
    {"result_msg", &IntentContentResponse::result_msg, nullptr, Kind::Text},
    {"appro_amount", &IntentContentResponse::appro_amount, nullptr, Kind::Amount},
    {"org_appro_no", &IntentContentResponse::org_appro_no, nullptr, Kind::Text},
    {"org_appro_date", &IntentContentResponse::org_appro_date, nullptr, Kind::Text},
    {"device_code", &IntentContentResponse::device_code, nullptr, Kind::Text},
    {"device_name", &IntentContentResponse::device_name, nullptr, Kind::Text},
    {"acquirer_code", &IntentContentResponse::acquirer_code, nullptr, Kind::Text},
    {"acquirer_name", &IntentContentResponse::acquirer_name, nullptr, Kind::Text},
    {"issuer_code", &IntentContentResponse::issuer_code, nullptr, Kind::Text},
    {"issuer_name", &IntentContentResponse::issuer_name, nullptr, Kind::Text},
    {"print_msg1", nullptr, &IntentContentResponse::print_msg1, Kind::List},
    {"shop_info", nullptr, &IntentContentResponse::shop_info, Kind::Map},
    {"approval_res", nullptr, &IntentContentResponse::approval_res, Kind::Map},
    {"etc", nullptr, &IntentContentResponse::etc, Kind::Map},
};

// The value under the key when present and not null.
const Json* present(const Json& json, const char* key) {
  // A null counts as absent, so {"tax": null} reads as unset instead of failing the type check.
  auto found = json.find(key);
  if (found == json.end() || found->is_null()) return nullptr;
  return &*found;
}

void requireObject(const Json& json, const char* what) {
  if (!json.is_object()) throw std::invalid_argument(std::string(what) + " is not a map");
}

OptText readText(const Json& json, const char* key) {
  const Json* value = present(json, key);
  if (!value) return std::nullopt;
  if (!value->is_string())
    throw std::invalid_argument("\"" + std::string(key) + "\" is not a text");
  return value->get<std::string>();
}

// A number becomes its decimal text (integers without a point, reals in their shortest
// form with at least one decimal); a text stays as it is.
OptText readAmount(const Json& json, const char* key) {
  const Json* value = present(json, key);
  if (!value) return std::nullopt;
  // A number in an amount key is turned into text, so the field always holds a text, whatever the
  // sender used.
  if (value->is_number()) return value->dump();
  if (!value->is_string())
    throw std::invalid_argument("\"" + std::string(key) + "\" is not a number or a text");
  return value->get<std::string>();
}

OptJson readJson(const Json& json, const char* key, Kind kind) {
  const Json* value = present(json, key);
  if (!value) return std::nullopt;
  // Only List and Map are checked here; callers pass only those kinds, since text kinds go through
  // `readText` or `readAmount`.
  if (kind == Kind::List && !value->is_array())
    throw std::invalid_argument("\"" + std::string(key) + "\" is not a list");
  if (kind == Kind::Map && !value->is_object())
    throw std::invalid_argument("\"" + std::string(key) + "\" is not a map");
  return *value;
}

}  // namespace

Json IntentCommon::toJson() const {
  Json out = mapWithRoom(std::size(kCommonKeys));
  for (const auto& [key, member] : kCommonKeys)
    if (const auto& value = this->*member) out[key] = *value;
  return out;
}

IntentCommon IntentCommon::fromJson(const Json& json) {
  requireObject(json, "The intent header");
  IntentCommon common;
  // Every header field is assigned, so a value that is not a text aborts the whole header with the
  // key named.
  for (const auto& [key, member] : kCommonKeys) common.*member = readText(json, key);
  return common;
}

void IntentContentRequest::writeTo(Json& out) const {
  for (const auto& entry : kRequestKeys) {
    if (!entry.text) {
      // `param` is copied as it is, whatever its Json type.
      if (param) out[entry.key] = *param;
    } else if (const auto& value = this->*entry.text) {
      out[entry.key] = *value;
    }
  }
}

void IntentContentRequest::readFrom(const Json& json) {
  for (const auto& entry : kRequestKeys) {
    if (!entry.text) {
      const Json* value = present(json, entry.key);
      // Every field is assigned, absent ones to nullopt, so reading never keeps values from an
      // earlier state.
      param = value ? OptJson(*value) : std::nullopt;
    } else {
      this->*entry.text = entry.amount ? readAmount(json, entry.key) : readText(json, entry.key);
    }
  }
}

Json IntentContentRequest::toJson() const {
  Json out = mapWithRoom(std::size(kRequestKeys));
  writeTo(out);
  return out;
}

IntentContentRequest IntentContentRequest::fromJson(const Json& json) {
  requireObject(json, "The intent content");
  IntentContentRequest content;
  content.readFrom(json);
  return content;
}

// The amount is converted as a real. By the rule of `readAmount`, amountText(1000) therefore has a
// decimal part, unlike an integer 1000 read from Json.
std::string IntentContentRequest::amountText(double amount) {
  return Json(amount).dump();
}

Json IntentContentResponse::toJson() const {
  // There is room for both tables because `writeTo` adds the request keys after the reply keys.
  Json out = mapWithRoom(std::size(kReplyKeys) + std::size(kRequestKeys));
  for (const auto& entry : kReplyKeys) {
    if (entry.text) {
      if (const auto& value = this->*entry.text) out[entry.key] = *value;
    } else if (const auto& value = this->*entry.json) {
      out[entry.key] = *value;
    }
  }
  writeTo(out);
  return out;
}

IntentContentResponse IntentContentResponse::fromJson(const Json& json) {
  requireObject(json, "The intent reply content");
  IntentContentResponse content;
  // The shared request keys are read first, then the reply keys. A wrong type in either throws.
  content.readFrom(json);
  for (const auto& entry : kReplyKeys) {
    if (entry.text) {
      content.*entry.text =
          entry.kind == Kind::Amount ? readAmount(json, entry.key) : readText(json, entry.key);
    } else {
      content.*entry.json = readJson(json, entry.key, entry.kind);
    }
  }
  return content;
}

IntentContentResponse IntentContentResponse::fromRequest(const IntentContentRequest& request) {
  // Only the identifying fields are copied; amounts, approval references and `param` start unset.
  IntentContentResponse reply;
  reply.appr_type = request.appr_type;
  reply.tran_type = request.tran_type;
  reply.print_yn = request.print_yn;
  reply.req_idx = request.req_idx;
  reply.req_total = request.req_total;
  return reply;
}

void IntentContentResponse::merge(const IntentContentResponse& other) {
  // A field set in `other` replaces this one, and an unset field leaves this one as it is. `param`
  // is replaced whole, not merged key by key.
  for (const auto& entry : kRequestKeys) {
    if (!entry.text) {
      if (other.param) param = other.param;
    } else if (other.*entry.text) {
      this->*entry.text = other.*entry.text;
    }
  }
  for (const auto& entry : kReplyKeys) {
    if (entry.text) {
      if (other.*entry.text) this->*entry.text = other.*entry.text;
    } else if (entry.json != &IntentContentResponse::print_msg1 && other.*entry.json) {
      this->*entry.json = other.*entry.json;
    }
  }
}

Json IntentRequest::toJson() const {
  Json out = mapWithRoom(2);
  // Missing parts are written as null. Because `fromJson` reads null as absent, they come back
  // unset after a round trip.
  out["common"] = common ? common->toJson() : Json();
  out["content"] = content ? content->toJson() : Json();
  return out;
}

IntentRequest IntentRequest::fromJson(const Json& json) {
  requireObject(json, "The intent");
  IntentRequest request;
  // Each part is parsed only when present, and its own type errors propagate.
  if (const Json* value = present(json, "common")) request.common = IntentCommon::fromJson(*value);
  if (const Json* value = present(json, "content"))
    request.content = IntentContentRequest::fromJson(*value);
  return request;
}

Json IntentResponse::toJson() const {
  Json out = mapWithRoom(2);
  out["common"] = common ? common->toJson() : Json();
  out["content"] = content ? content->toJson() : Json();
  return out;
}

IntentResponse IntentResponse::fromJson(const Json& json) {
  requireObject(json, "The intent reply");
  IntentResponse response;
  if (const Json* value = present(json, "common")) response.common = IntentCommon::fromJson(*value);
  if (const Json* value = present(json, "content"))
    response.content = IntentContentResponse::fromJson(*value);
  return response;
}

}  // namespace pelmo::payment
