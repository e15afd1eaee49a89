// A simulator of the bank's two QR REST services (token and QR) for tests.
//
// Routes, under authUrl() and qrUrl(): POST /token (form client_id, client_secret,
// grant_type=client_credentials; a fresh access and refresh token each time), POST /code
// and POST /refund (a fresh bill number, status "new"), GET /status/{bill} (the bill's
// status sequence: each request takes the next entry, the last one repeats), GET
// /status/{bill}/reject (recorded). QR routes want "Authorization: Bearer" + the latest
// access token, else 401 with a "messages" list. Every request is recorded; any route can
// be scripted (route names "token", "code", "status", "reject", "refund").
// Thread-safe: tests call it while the server thread serves.
#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "HttpSim.h"
#include "ScriptedRoutes.h"

namespace restsim {

class HalykSim {
 public:
  explicit HalykSim(bool tls = false);

  std::string authUrl() const { return server_.baseUrl() + "/auth"; }
  std::string qrUrl() const { return server_.baseUrl() + "/qr"; }

  static constexpr const char* kClientId = "kiosk-7";
  static constexpr const char* kClientSecret = "s3cret-Value";

  // The status maps every new bill plays; each entry's "billId" is filled in.
  void setStatusSequence(std::vector<nlohmann::json> statuses);
  void script(const std::string& route, HttpReply reply, int times = 1);

  // A final "paid" status map for the given amount.
  static nlohmann::json paid(double amount);
  static nlohmann::json status(const std::string& value);

  std::vector<HttpRequest> requests() const;
  std::vector<HttpRequest> requests(const std::string& route) const;
  std::vector<long> rejects() const;
  std::vector<std::string> accessTokens() const;
  std::vector<std::string> refreshTokens() const;

 private:
  HttpReply handle(const HttpRequest& request);
  static std::string routeOf(const HttpRequest& request);

  mutable std::mutex mutex_;
  ScriptedRoutes scripts_;
  std::vector<nlohmann::json> statuses_;
  std::map<long, std::size_t> statusIndex_;
  long nextBill_ = 5001;
  std::vector<HttpRequest> requests_;
  std::vector<long> rejects_;
  std::vector<std::string> accessTokens_;
  std::vector<std::string> refreshTokens_;
  HttpSim server_;  // last: it starts serving at once and stops first
};

}  // namespace restsim
