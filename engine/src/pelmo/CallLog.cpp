#include "pelmo/CallLog.h"

#include <array>

#include "Database/Util/CardDataMask.h"

namespace pelmo {
namespace {

constexpr std::array<std::string_view, 5> kSecretKeys = {"password", "loginPassword", "pin",
                                                         "token", "kiosk.adminPin"};

void append(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, entry] : value.items()) {
        if (!first) out += ", ";
        first = false;
        out += key;
        out += ": ";
        if (CallLog::isSecretKey(key) || CardDataMask::isDroppedKey(key)) {
          out += CallLog::kMask;
        } else if (CardDataMask::isCardNumberKey(key) && (entry.is_string() || entry.is_number())) {
          out += CardDataMask::maskCardNumber(entry.is_string() ? entry.get<std::string>()
                                                                : entry.dump());
        } else {
          append(out, entry);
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
        append(out, entry);
      }
      out += ']';
      break;
    }
    case Json::value_t::string:
      out += value.get_ref<const std::string&>();
      break;
    default:
      out += value.dump();
      break;
  }
}

}  // namespace

bool CallLog::isSecretKey(std::string_view key) {
  for (auto secret : kSecretKeys) {
    if (key == secret) return true;
  }
  return false;
}

std::string CallLog::textOf(const Json& value) {
  std::string out;
  append(out, value);
  return out;
}

Json CallLog::masked(const Json& value) {
  if (value.is_object()) {
    Json copy = Json::object();
    for (const auto& [key, entry] : value.items()) {
      copy[key] = isSecretKey(key) ? Json(kMask) : masked(entry);
    }
    return copy;
  }
  if (value.is_array()) {
    Json copy = Json::array();
    for (const auto& entry : value) copy.push_back(masked(entry));
    return copy;
  }
  return value;
}

}  // namespace pelmo
