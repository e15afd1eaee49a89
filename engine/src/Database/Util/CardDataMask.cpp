#include "Database/Util/CardDataMask.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "Database/Entity/ApprovalMaster.h"
#include "Database/Entity/ApprovalSrLog.h"
#include "Database/Entity/SalesAccountHistory.h"
#include "Database/Entity/SalesAccountHistoryDetails.h"
#include "Util/KeyMemo.h"
#include "pelmo/PeerJson.h"

namespace pelmo {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<std::string_view, 7> kCardNumberKeys = {
    "cardno", "cardnumber", "cardnum", "pan", "devicecode", "bonuscardnumber", "bonuscardno"};
constexpr std::array<std::string_view, 19> kDroppedKeys = {
    "carddata",  "track",         "trackdata",  "track1",        "track2",
    "track3",    "track1data",    "track2data", "track3data",    "signdata",
    "signimage", "signimagedata", "signature",  "signaturedata", "signatureimage",
    "pinblock",  "cvc",           "cvv",        "workingkey"};
// Telegram field codes: card numbers to mask, and fields never kept.
constexpr std::array<std::string_view, 2> kMaskedCodes = {"0050", "0091"};
constexpr std::array<std::string_view, 3> kDroppedCodes = {"0012", "0053", "0055"};

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Lower case without "_", "-" and blanks, and without a leading "tele": "TELE_CARD_NUMBER",
// "card_no", "cardNo" compare alike. Written into `out`; a key whose normal form is longer
// than the buffer matches no listed key (the longest is far shorter), and gives "".
template <std::size_t N>
std::string_view normalizedKey(std::string_view key, std::array<char, N>& out) {
  std::size_t size = 0;
  for (char c : key) {
    if (c == '_' || c == '-' || std::isspace(static_cast<unsigned char>(c))) continue;
    if (size == N) return {};
    out[size++] = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  std::string_view normal(out.data(), size);
  if (normal.starts_with("tele")) normal.remove_prefix(4);
  return normal;
}

// Room for the longest listed key behind a "tele" prefix, with some to spare.
using KeyBuffer = std::array<char, 32>;

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& set, std::string_view value) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

// Returns true when something was changed.
bool scrubJson(Json& value) {
  bool changed = false;
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end();) {
      if (CardDataMask::isDroppedKey(it.key())) {
        it = value.erase(it);
        changed = true;
        continue;
      }
      if (CardDataMask::isCardNumberKey(it.key()) && it.value().is_string()) {
        std::string masked = CardDataMask::maskCardNumber(it.value().get<std::string>());
        if (masked != it.value().get<std::string>()) {
          it.value() = masked;
          changed = true;
        }
      } else if (CardDataMask::isCardNumberKey(it.key()) && it.value().is_number() &&
                 !(it.value().is_number_float() && !std::isfinite(it.value().get<double>()))) {
        // (A value that is no finite number is printed, and so read back, as null.)
        it.value() = CardDataMask::maskCardNumber(it.value().dump());
        changed = true;
      } else {
        changed = scrubJson(it.value()) || changed;
      }
      ++it;
    }
  } else if (value.is_array()) {
    for (Json& element : value) changed = scrubJson(element) || changed;
  }
  return changed;
}

// Reads a JSON text through and notes whether scrubJson would change what it reads: a key
// to drop, or a card-number key whose value is a number or a text its mask changes. Every
// entry the text holds is seen (a repeated key too), so a text found unchanged here reads
// into a value that scrubJson leaves as it is.
class ChangeScan : public nlohmann::json_sax<Json> {
 public:
  bool changes = false;

  bool key(string_t& name) override {
    if (CardDataMask::isDroppedKey(name)) changes = true;
    cardValue_ = CardDataMask::isCardNumberKey(name);
    return true;
  }
  bool null() override { return value(false); }
  bool boolean(bool) override { return value(false); }
  bool number_integer(number_integer_t) override { return value(true); }
  bool number_unsigned(number_unsigned_t) override { return value(true); }
  bool number_float(number_float_t, const string_t&) override { return value(true); }
  bool string(string_t& text) override {
    return value(cardValue_ && CardDataMask::maskCardNumber(text) != text);
  }
  bool binary(binary_t&) override { return value(false); }
  bool start_object(std::size_t) override { return value(false); }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return value(false); }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool cardValue_ = false;  // the value about to be read is under a card-number key

  bool value(bool changed) {
    if (cardValue_ && changed) changes = true;
    cardValue_ = false;
    return true;
  }
};

