// The text form of values in the engine's call log, with secrets hidden.
//
// Maps print as "{key: value, key: value}", lists as "[a, b]", texts without quotes, none as
// "null". The value of every map entry keyed "password", "loginPassword", "pin", "token" or
// "kiosk.adminPin" (at any depth, inside lists too) prints as "********"; the value itself is
// never changed. Card data prints as a receipt shows it: card numbers ("cardNo",
// "device_code", ...) masked, card, track and signature data as "********" (CardDataMask's
// key rules). Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "pelmo/Json.h"

namespace pelmo {

class CallLog {
 public:
  static bool isSecretKey(std::string_view key);
  static std::string textOf(const Json& value);
  // A copy of the value with every secret entry's value replaced by "********".
  static Json masked(const Json& value);

  static constexpr std::string_view kMask = "********";
};

}  // namespace pelmo
