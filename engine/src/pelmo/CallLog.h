// The text form of values in the engine's call log, with secrets hidden.
//
// Maps print as "{key: value, key: value}", lists as "[a, b]", texts without quotes, none as
// "null". A map entry whose key names a secret prints as "********", at any depth (inside
// lists too). Keys are compared by their words, whatever their case and separators
// ("adminPin", "ADMIN_PIN", "kiosk.admin-pin" alike): a word pin, password, passwd, pwd, pw,
// passcode, token, secret, cvc, cvv, track or phone; key material ("masterKey", "WORKING_KEY",
// "keyMaterial"); and every key the card scrubbing treats as a card number or as data never
// kept (CardDataMask). A setting written as {key: <secret name>, value: …} hides its value.
// Every text value then passes through the card scrubbing, so card numbers and track data
// inside a driver's raw answer are masked too. The value itself is never changed. Pure
// functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "pelmo/Json.h"

namespace pelmo {

class CallLog {
 public:
  static bool isSecretKey(std::string_view key);
  static std::string textOf(const Json& value);
  // A copy of the value with every secret entry's value replaced by "********" and every
  // text scrubbed of card data.
  static Json masked(const Json& value);

  static constexpr std::string_view kMask = "********";
};

}  // namespace pelmo
