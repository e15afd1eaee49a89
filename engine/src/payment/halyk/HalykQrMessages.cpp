/*
 * Reads the bank's replies and writes its requests. `readMessage` walks a fixed field list, and
 * `readField` checks each value's JSON type, turns decimals into doubles and date texts into
 * normalised form. The resulting map holds every listed key, null where the reply had none, and
 * drops unlisted keys. A type mismatch throws std::runtime_error as "Message.key: expected X, got
 * Y". `normaliseIsoDateTime` reads ISO-8601 text at fixed positions with the `digits` and `expect`
 * helpers and rewrites it, in UTC when a zone was given.
 */
#include "payment/halyk/HalykQrMessages.h"

#include <fmt/format.h>

#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

namespace pelmo::halyk {
namespace {

// `dateTime` values are checked as strings and then normalised.
enum class Type { text, integer, decimal, boolean, object, dateTime };

struct Field {
  const char* key;
  Type type;
};

// Names used only in error messages; `decimal` is reported as "number", and "value" covers an
// out-of-range enum.
const char* typeName(Type type) {
  switch (type) {
    case Type::text: return "text";
    case Type::integer: return "integer";
    case Type::decimal: return "number";
    case Type::boolean: return "boolean";
    case Type::object: return "object";
    case Type::dateTime: return "date text";
  }
  return "value";
}

Json readField(const Json& body, const Field& field, const char* message) {
  auto it = body.find(field.key);
  // A missing key and an explicit null both read as null.
  if (it == body.end() || it->is_null()) return nullptr;
  const Json& value = *it;
  bool ok = false;
  switch (field.type) {
    case Type::text:
    case Type::dateTime: ok = value.is_string(); break;
    case Type::integer: ok = value.is_number_integer(); break;
    // A decimal field accepts integer JSON too: 100 reads as 100.0.
    case Type::decimal: ok = value.is_number(); break;
    case Type::boolean: ok = value.is_boolean(); break;
    case Type::object: ok = value.is_object(); break;
  }
  // For example {"billNumber":"5"} against an integer field throws "QrCode.billNumber: expected
  // integer, got string".
  if (!ok)
    throw std::runtime_error(fmt::format("{}.{}: expected {}, got {}", message, field.key,
                                         typeName(field.type), value.type_name()));
  if (field.type == Type::decimal) return value.get<double>();
  if (field.type == Type::dateTime) return normaliseIsoDateTime(value.get<std::string>());
  return value;
}

Json readMessage(const Json& body, const std::vector<Field>& fields, const char* message) {
  if (!body.is_object())
    throw std::runtime_error(fmt::format("{}: reply is not a JSON object", message));
  Json map = Json::object();
  // Every listed key is written, so callers can index the map without checking for presence.
  for (const auto& field : fields) map[field.key] = readField(body, field, message);
  return map;
}

// Reads exactly `count` decimal digits starting at `at`; running past the end or meeting a
// non-digit throws.
int digits(const std::string& text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) throw std::runtime_error("not an ISO-8601 date: " + text);
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') throw std::runtime_error("not an ISO-8601 date: " + text);
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

void expect(const std::string& text, std::size_t at, char c) {
  if (at >= text.size() || text[at] != c) throw std::runtime_error("not an ISO-8601 date: " + text);
}

}  // namespace

// Fixed layout: date at 0-9, then 'T', 't' or a space at 10, HH:mm at 11-15, an optional ":ss", an
// optional fraction, and an optional zone.
std::string normaliseIsoDateTime(const std::string& text) {
  using namespace std::chrono;
  const int year = digits(text, 0, 4);
  expect(text, 4, '-');
  const int month = digits(text, 5, 2);
  expect(text, 7, '-');
  const int day = digits(text, 8, 2);
  if (text.size() <= 10 || (text[10] != 'T' && text[10] != 't' && text[10] != ' '))
    throw std::runtime_error("not an ISO-8601 date: " + text);
  const int hour = digits(text, 11, 2);
  expect(text, 13, ':');
  const int minute = digits(text, 14, 2);
  int second = 0;
  std::size_t at = 16;
  if (at < text.size() && text[at] == ':') {
    second = digits(text, 17, 2);
    at = 19;
  }
  std::int64_t micros = 0;
  if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
    ++at;
    // The first fraction digit is worth 100000 µs; digits past the sixth are consumed but add
    // nothing, so ".1234567" gives 123456 µs and ".5" gives 500000.
    int scale = 100000;
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      if (scale > 0) micros += (text[at] - '0') * scale;
      scale /= 10;
      ++at;
    }
    // A '.' or ',' with no digits after it is rejected.
    if (at == start) throw std::runtime_error("not an ISO-8601 date: " + text);
  }
  bool zoned = false;
  minutes offset{0};
  // A zone is 'Z' or ±hh[:]mm: "+0530" and "+05:30" both give 330 minutes, and "-05:00" gives
  // -300. Any other trailing text is left unread and fails the end check below.
  if (at < text.size()) {
    if (text[at] == 'Z' || text[at] == 'z') {
      zoned = true;
      ++at;
    } else if (text[at] == '+' || text[at] == '-') {
      const int sign = text[at] == '-' ? -1 : 1;
      const int oh = digits(text, at + 1, 2);
      std::size_t next = at + 3;
      if (next < text.size() && text[next] == ':') ++next;
      const int om = digits(text, next, 2);
      offset = minutes(sign * (oh * 60 + om));
      zoned = true;
      at = next + 2;
    }
  }
  const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  // `date.ok()` rejects impossible days, such as a 31st in a 30-day month. A second of 60 is
  // accepted and carries into the next minute through the addition.
  if (at != text.size() || !date.ok() || hour > 23 || minute > 59 || second > 60)
    throw std::runtime_error("not an ISO-8601 date: " + text);
  auto moment = sys_days(date) + hours(hour) + minutes(minute) + seconds(second) + microseconds(micros);
  // Subtracting the offset yields UTC: 10:00+05:00 becomes 05:00, and 02:00+05:00 becomes 21:00 on
  // the previous day. Zoneless text keeps its clock time and gets no 'Z'.
  moment -= offset;
  const auto dayPart = floor<days>(moment);
  const year_month_day outDate{dayPart};
  const hh_mm_ss<microseconds> time{duration_cast<microseconds>(moment - dayPart)};
  const auto sub = time.subseconds().count();
  // Milliseconds are always written; the microsecond remainder is added only when non-zero, so
  // 500000 µs prints ".500" and 123456 µs prints ".123456".
  std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}", static_cast<int>(outDate.year()),
                                static_cast<unsigned>(outDate.month()), static_cast<unsigned>(outDate.day()),
                                time.hours().count(), time.minutes().count(), time.seconds().count(),
                                sub / 1000);
  if (sub % 1000 != 0) out += fmt::format("{:03}", sub % 1000);
  if (zoned) out += 'Z';
  return out;
}

