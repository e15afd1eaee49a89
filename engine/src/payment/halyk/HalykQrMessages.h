// The bank QR services' messages, read from and written to JSON.
//
// Replies are read strictly: every listed key is optional (missing or null reads as none),
// a value of another JSON type throws std::runtime_error naming the key, and the answer is
// a map holding every listed key in the listed order. Status dates come back as
// "yyyy-MM-ddTHH:mm:ss.SSS" (+ three digits of microseconds when not zero), followed by
// "Z" when the received text named a zone (the time then given in UTC).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pelmo/Json.h"

namespace pelmo::halyk {

struct Token {
  std::optional<std::string> access_token;
  std::optional<std::string> refresh_token;
  std::optional<std::string> token_type;
  std::optional<std::int64_t> expires_in;
  std::optional<std::int64_t> inactive_period;

  static Token fromJson(const Json& body);
};

struct CodeRequest {
  double amount = 0;
  std::string terminal;
  std::string pointOfSale;
  std::string invoiceId;
  Json toJson() const;
};

struct RefundRequest {
  double amount = 0;
  std::string billId;
  Json toJson() const;
};

// The `QrCode` map: "billNumber", "qrcode", "homebankLink", "onlinebankLink", "status".
Json readQrCode(const Json& body);
// The `Status` map, keys in the bank's order.
Json readStatus(const Json& body);

// An ISO-8601 date and time in the form described above; throws std::runtime_error when
// the text is not one.
std::string normaliseIsoDateTime(const std::string& text);

}  // namespace pelmo::halyk
