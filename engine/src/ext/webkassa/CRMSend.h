// The fiscal command runner: carries one command ("crm/Check", "crm/MoneyOperation",
// "crm/ZReport", "crm/ShiftHistory") to the fiscal service and answers exactly once with
// (code, message, map):
//   0, the reply map's JSON text (or the first error's text), the reply map - the service
//      answered (whether it accepted is read from the map's "Errors" by the caller);
//   -1 "Fail" and the reply map - the exchange failed;
//   -1 "Login Fail (code) - text" - the login failed, or the token was rejected again
//      after the one re-login a run is allowed;
//   -1 "Fail to select VAN" - no payment method code.
// Every run logs in first (a new runner holds no credentials), writes a begin and an end
// row (REQ_TYPE "T", AMOUNT "0") under its own transaction number, and one
// "[WebKassa]" send/receive row per logged request and reply. Runs are carried out one at
// a time, in the order they were started. Engine thread only.
#pragma once

#include <asio.hpp>
#include <optional>
#include <string>

#include "pelmo/Json.h"

namespace pelmo::webkassa {

struct CrmResult {
  int code = 0;
  std::string message;
  std::optional<Json> map;
};

struct CrmCredentials {
  std::optional<std::string> id;
  std::optional<std::string> pw;
  std::string paymentMethodCode;
};

class CRMSend {
 public:
  asio::awaitable<CrmResult> process(std::string command, Json request, CrmCredentials credentials);

  const std::string& transactionNo() const { return transactionNo_; }

 private:
  asio::awaitable<CrmResult> run(const std::string& command, Json request, const CrmCredentials& credentials);
  void beginTransaction();
  void endTransaction(const std::string& code);

  std::optional<std::string> id_;
  std::optional<std::string> pw_;
  std::string paymentMethodCode_;
  std::string startTime_;
  std::string transactionNo_;
};

}  // namespace pelmo::webkassa
