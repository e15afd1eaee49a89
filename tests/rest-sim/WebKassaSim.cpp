/*
 * Answers fiscal-register REST requests for tests. handle records each request, then answers with
 * a scripted reply, an error, or JSON data built by dataFor. The public setters and getters and
 * handle all take mutex_, because handle runs on the server thread while tests call from their
 * own. Queued error lists and scripts are consumed per request in FIFO order. tokens_ and expired_
 * carry the login state that every route other than Authorize checks.
 */
#include "WebKassaSim.h"

namespace restsim {

using nlohmann::json;

// server_ is the last member, so it is built after the state that handle uses and destroyed first,
// which stops its thread before that state goes.
WebKassaSim::WebKassaSim(bool tls)
    : server_([this](const HttpRequest& request) { return handle(request); }, tls) {}

void WebKassaSim::queueErrors(const std::string& route, json errors) {
  std::lock_guard lock(mutex_);
  errors_[route].push_back(std::move(errors));
}

void WebKassaSim::script(const std::string& route, HttpReply reply, int times) {
  std::lock_guard lock(mutex_);
  scripts_.script(route, std::move(reply), times);
}

void WebKassaSim::expireTokens() {
  std::lock_guard lock(mutex_);
  expired_ = true;
}

std::vector<HttpRequest> WebKassaSim::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Filters by the same route names that handle uses, so "ShiftHistory" matches requests to
// Cashbox/ShiftHistory.
std::vector<HttpRequest> WebKassaSim::requests(const std::string& route) const {
  std::lock_guard lock(mutex_);
  std::vector<HttpRequest> matching;
  for (const auto& request : requests_)
    if (routeOf(request) == route) matching.push_back(request);
  return matching;
}

std::vector<std::string> WebKassaSim::tokens() const {
  std::lock_guard lock(mutex_);
  return tokens_;
}

std::string WebKassaSim::routeOf(const HttpRequest& request) {
  const std::string prefix = "/api/";
  // A target outside /api/ becomes "unknown", which gets a 404 unless scripted. Other paths are
  // kept whole, so "/api/Check" is "Check".
  if (!request.target.starts_with(prefix)) return "unknown";
  const std::string path = request.target.substr(prefix.size());
  if (path == "Cashbox/ShiftHistory") return "ShiftHistory";
  return path;
}

json WebKassaSim::dataFor(const std::string& route, const json& body) {
  // The cashbox echoes the request's CashboxUniqueNumber, or "" when it is absent; the other
  // fields are fixed.
  const json cashbox = {{"UniqueNumber", body.value("CashboxUniqueNumber", "")},
                        {"RegistrationNumber", "RN-600"},
                        {"IdentityNumber", "ID-700"},
                        {"Address", "Almaty, Abay 1"},
                        {"Ofd", {{"Name", "OFD KZ"}, {"Host", "ofd.example"}, {"Code", 3}}}};
  if (route == "Check") {
    // checks_ counts Check answers over the simulator's life, so the first gives CHK-1 and order
    // number 1, and the next gives CHK-2.
    ++checks_;
    return {{"CheckNumber", "CHK-" + std::to_string(checks_)},
            {"DateTime", "14.12.2026 10:20:30"},
            {"OfflineMode", false},
            {"CashboxOfflineMode", false},
            {"Cashbox", cashbox},
            {"CheckOrderNumber", checks_},
            {"ShiftNumber", 7},
            {"EmployeeName", "Cashier"},
            {"TicketUrl", "https://ofd.example/t/" + std::to_string(checks_)},
            {"TicketPrintUrl", "https://ofd.example/p/" + std::to_string(checks_)}};
  }
  // Sum echoes the request's value, or 0.0 when it is absent.
  if (route == "MoneyOperation")
    return {{"OfflineMode", false}, {"CashboxOfflineMode", false},
            {"DateTime", "14.12.2026 10:20:30"}, {"Sum", body.value("Sum", 0.0)},
            {"Cashbox", cashbox}};
  if (route == "ZReport") {
    const json summary = {{"PaymentsByTypesApiModel", json::array({{{"Sum", 5000}, {"Type", 0}}})},
                          {"Discount", 0}, {"Markup", 0}, {"Taken", 5000}, {"Change", 2000},
                          {"Count", 1}, {"VAT", 321.43}};
    return {{"ReportNumber", 12}, {"TaxPayerName", "TOO Kiosk"}, {"TaxPayerIN", "123456789012"},
            {"TaxPayerVAT", true}, {"CashboxSN", "SN-1"}, {"CashboxIN", 44}, {"CashboxRN", "RN-600"},
            {"StartOn", "14.12.2026 08:00:00"}, {"ReportOn", "14.12.2026 20:00:00"},
            {"CloseOn", "14.12.2026 20:00:00"}, {"CashierCode", 5}, {"ShiftNumber", 7},
            {"DocumentCount", 1}, {"PutMoneySum", 100}, {"TakeMoneySum", 0}, {"ControlSum", 99},
            {"OfflineMode", false}, {"CashboxOfflineMode", false}, {"SumInCashbox", 3100},
            {"Sell", summary}, {"Buy", json::object()}, {"ReturnSell", json::object()},
            {"ReturnBuy", json::object()},
            {"StartNonNullable", {{"Sell", 0}, {"Buy", 0}, {"ReturnSell", 0}, {"ReturnBuy", 0}}},
            {"EndNonNullable", {{"Sell", 3000}, {"Buy", 0}, {"ReturnSell", 0}, {"ReturnBuy", 0}}},
            {"Ofd", {{"Name", "OFD KZ"}, {"Host", "ofd.example"}, {"Code", 3}}}};
  }
  // ShiftHistory
  return {{"CashboxUniqueNumber", body.value("CashboxUniqueNumber", "")},
          {"Skip", body.value("Skip", 0)},
          {"Take", body.value("Take", 0)},
          {"Total", 2},
          {"Shifts", json::array({{{"ShiftNumber", 6}, {"OpenDate", "13.12.2026"}, {"CloseDate", "13.12.2026"}},
                                  {{"ShiftNumber", 7}, {"OpenDate", "14.12.2026"}, {"CloseDate", nullptr}}})}};
}

HttpReply WebKassaSim::handle(const HttpRequest& request) {
  std::lock_guard lock(mutex_);
  // Every request is recorded first, including scripted, 404 and 400 ones.
  requests_.push_back(request);
  const std::string route = routeOf(request);
  // A scripted reply wins over everything else, even the 404 for unknown routes, and it does not
  // consume a queued error list.
  if (auto scripted = scripts_.take(route)) return *scripted;
  if (route == "unknown") return HttpReply::json("{}", 404, "Not Found");
  // Parsing without exceptions yields a discarded value on bad JSON. That value is not an object,
  // so the answer is 400 before any queued errors are taken.
  const json body = json::parse(request.body, nullptr, false);
  if (!body.is_object()) return HttpReply::json("{}", 400, "Bad Request");

  json errors = json::array();
  // One queued list is taken per request before the route is looked at, so a login with wrong
  // credentials also uses one up.
  if (auto queued = errors_.find(route); queued != errors_.end() && !queued->second.empty()) {
    errors = queued->second.front();
    queued->second.pop_front();
  }

  if (route == "Authorize") {
    if (body.value("Login", "") != kLogin || body.value("Password", "") != kPassword)
      return HttpReply::json(json({{"Errors", {{{"Code", 1}, {"Text", "Wrong login or password"}}}}}).dump());
    // Tokens count up from 1, as wk-1-tok, wk-2-tok and so on, and each successful login clears
    // expired_.
    tokens_.push_back("wk-" + std::to_string(tokens_.size() + 1) + "-tok");
    expired_ = false;
    json reply = {{"Data", {{"Token", tokens_.back()}}}};
    if (!errors.empty()) reply["Errors"] = errors;
    return HttpReply::json(reply.dump());
  }

  const json token = body.contains("Token") ? body["Token"] : json();
  // A request that carries a non-empty queued error list skips the token check; otherwise only the
  // latest token is accepted. For example, after logins that issued wk-1-tok and wk-2-tok, a
  // request with wk-1-tok gets code 2. Like code 1, this answer keeps HTTP status 200.
  if (errors.empty() && (expired_ || tokens_.empty() || !token.is_string() || token != tokens_.back()))
    return HttpReply::json(json({{"Errors", {{{"Code", 2}, {"Text", "Срок действия токена истек"}}}}}).dump());

  json reply = {{"Data", dataFor(route, body)}};
  if (!errors.empty()) reply["Errors"] = errors;
  return HttpReply::json(reply.dump());
}

}  // namespace restsim