// Each member present in the checked map is copied into its optional; absent ones stay empty.
Token Token::fromJson(const Json& body) {
  static const std::vector<Field> fields = {{"access_token", Type::text},
                                            {"refresh_token", Type::text},
                                            {"token_type", Type::text},
                                            {"expires_in", Type::integer},
                                            {"inactive_period", Type::integer}};
  const Json map = readMessage(body, fields, "Token");
  Token token;
  if (!map["access_token"].is_null()) token.access_token = map["access_token"].get<std::string>();
  if (!map["refresh_token"].is_null()) token.refresh_token = map["refresh_token"].get<std::string>();
  if (!map["token_type"].is_null()) token.token_type = map["token_type"].get<std::string>();
  if (!map["expires_in"].is_null()) token.expires_in = map["expires_in"].get<std::int64_t>();
  if (!map["inactive_period"].is_null()) token.inactive_period = map["inactive_period"].get<std::int64_t>();
  return token;
}

Json CodeRequest::toJson() const {
  return Json{{"amount", amount}, {"terminal", terminal}, {"pointOfSale", pointOfSale}, {"invoiceId", invoiceId}};
}

Json RefundRequest::toJson() const { return Json{{"amount", amount}, {"billId", billId}}; }

// Used for both the code and the refund replies.
Json readQrCode(const Json& body) {
  static const std::vector<Field> fields = {{"billNumber", Type::integer},
                                            {"qrcode", Type::text},
                                            {"homebankLink", Type::text},
                                            {"onlinebankLink", Type::text},
                                            {"status", Type::text}};
  return readMessage(body, fields, "QrCode");
}

// `details` must be an object and `isSkipFin` a string; the amounts come back as doubles.
Json readStatus(const Json& body) {
  static const std::vector<Field> fields = {
      {"billId", Type::text},       {"qrcode", Type::text},         {"status", Type::text},
      {"reference", Type::text},    {"cardId", Type::text},         {"cardType", Type::text},
      {"trType", Type::text},       {"secure3D", Type::boolean},    {"openwayId", Type::text},
      {"issuer", Type::text},       {"issuerBankCountry", Type::text}, {"fee", Type::decimal},
      {"amount", Type::decimal},    {"bonusAmount", Type::decimal}, {"currency", Type::text},
      {"channel", Type::text},      {"paymentChannel", Type::text}, {"errDescription", Type::text},
      {"retCode", Type::text},      {"cardMask", Type::text},       {"terminal", Type::text},
      {"invoiceId", Type::text},    {"createdDate", Type::dateTime}, {"paymentDate", Type::dateTime},
      {"details", Type::object},    {"isSkipFin", Type::text}};
  return readMessage(body, fields, "Status");
}

}  // namespace pelmo::halyk
