// Client of the bank's token service (`HalykAuthApi`: POST AUTH_URL + "/token") and QR
// service (`HalykQrApi`: POST "/code", GET "/status/{bill}", GET "/status/{bill}/reject",
// POST "/refund" under QR_URL).
//
// `init` sets the two base URLs (a new HTTP client each time), `auth` keeps "Bearer " +
// the access token. Every call goes through the exchange log and runs its HTTP exchange on
// the worker pool; every failure is raised as an ApiException: 400 "Need to init" /
// "Not init", 401 "Not authenticated", 504 with the HTTP client's message on a time-out,
// the HTTP status with the reply's first "messages" entry (or "") outside 2xx, 500 with
// the empty text when no connection was made, 500 with the error's text for an unreadable
// reply. A failure leaves the client as it was. Engine thread only; the caller keeps the
// logger alive.
#pragma once

#include <asio.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "ext/HttpClient.h"
#include "payment/halyk/Logger.h"
#include "pelmo/Json.h"

namespace pelmo::halyk {

class HalykQrClient {
 public:
  HalykQrClient(Logger& logger, http::Options options) : logger_(logger), options_(options) {}

  void init(std::string authUrl, std::string qrUrl);
  asio::awaitable<void> auth(std::string clientId, std::string clientSecret);
  asio::awaitable<Json> code(double amount, std::string invoiceId, std::string pointOfSale,
                             std::string terminal);
  asio::awaitable<Json> status(std::int64_t billNumber);
  asio::awaitable<void> reject(std::int64_t billNumber);
  asio::awaitable<Json> refund(double amount, std::string billId);

  void setOptions(http::Options options) { options_ = options; }
  bool hasAuthorization() const { return authorization_.has_value(); }

 private:
  // Sends the request through the log; answers the reply body as JSON (none when not read).
  asio::awaitable<Json> exchange(http::Request request, bool readBody);
  const std::string& qrUrl() const;

  Logger& logger_;
  http::Options options_;
  std::optional<std::string> authUrl_;
  std::optional<std::string> qrUrl_;
  std::optional<std::string> authorization_;
};

}  // namespace pelmo::halyk
