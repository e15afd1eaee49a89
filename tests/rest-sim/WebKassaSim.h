// A simulator of the fiscal register's REST service for tests.
//
// Routes under baseUrl() (which ends in "/"): POST Authorize (Login/Password checked; a
// fresh token each time, or code 1 for wrong credentials), Check, MoneyOperation, ZReport
// and Cashbox/ShiftHistory. A command whose Token is not the latest issued one (or every
// token, after expireTokens) answers error code 2. Error lists queued for a route are
// played in the order given, one list per request, in place of its normal answer's
// "Errors". Any route can also be scripted with a raw reply (route names "Authorize",
// "Check", "MoneyOperation", "ZReport", "ShiftHistory"). Every request is recorded.
// Thread-safe.
#pragma once

#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "HttpSim.h"
#include "ScriptedRoutes.h"

namespace restsim {

class WebKassaSim {
 public:
  explicit WebKassaSim(bool tls = false);

  std::string baseUrl() const { return server_.baseUrl() + "/api/"; }

  static constexpr const char* kLogin = "cashier@store.kz";
  static constexpr const char* kPassword = "Pa55-word!";

  // The next request of the route answers with these errors (and its normal data).
  void queueErrors(const std::string& route, nlohmann::json errors);
  void script(const std::string& route, HttpReply reply, int times = 1);
  // Makes every token issued so far stale.
  void expireTokens();

  std::vector<HttpRequest> requests() const;
  std::vector<HttpRequest> requests(const std::string& route) const;
  std::vector<std::string> tokens() const;

 private:
  HttpReply handle(const HttpRequest& request);
  static std::string routeOf(const HttpRequest& request);
  nlohmann::json dataFor(const std::string& route, const nlohmann::json& body);

  mutable std::mutex mutex_;
  ScriptedRoutes scripts_;
  std::map<std::string, std::deque<nlohmann::json>> errors_;
  std::vector<HttpRequest> requests_;
  std::vector<std::string> tokens_;
  bool expired_ = false;
  int checks_ = 0;
  HttpSim server_;
};

}  // namespace restsim
