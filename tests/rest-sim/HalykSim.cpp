/*
 * Simulates the bank's token and QR services for tests. Every request is recorded under one mutex
 * and routed by its target path. A scripted reply for that route wins over all other handling.
 * Otherwise the token route issues numbered tokens, and QR routes accept only the newest access
 * token. Code and refund each open a bill, numbered from 5001, which walks the shared status
 * sequence with its own index. The mutex guards all state because the server thread calls handle
 * while tests call the setters and readers.
 */
#include "HalykSim.h"

namespace restsim {
namespace {

// Builds the bank's refusal shape, a 401 whose "messages" list holds the one text; the driver
// tests read the first entry as result_msg.
HttpReply unauthorized(const std::string& message) {
  nlohmann::json body = {{"messages", {message}}};
  return HttpReply::json(body.dump(), 401, "Unauthorized");
}

}  // namespace

// The default sequence is one "new" poll, then paid(1500). server_ is declared last, so every
// member that handle touches exists before the server starts calling it.
HalykSim::HalykSim(bool tls)
    : statuses_({status("new"), paid(1500.0)}),
      server_([this](const HttpRequest& request) { return handle(request); }, tls) {}

void HalykSim::setStatusSequence(std::vector<nlohmann::json> statuses) {
  std::lock_guard lock(mutex_);
  statuses_ = std::move(statuses);
}

// Takes the mutex because the server thread reads scripts_ inside handle at the same time.
void HalykSim::script(const std::string& route, HttpReply reply, int times) {
  std::lock_guard lock(mutex_);
  scripts_.script(route, std::move(reply), times);
}

nlohmann::json HalykSim::status(const std::string& value) { return {{"status", value}}; }

nlohmann::json HalykSim::paid(double amount) {
  return {{"status", "paid"},       {"cardType", "VISA"},     {"trType", "CARD"},
          {"secure3D", true},       {"openwayId", "OW-77"},   {"issuer", "Halyk"},
          {"fee", 12.5},            {"amount", amount},       {"bonusAmount", 0},
          {"currency", "KZT"},      {"retCode", "00"},        {"cardMask", "4400-43**-****-1234"},
          {"terminal", "TID-1"},    {"invoiceId", "100001"},  {"paymentDate", "2026-12-14T10:20:30.5+06:00"},
          {"createdDate", "2026-12-14T04:20:00Z"}};
}

std::vector<HttpRequest> HalykSim::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<HttpRequest> HalykSim::requests(const std::string& route) const {
  std::lock_guard lock(mutex_);
  std::vector<HttpRequest> matching;
  for (const auto& request : requests_)
    if (routeOf(request) == route) matching.push_back(request);
  return matching;
}

std::vector<long> HalykSim::rejects() const {
  std::lock_guard lock(mutex_);
  return rejects_;
}

std::vector<std::string> HalykSim::accessTokens() const {
  std::lock_guard lock(mutex_);
  return accessTokens_;
}

std::vector<std::string> HalykSim::refreshTokens() const {
  std::lock_guard lock(mutex_);
  return refreshTokens_;
}

// authUrl() and qrUrl() append "/auth" and "/qr" to the base URL, so the driver's paths arrive as
// "/auth/token", "/qr/code" and so on. Any other target becomes "unknown" and gets a 404.
std::string HalykSim::routeOf(const HttpRequest& request) {
  const std::string& t = request.target;
  if (t == "/auth/token") return "token";
  if (t == "/qr/code") return "code";
  if (t == "/qr/refund") return "refund";
  if (t.starts_with("/qr/status/")) return t.ends_with("/reject") ? "reject" : "status";
  return "unknown";
}

HttpReply HalykSim::handle(const HttpRequest& incoming) {
  HttpRequest request = incoming;
  std::lock_guard lock(mutex_);
  requests_.push_back(request);
  const std::string route = routeOf(request);
  // A scripted reply skips token checks and bill bookkeeping. A scripted reject is still counted.
  // substr(11) drops "/qr/status/", and stol reads the leading digits, stopping before "/reject".
  if (auto scripted = scripts_.take(route)) {
    if (route == "reject") rejects_.push_back(std::stol(request.target.substr(11)));
    return *scripted;
  }
  if (route == "unknown") return HttpReply::json(R"({"messages":["no such route"]})", 404, "Not Found");

  if (route == "token") {
    auto form = parseForm(request.body);
    if (request.method != "POST" ||
        request.headers["content-type"].find("application/x-www-form-urlencoded") != 0 ||
        form["client_id"] != kClientId || form["client_secret"] != kClientSecret ||
        form["grant_type"] != "client_credentials")
      return unauthorized("invalid client");
    // n counts issued tokens plus one, so the first pair is "acc-1-Zq"/"ref-1-Wx". Tests read
    // these back to check that no token reaches the logs.
    const std::string n = std::to_string(accessTokens_.size() + 1);
    accessTokens_.push_back("acc-" + n + "-Zq");
    refreshTokens_.push_back("ref-" + n + "-Wx");
    nlohmann::json token = {{"access_token", accessTokens_.back()},
                            {"refresh_token", refreshTokens_.back()},
                            {"token_type", "Bearer"},
                            {"expires_in", 3600},
                            {"inactive_period", 600}};
    return HttpReply::json(token.dump());
  }

  // Only the latest access token passes. A token issued earlier is refused once a newer one
  // exists.
  if (accessTokens_.empty() || request.headers["authorization"] != "Bearer " + accessTokens_.back())
    return unauthorized("token is not valid");

  if (route == "code" || route == "refund") {
    // A refund also takes a fresh bill number and starts its own status walk at index 0.
    const long bill = nextBill_++;
    nlohmann::json reply = {{"billNumber", bill},
                            {"qrcode", "QR:" + std::to_string(bill)},
                            {"homebankLink", "https://bank.example/hb/" + std::to_string(bill)},
                            {"onlinebankLink", "https://bank.example/ob/" + std::to_string(bill)},
                            {"status", "new"}};
    statusIndex_[bill] = 0;
    return HttpReply::json(reply.dump());
  }

  // "/qr/status/{bill}" or ".../reject"
  const std::string rest = request.target.substr(11);
  const long bill = std::stol(rest);
  if (route == "reject") {
    rejects_.push_back(bill);
    return HttpReply::json("{}");
  }
  auto found = statusIndex_.find(bill);
  // An unknown bill, or an empty sequence, is answered 404 "bill not found".
  if (found == statusIndex_.end() || statuses_.empty())
    return HttpReply::json(R"({"messages":["bill not found"]})", 404, "Not Found");
  std::size_t& index = found->second;
  // The index is clamped to the last entry and stops growing there, so the last status repeats.
  // For example, with {new, paid} polls get new, paid, paid, and so on. statuses_ is shared, so a
  // later setStatusSequence changes the remaining replies of bills already open.
  nlohmann::json reply = statuses_[std::min(index, statuses_.size() - 1)];
  if (index < statuses_.size()) ++index;
  // billId is added as a string, whatever the scripted entry held.
  reply["billId"] = std::to_string(bill);
  return HttpReply::json(reply.dump());
}

}  // namespace restsim
