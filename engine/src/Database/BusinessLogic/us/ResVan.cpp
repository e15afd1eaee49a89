/*
 * Reads one terminal answer map into the record and keeps the reply-details text `vanResMsg` in
 * step with the detail fields. `fromMap` walks `kTextKeys`, where only JSON strings are accepted.
 * It then reads the four amounts and `cardReadType` through `textForm`, which also accepts numbers
 * and flags. Last it rebuilds `vanResMsg` with `setVanResMsg`, so any "vanResMsg" key in the map
 * is discarded. Both readers of the details text share `forEachPair`: `parseVanResMsg` stops at
 * the first matching key, while `parseVanResMsgToMap` visits every pair.
 */
#include "Database/BusinessLogic/us/ResVan.h"

#include <charconv>
#include <stdexcept>
#include <utility>

#include "Util/CommonUtil.h"

namespace pelmo {
namespace {

// The text keys of a VAN result map with the field each fills ("appSeqNo" is checked but
// kept nowhere).
using TextField = ResVan::Text ResVan::*;
// `fromMap` assigns fields in this order, so when it throws, the keys listed before the offending
// one already hold their new values. The `nullptr` entry still goes through the text check.
const std::pair<std::string_view, TextField> kTextKeys[] = {
    {"paymentMethodCode", &ResVan::paymentMethodCode},
    {"appType", &ResVan::appType},
    {"appNo", &ResVan::appNo},
    {"appSeqNo", nullptr},
    {"appDate", &ResVan::appDate},
    {"appDatePriPtn", &ResVan::appDatePriPtn},
    {"yyyymm", &ResVan::yyyymm},
    {"inmm", &ResVan::inmm},
    {"cardName", &ResVan::cardName},
    {"cardNo", &ResVan::cardNo},
    {"ctCode", &ResVan::ctCode},
    {"ctName", &ResVan::ctName},
    {"aqCode", &ResVan::aqCode},
    {"aqName", &ResVan::aqName},
    {"companyNo", &ResVan::companyNo},
    {"trType", &ResVan::trType},
    {"trCode", &ResVan::trCode},
    {"idStr", &ResVan::idStr},
    {"issueType", &ResVan::issueType},
    {"vanResMsg", &ResVan::vanResMsg},
    {"vanPrintMsg", &ResVan::vanPrintMsg},
    {"batchId", &ResVan::batchId},
    {"stan", &ResVan::stan},
    {"rrn", &ResVan::rrn},
    {"currencyCode", &ResVan::currencyCode},
    {"secureReference", &ResVan::secureReference},
    {"transactionFee", &ResVan::transactionFee},
    {"aid", &ResVan::aid},
    {"resCode", &ResVan::resCode},
    {"authorizedAmount", &ResVan::authorizedAmount},
    {"orderNo", &ResVan::orderNo},
    {"transactionId", &ResVan::transactionId},
    {"tokenId", &ResVan::tokenId},
    {"userAddress", &ResVan::userAddress},
    {"exchangeDateIndex", &ResVan::exchangeDateIndex},
    {"exchangeRate", &ResVan::exchangeRate},
    {"exchangeAmount", &ResVan::exchangeAmount},
    {"tokenAmount", &ResVan::tokenAmount},
};

// The reply details kept in `vanResMsg`, in their fixed order.
const std::pair<std::string_view, TextField> kDetailKeys[] = {
    {"batchId", &ResVan::batchId},
    {"rrn", &ResVan::rrn},
    {"currencyCode", &ResVan::currencyCode},
    {"secureReference", &ResVan::secureReference},
    {"transactionFee", &ResVan::transactionFee},
    {"aid", &ResVan::aid},
    {"resCode", &ResVan::resCode},
    {"authorizedAmount", &ResVan::authorizedAmount},
};

// The text form of a map value: a text as it is, a number or flag as JSON writes it.
std::optional<std::string> textForm(const Json& map, std::string_view key) {
  // A map that is not an object, such as null or an array, reads as absent for every key, so
  // `doubleValue` gives 0 and `intValue` gives 1.
  if (!map.is_object()) return std::nullopt;
  auto found = map.find(std::string(key));
  if (found == map.end() || found->is_null()) return std::nullopt;
  if (found->is_string()) return found->get<std::string>();
  // `dump` gives the JSON spelling of the value: 91 becomes "91", 1.5 becomes "1.5", true becomes
  // "true". The numeric readers then parse that text.
  return found->dump();
}

// Walks the pairs of a reply-details text: pieces between semicolons, cut at their first
// equals sign; pieces without one are skipped.
template <class Visit>
void forEachPair(std::string_view text, Visit&& visit) {
  // Example "a=b=c;junk;x=1": "a=b=c" is cut at its first '=' into "a" and "b=c", "junk" is
  // skipped, and "x=1" is the last piece. A trailing ';' leaves the text empty and ends the loop.
  // Empty pieces between ";;" yield nothing.
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    const std::string_view piece = text.substr(0, end);
    const std::size_t eq = piece.find('=');
    if (eq != std::string_view::npos) {
      // The visitor returns true to stop the walk early.
      if (visit(piece.substr(0, eq), piece.substr(eq + 1))) return;
    }
    // The last piece has no ';'. Without this return, npos + 1 wraps to 0 and `remove_prefix`
    // would never shorten the text.
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

void ResVan::fromMap(const Json& map) {
  for (const auto& [key, field] : kTextKeys) {
    std::optional<std::string> value;
    // When the map is not an object, every listed text field is set to none.
    if (map.is_object()) {
      auto found = map.find(std::string(key));
      if (found != map.end() && !found->is_null()) {
        // Unlike `textForm`, a number is refused here: {"appNo": 123} throws rather than becoming
        // "123".
        if (!found->is_string())
          throw std::invalid_argument("ResVan.fromMap: \"" + std::string(key) + "\" is not a text");
        value = found->get<std::string>();
      }
    }
    // The `appSeqNo` entry has no field, so its value is dropped after the check.
    if (field != nullptr) this->*field = std::move(value);
  }
  amount = doubleValue(map, "amount");
  tax = doubleValue(map, "tax");
  gratuity = doubleValue(map, "gratuity");
  gratuityTax = doubleValue(map, "gratuityTax");
  cardReadType = intValue(map);
  // Runs after all fields are read, so the details come from this map. When no detail key is
  // present, `vanResMsg` becomes the empty text, not none.
  setVanResMsg();
}

// Only none is skipped: a detail set to the empty text still writes "key=;". The order is always
// that of `kDetailKeys`, whatever order the fields were set in.
void ResVan::setVanResMsg() {
  std::string text;
  for (const auto& [key, field] : kDetailKeys) {
    const Text& value = this->*field;
    if (!value) continue;
    text += key;
    text += '=';
    text += *value;
    text += ';';
  }
  vanResMsg = std::move(text);
}

void ResVan::reset() {
  *this = ResVan();
  transactionNo.reset();
  issueType = "99";
}

std::int64_t ResVan::intValue(const Json& map) {
  const auto text = textForm(map, "cardReadType");
  if (!text) return 1;
  std::int64_t value = 0;
  const char* first = text->data();
  const char* last = first + text->size();
  // `from_chars` does not accept a leading '+', so it is skipped here. "+" alone then leaves an
  // empty range and gives 1.
  if (first != last && *first == '+') ++first;
  auto [end, error] = std::from_chars(first, last, value);
  // The whole text must be a number. "5x", " 5", "1.5" and "card" all give 1, "-2" gives -2, and
  // "0" gives 0.
  if (error != std::errc() || end != last || first == last) return 1;
  return value;
}

// Absent or null gives 0. Any other value, including a JSON number turned into text by `textForm`,
// is passed to `CommonUtil::stringToDouble`.
double ResVan::doubleValue(const Json& map, std::string_view key) {
  const auto text = textForm(map, key);
  if (!text) return 0;
  return CommonUtil::stringToDouble(*text);
}

std::optional<std::string> ResVan::parseVanResMsg(const Text& text, std::string_view key) {
  if (!text) return std::nullopt;
  std::optional<std::string> result;
  // The first matching pair wins: for "aid=A1;aid=A2;" the key "aid" gives "A1", while
  // `parseVanResMsgToMap` would keep "A2".
  forEachPair(*text, [&](std::string_view k, std::string_view v) {
    if (k != key) return false;
    result = std::string(v);
    return true;
  });
  return result;
}

std::map<std::string, std::string> ResVan::parseVanResMsgToMap(const Text& text) {
  std::map<std::string, std::string> pairs;
  if (!text) return pairs;
  forEachPair(*text, [&](std::string_view k, std::string_view v) {
    // Assigning with `operator[]` overwrites, so a later repeat of a key replaces the earlier
    // value.
    pairs[std::string(k)] = std::string(v);
    return false;
  });
  return pairs;
}

}  // namespace pelmo