// Whether any map key in the value, at any depth, is one the scrubbing acts on.
bool namesScrubbedKey(const Json& value) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (CardDataMask::isDroppedKey(it.key()) || CardDataMask::isCardNumberKey(it.key()) ||
          namesScrubbedKey(it.value()))
        return true;
    }
  } else if (value.is_array()) {
    for (const Json& element : value) {
      if (namesScrubbedKey(element)) return true;
    }
  }
  return false;
}

// Whether a text that starts with '[' can be a JSON list: what follows the bracket (after
// JSON blanks) must start a value or close the list. A log line's "[Driver][Message]..."
// cannot, and is not handed to the JSON reader only to fail there.
bool mayOpenJsonList(std::string_view body) {
  const std::size_t next = body.find_first_not_of(" \t\n\r", 1);
  if (next == std::string_view::npos) return true;  // the reader decides
  return std::string_view("\"{[]-0123456789tfn").find(body[next]) != std::string_view::npos;
}

// "NAME (dddd) = value": the position of " = " and the code, when the line has that shape.
std::optional<std::pair<std::size_t, std::string_view>> telegramField(std::string_view line) {
  const std::size_t equals = line.find(") = ");
  if (equals == std::string_view::npos || equals < 5 || line[equals - 5] != '(')
    return std::nullopt;
  std::string_view code = line.substr(equals - 4, 4);
  if (!std::all_of(code.begin(), code.end(),
                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
    return std::nullopt;
  return std::pair{equals + 4, code};
}

// The leading "[...][...]" of a log's first line, which names the driver and the message.
std::string_view bracketPrefix(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && line[end] == '[') {
    const std::size_t close = line.find(']', end);
    if (close == std::string_view::npos) break;
    end = close + 1;
  }
  return line.substr(0, end);
}

// One "key=value" (or "key: value") segment; none when it is to be removed.
std::optional<std::string> scrubPair(std::string_view segment) {
  std::size_t separator = segment.find('=');
  if (separator == std::string_view::npos) separator = segment.find(':');
  if (separator == std::string_view::npos) return std::string(segment);
  const std::string_view key = trim(segment.substr(0, separator));
  if (key.empty()) return std::string(segment);
  if (CardDataMask::isDroppedKey(key)) return std::nullopt;
  if (!CardDataMask::isCardNumberKey(key)) return std::string(segment);
  const std::string_view value = segment.substr(separator + 1);
  std::size_t lead = 0;
  while (lead < value.size() && value[lead] == ' ') ++lead;
  return std::string(segment.substr(0, separator + 1 + lead)) +
         CardDataMask::maskCardNumber(value.substr(lead));
}

// Whether scrubLine can change the line: a telegram field to drop or mask, or a pair whose
// key is one to drop or mask. Reads without building anything.
bool mayScrub(std::string_view line) {
  if (auto field = telegramField(line))
    return contains(kDroppedCodes, field->second) || contains(kMaskedCodes, field->second);
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t end = line.find(';', start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view segment = line.substr(start, end - start);
    std::size_t separator = segment.find('=');
    if (separator == std::string_view::npos) separator = segment.find(':');
    if (separator != std::string_view::npos) {
      const std::string_view key = trim(segment.substr(0, separator));
      if (!key.empty() && (CardDataMask::isDroppedKey(key) || CardDataMask::isCardNumberKey(key)))
        return true;
    }
    start = end + 1;
  }
  return false;
}

std::optional<std::string> scrubLine(std::string_view line) {
  if (auto field = telegramField(line)) {
    const auto [valueAt, code] = *field;
    if (contains(kDroppedCodes, code)) {
      std::string_view prefix = bracketPrefix(line);
      return prefix.empty() ? std::nullopt : std::optional<std::string>(prefix);
    }
    if (contains(kMaskedCodes, code))
      return std::string(line.substr(0, valueAt)) +
             CardDataMask::maskCardNumber(line.substr(valueAt));
    return std::string(line);
  }
  std::string out;
  bool kept = false;
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t end = line.find(';', start);
    const bool last = end == std::string_view::npos;
    if (last) end = line.size();
    if (auto segment = scrubPair(line.substr(start, end - start))) {
      out += *segment;
      if (!last) out += ';';
      kept = true;
    }
    if (last) break;
    start = end + 1;
  }
  if (!kept && !line.empty()) return std::nullopt;
  return out;
}

}  // namespace

std::string CardDataMask::maskCardNumber(std::optional<std::string_view> text) {
  if (!text) return {};
  if (trim(*text).size() < 12) return std::string(trim(*text));
  return std::string(text->substr(0, 6)) + "******" + std::string(text->substr(12));
}

