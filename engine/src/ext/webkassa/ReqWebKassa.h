// The fiscal runner's request layer: the process-wide held token and base URL, the login,
// one command exchange, the reply's error test and the request/reply logging (console
// lines and "[WebKassa]" send/receive rows under the run's transaction number, with every
// Password and Token written as "********"). Engine thread only.
#pragma once

#include <asio.hpp>
#include <map>
#include <optional>
#include <string>

#include "pelmo/Json.h"

namespace pelmo::webkassa {

class ReqWebKassa {
 public:
  explicit ReqWebKassa(std::string transactionNo) : transactionNo_(std::move(transactionNo)) {}

  // What one exchange came to: ok, the reply map (none after a failed login exchange), the
  // first error's code (0 none, -1 failed exchange) and text (the reply map's JSON text
  // when there are no errors).
  struct Outcome {
    bool ok = false;
    std::optional<Json> reply;
    int code = 0;
    std::string text;
  };

  asio::awaitable<Outcome> login(const std::string& id, const std::string& pw);
  // One exchange of "crm/Check", "crm/MoneyOperation", "crm/ZReport" or "crm/ShiftHistory"
  // with the held token put into the request.
  asio::awaitable<Outcome> send(const std::string& command, Json request);

  static bool isWebKassaTokenValid() { return token().has_value(); }
  static void initWebKassaToken() { token().reset(); }
  static void initInfo(const std::map<std::string, std::optional<std::string>>& properties);
  static std::optional<std::string>& token();
  static std::optional<std::string>& baseUrl();

  // 0 no errors, 1 token rejected (code 2 or 3: the token is dropped), -1 another error.
  static int _checkWebKassaError(const Json& reply, bool isLogin, Outcome& outcome);
  // "{Name: value, ...}" with Password and Token values masked.
  static std::string mapText(const Json& map);
  void _logging(int kind, const Json& message);

 private:
  void logApprovalMessage(int kind, const std::string& text);
  std::string transactionNo_;
};

}  // namespace pelmo::webkassa
