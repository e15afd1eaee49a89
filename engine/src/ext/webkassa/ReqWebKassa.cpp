/*
 * Carries the fiscal requests. routeOf maps each command to a display name, a URL path and a
 * reader that reshapes the reply body. login and send post through WebKassaRestClient, log the
 * request before awaiting the reply, then log the reply and grade it with _checkWebKassaError. The
 * token and base URL are function-local statics shared by every instance, so one run's login
 * serves later runs until a rejection, a Z-report or a credential change drops it. All logged text
 * goes through mapText, which masks passwords and tokens.
 */
#include "ext/webkassa/ReqWebKassa.h"

#include "Util/Log.h"
#include "ext/webkassa/WebKassaMessages.h"
#include "ext/webkassa/WebKassaRestClient.h"
#include "payment/ApprovalLog.h"

namespace pelmo::webkassa {
namespace {

constexpr std::string_view kTag = "ReqWebKassa";
constexpr const char* kMask = "********";

struct Route {
  const char* command;
  const char* name;
  const char* path;
  WebKassaRestClient::Reader read;
};

// Round-trips the body through the reply record: unknown keys are dropped, missing declared
// members come back as their defaults (for example "" or 0), and a wrongly typed member throws
// std::runtime_error.
template <class Reply>
Json readAs(const Json& body) {
  return toMap(fromJson<Reply>(body));
}

// A linear lookup over four fixed routes; an unknown command gives nullptr. The path is appended
// to the base URL as is, so "crm/ShiftHistory" posts to the base plus "Cashbox/ShiftHistory".
const Route* routeOf(const std::string& command) {
  static const Route routes[] = {
      {"crm/Check", "Check", "Check", &readAs<CheckOperationResponse>},
      {"crm/MoneyOperation", "MoneyOperation", "MoneyOperation", &readAs<MoneyOperationResponse>},
      {"crm/ZReport", "ZReport", "ZReport", &readAs<ZXReportResponse>},
      {"crm/ShiftHistory", "ShiftHistory", "Cashbox/ShiftHistory", &readAs<ShiftHistoryResponse>},
  };
  for (const auto& route : routes)
    if (command == route.command) return &route;
  return nullptr;
}

std::string valueText(const std::string& key, const Json& value) {
  // Masks any non-null Password or Token, so {"Password": "x"} logs as {Password: ********}; a
  // null one prints as null. List entries get an empty key, so masking applies to named members
  // only.
  if ((key == "Password" || key == "Token") && !value.is_null()) return kMask;
  if (value.is_object()) return ReqWebKassa::mapText(value);
  if (value.is_array()) {
    std::string out = "[";
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i) out += ", ";
      out += valueText("", value[i]);
    }
    return out + "]";
  }
  // Strings are written unquoted; other scalars go through dump, with invalid UTF-8 replaced
  // instead of throwing.
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// One token and one base URL for the whole process, shared by every instance and every runner.
std::optional<std::string>& ReqWebKassa::token() {
  static std::optional<std::string> held;
  return held;
}

std::optional<std::string>& ReqWebKassa::baseUrl() {
  static std::optional<std::string> held;
  return held;
}

void ReqWebKassa::initInfo(const std::map<std::string, std::optional<std::string>>& properties) {
  auto it = properties.find("URL");
  // Only a present, set URL overwrites; otherwise the previous base URL stays.
  if (it != properties.end() && it->second) baseUrl() = *it->second;
}

std::string ReqWebKassa::mapText(const Json& map) {
  std::string out = "{";
  bool first = true;
  for (const auto& [key, value] : map.items()) {
    if (!first) out += ", ";
    first = false;
    out += key + ": " + valueText(key, value);
  }
  return out + "}";
}

void ReqWebKassa::logApprovalMessage(int kind, const std::string& text) {
  Log::w(kTag, "logApprovalMessage : " + std::to_string(kind));
  // Kind 2003, the request, is stored with "0"; any other kind, such as the 2004 reply, with "1".
  approval::insertSrLog(transactionNo_, kind == 2003 ? "0" : "1", "[WebKassa]" + text);
}

void ReqWebKassa::_logging(int kind, const Json& message) {
  Log::d(kTag, std::string("=======") + (kind == 2003 ? "PAYMENT REQUEST" : "PAYMENT RESPONSE") + "=======");
  for (const auto& [key, value] : message.items()) Log::d(kTag, key + "=" + valueText(key, value));
  logApprovalMessage(kind, mapText(message));
}

int ReqWebKassa::_checkWebKassaError(const Json& reply, bool isLogin, Outcome& outcome) {
  outcome.reply = reply;
  // A reply without Errors, or whose Errors is not a non-empty list, counts as clean: code 0, with
  // the whole reply as JSON for the text.
  const Json& errors = reply.contains("Errors") ? reply["Errors"] : Json::array();
  if (!errors.is_array() || errors.empty()) {
    outcome.ok = true;
    outcome.code = 0;
    outcome.text = reply.dump(-1, ' ', false, Json::error_handler_t::replace);
    return 0;
  }
  // Only the first entry counts; errorEntryOf reads it whatever its shape.
  const ErrorEntry first = errorEntryOf(errors.front());
  const int code = static_cast<int>(first.code);
  const std::string& text = first.text;
  Log::d(kTag, "error Code: " + std::to_string(code) + " msg : " + text);
  outcome.code = code;
  outcome.text = text;
  // On a rejected token, the token is dropped so the next check logs in again; ok stays true, and
  // the return of 1 tells the caller to retry.
  if (code == 2 || code == 3) {
    initWebKassaToken();
    outcome.ok = true;
    return 1;
  }
  // For a login any error means failure; for a command the exchange still counts as ok, and the
  // caller reads the error from the reply.
  outcome.ok = !isLogin;
  return -1;
}

asio::awaitable<ReqWebKassa::Outcome> ReqWebKassa::login(const std::string& id, const std::string& pw) {
  AuthCredentialsRequest request;
  request.Login = id;
  request.Password = pw;
  const Json body = toMap(request);
  auto pending = WebKassaRestClient::post(baseUrl().value_or("") + "Authorize", body, &readAs<TokenResponse>);
  // The send row is written before the reply is awaited, so it always precedes the receive row.
  _logging(2003, body);
  auto raw = co_await std::move(pending);
  Outcome outcome;
  // A non-200 status or a missing map gives ok false, code -1 and no reply, and leaves the held
  // token as it was.
  if (raw.code != 200 || !raw.map) {
    Log::d(kTag, "실패 : login - statusCode : " + std::to_string(raw.code));
    outcome.ok = false;
    outcome.code = -1;
    co_return outcome;
  }
  _logging(2004, *raw.map);
  const Json& data = raw.map->contains("Data") ? (*raw.map)["Data"] : Json();
  // Any readable reply sets the token, to an empty text when Data.Token is missing or not text;
  // the error check below then drops it only for codes 2 and 3.
  token() = data.is_object() && data["Token"].is_string() ? data["Token"].get<std::string>() : std::string();
  Log::d(kTag, std::string("성공 + token : ") + kMask);
  _checkWebKassaError(*raw.map, true, outcome);
  co_return outcome;
}

asio::awaitable<ReqWebKassa::Outcome> ReqWebKassa::send(const std::string& command, Json request) {
  const Route* route = routeOf(command);
  Outcome outcome;
  if (!route) {
    outcome.code = -1;
    co_return outcome;
  }
  // A missing token is sent as null, which the logging prints as null rather than masked.
  request["Token"] = token() ? Json(*token()) : Json();
  auto pending = WebKassaRestClient::post(baseUrl().value_or("") + route->path, request, route->read);
  _logging(2003, request);
  auto raw = co_await std::move(pending);
  if (raw.code != 200 || !raw.map) {
    Log::d(kTag, std::string("실패 : ") + route->name + " - statusCode : " + std::to_string(raw.code));
    outcome.ok = false;
    outcome.code = -1;
    // A transport failure still yields a map with an empty Errors list for the caller's result.
    outcome.reply = Json{{"Errors", Json::array()}};
    co_return outcome;
  }
  _logging(2004, *raw.map);
  Log::d(kTag, std::string("성공 : ") + route->name + " ");
  // After a Z-report the token is dropped, so the next run logs in again.
  if (command == "crm/ZReport") initWebKassaToken();
  _checkWebKassaError(*raw.map, false, outcome);
  co_return outcome;
}

}  // namespace pelmo::webkassa