namespace {

enum class KeyKind : unsigned char { kOther, kCardNumber, kDropped };

KeyKind judgeKey(std::string_view key) {
  KeyBuffer buffer;
  const std::string_view normal = normalizedKey(key, buffer);
  if (normal.empty()) return KeyKind::kOther;
  if (contains(kCardNumberKeys, normal)) return KeyKind::kCardNumber;
  if (contains(kDroppedKeys, normal)) return KeyKind::kDropped;
  return KeyKind::kOther;
}

// Every answer and log line asks about the same few keys again.
KeyKind kindOf(std::string_view key) {
  return rememberedJudgement<judgeKey>(key);
}

}  // namespace

bool CardDataMask::isCardNumberKey(std::string_view key) {
  return kindOf(key) == KeyKind::kCardNumber;
}

bool CardDataMask::isDroppedKey(std::string_view key) {
  return kindOf(key) == KeyKind::kDropped;
}

std::string CardDataMask::scrubText(std::string_view text) {
  const std::string_view body = trim(text);
  if (!body.empty() && (body.front() == '{' || (body.front() == '[' && mayOpenJsonList(body)))) {
    // Most JSON texts hold nothing to change: those are only read through, never built and
    // printed.
    ChangeScan scan;
    if (Json::sax_parse(body, &scan)) {
      if (!scan.changes) return std::string(text);
      bool tooDeep = false;
      Json value = parsePeerJson(body, &tooDeep);
      // Card data nested too deeply to be reached is not shown at all.
      if (tooDeep) return std::string(kTooDeepText);
      return scrubJson(value) ? value.dump() : std::string(text);
    }
  }
  // Only a telegram field ("NAME (dddd) = value") or a "key=value" / "key: value" pair can
  // be masked or dropped; most texts hold neither.
  if (text.find_first_of("=:") == std::string_view::npos) return std::string(text);
  bool anyToScrub = false;
  for (std::size_t start = 0; start <= text.size() && !anyToScrub;) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    anyToScrub = mayScrub(text.substr(start, end - start));
    start = end + 1;
  }
  if (!anyToScrub) return std::string(text);
  std::string out;
  bool changed = false;
  bool first = true;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    std::optional<std::string> kept = scrubLine(line);
    if (!kept || *kept != line) changed = true;
    if (kept) {
      if (!first) out += '\n';
      out += *kept;
      first = false;
    }
    if (last) break;
    start = end + 1;
  }
  return changed ? out : std::string(text);
}

std::string CardDataMask::scrubbedDump(const Json& value) {
  // The same text as scrubText(value.dump()), without reading the printed text back: a
  // printed map or list reads back as the value itself (numbers as the same numbers, a
  // non-finite one as null, which scrubJson treats alike).
  std::string text = value.dump();
  if (!value.is_object() && !value.is_array()) return scrubText(text);
  if (!namesScrubbedKey(value)) return text;
  Json copy = value;
  return scrubJson(copy) ? copy.dump() : text;
}

namespace {

void scrubField(std::optional<std::string>& field) {
  if (field) *field = CardDataMask::scrubText(*field);
}

void maskField(std::optional<std::string>& field) {
  if (field && trim(*field).size() >= 12) *field = CardDataMask::maskCardNumber(*field);
}

// Digits, perhaps masked already ("*") or grouped (blanks, "-"): what a card number looks
// like. A login name or any other text with letters or other signs is not one.
bool looksLikeCardNumber(std::string_view text) {
  text = trim(text);
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }) &&
         std::all_of(text.begin(), text.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '*' || c == ' ' ||
                  c == '-';
         });
}

}  // namespace

void CardDataMask::scrub(entity::SalesAccountHistory& payment) {
  // The identity of a cash receipt taken by card read is the card number.
  maskField(payment.cashReceiptIdentifyNumber);
}

void CardDataMask::scrub(entity::SalesAccountHistoryDetails& details) {
  for (auto* field :
       {&details.data0,  &details.data1,  &details.data2,  &details.data3,  &details.data4,
        &details.data5,  &details.data6,  &details.data7,  &details.data8,  &details.data9,
        &details.data10, &details.data11, &details.data12, &details.data13, &details.data14,
        &details.data15, &details.data16, &details.data17, &details.data18, &details.data19,
        &details.data20})
    scrubField(*field);
}

void CardDataMask::scrub(entity::ApprovalMaster& approval) {
  // A card terminal's device code is the card number as it reports it; other drivers keep
  // their own identifiers there by design (the fiscal service its login name), and those
  // stay as written.
  if (approval.deviceCode && looksLikeCardNumber(*approval.deviceCode)) maskField(approval.deviceCode);
  scrubField(approval.resVan);
}

void CardDataMask::scrub(entity::ApprovalSrLog& log) {
  scrubField(log.logData);
}

}  // namespace pelmo
