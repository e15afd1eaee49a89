#include "pelmo/CallLog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Database/Util/CardDataMask.h"
#include "Util/KeyMemo.h"
#include "pelmo/PeerJson.h"

namespace pelmo {
namespace {

constexpr std::array<std::string_view, 20> kSecretWords = {
    "pin",     "pins", "pincode",  "pinblock",   "password", "passwords", "passwd",
    "pwd",     "pw",   "passcode", "passphrase", "token",    "tokens",    "secret",
    "secrets", "cvc",  "cvv",      "track",      "otp",
    "phone"};  // a customer's phone number ("userPhoneNo") is personal data
// A word before "key" that makes it key material: "masterKey", "WORKING_KEY", "apiKey".
constexpr std::array<std::string_view, 14> kKeyKinds = {
    "master",     "working", "work", "private", "secret", "session",   "enc",
    "encryption", "api",     "sign", "signing", "mac",    "transport", "terminal"};
constexpr std::array<std::string_view, 3> kCardNumberWords = {"number", "no", "num"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& set, std::string_view word) {
  return std::find(set.begin(), set.end(), word) != set.end();
}

bool isLower(char c) {
  return std::islower(static_cast<unsigned char>(c)) != 0;
}
bool isUpper(char c) {
  return std::isupper(static_cast<unsigned char>(c)) != 0;
}
bool isDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The key's words in lower case: "newPassword" -> new, password; "CLIENT_SECRET" -> client,
// secret; "PINBlock" -> pin, block; "track2Data" -> track, 2, data.
std::vector<std::string> wordsOf(std::string_view key) {
  std::vector<std::string> words;
  std::string word;
  const auto flush = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      flush();
      continue;
    }
    if (!word.empty()) {
      const char prev = key[i - 1];
      const bool next_lower = i + 1 < key.size() && isLower(key[i + 1]);
      if ((isUpper(c) && (isLower(prev) || isDigit(prev) || (isUpper(prev) && next_lower))) ||
          (isDigit(c) != isDigit(prev)))
        flush();
    }
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  flush();
  return words;
}

// {key: "kiosk.adminPin", value: "1234"}: the value belongs to a secret name.
bool holdsSecretSetting(const Json& object) {
  for (const char* name : {"key", "name"}) {
    const auto it = object.find(name);
    if (it != object.end() && it->is_string() &&
        CallLog::isSecretKey(it->get_ref<const std::string&>()))
      return true;
  }
  return false;
}

bool hidesEntry(std::string_view key, bool secretSetting) {
  return CallLog::isSecretKey(key) || (secretSetting && key == "value");
}

// A text that is itself a JSON map or list (a driver's raw answer) is masked as one.
// One nesting too deep to be read is shown as kTooDeepText: its secrets cannot be found.
std::optional<Json> embeddedJson(std::string_view text) {
  const auto start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || (text[start] != '{' && text[start] != '[')) return {};
  bool tooDeep = false;
  Json parsed = parsePeerJson(text, &tooDeep);
  if (tooDeep) return Json(kTooDeepText);
  if (parsed.is_discarded()) return {};
  return parsed;
}

Json maskedAt(const Json& value, int depth);

std::string scrubbedText(const std::string& text) {
  if (auto parsed = embeddedJson(text)) {
    if (parsed->is_string()) return parsed->get<std::string>();
    return maskedAt(*parsed, 0).dump();
  }
  return CardDataMask::scrubText(text);
}

// Values nested deeper than a walk may go are written as "...".
void append(std::string& out, const Json& value, int depth = 0) {
  if (depth >= kJsonWalkDepth && (value.is_object() || value.is_array())) {
    out += "...";
    return;
  }
  switch (value.type()) {
    case Json::value_t::object: {
      const bool secretSetting = holdsSecretSetting(value);
      out += '{';
      bool first = true;
      for (const auto& [key, entry] : value.items()) {
        if (!first) out += ", ";
        first = false;
        out += key;
        out += ": ";
        if (hidesEntry(key, secretSetting)) {
          out += CallLog::kMask;
        } else {
          append(out, entry, depth + 1);
        }
      }
      out += '}';
      break;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& entry : value) {
        if (!first) out += ", ";
        first = false;
        append(out, entry, depth + 1);
      }
      out += ']';
      break;
    }
    case Json::value_t::string:
      out += scrubbedText(value.get_ref<const std::string&>());
      break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
      // As the value prints: its decimal digits, a minus sign first when negative.
      char digits[24];
      const auto end = value.is_number_unsigned()
                           ? std::to_chars(digits, digits + sizeof digits,
                                           value.get<std::uint64_t>()).ptr
                           : std::to_chars(digits, digits + sizeof digits,
                                           value.get<std::int64_t>()).ptr;
      out.append(digits, end);
      break;
    }
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      break;
    case Json::value_t::null:
      out += "null";
      break;
    default:
      out += value.dump();
      break;
  }
}

bool judgeKey(std::string_view key) {
  if (CardDataMask::isCardNumberKey(key) || CardDataMask::isDroppedKey(key)) return true;
  const std::vector<std::string> words = wordsOf(key);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (among(kSecretWords, words[i])) return true;
    if (i + 1 < words.size()) {
      const std::string& next = words[i + 1];
      if (next == "key" && among(kKeyKinds, words[i])) return true;
      if (words[i] == "key" && next == "material") return true;
      if (words[i] == "card" && among(kCardNumberWords, next)) return true;
    }
  }
  return false;
}

}  // namespace

bool CallLog::isSecretKey(std::string_view key) {
  // Every logged call asks again about the same few keys.
  return rememberedJudgement<judgeKey>(key);
}

std::string CallLog::textOf(const Json& value) {
  std::string out;
  append(out, value);
  return out;
}

Json CallLog::masked(const Json& value) {
  return maskedAt(value, 0);
}

namespace {

// A map or list nested deeper than a walk may go is hidden whole.
Json maskedAt(const Json& value, int depth) {
  if (depth >= kJsonWalkDepth && (value.is_object() || value.is_array()))
    return Json(CallLog::kMask);
  if (value.is_object()) {
    const bool secretSetting = holdsSecretSetting(value);
    Json copy = Json::object();
    for (const auto& [key, entry] : value.items()) {
      copy[key] = hidesEntry(key, secretSetting) ? Json(CallLog::kMask) : maskedAt(entry, depth + 1);
    }
    return copy;
  }
  if (value.is_array()) {
    Json copy = Json::array();
    for (const auto& entry : value) copy.push_back(maskedAt(entry, depth + 1));
    return copy;
  }
  if (value.is_string()) return scrubbedText(value.get_ref<const std::string&>());
  return value;
}

}  // namespace

}  // namespace pelmo
