/*
 * Wraps the bank's token and QR HTTP endpoints. `init` stores the two base URLs. `auth` posts
 * form-encoded client credentials and keeps a bearer header, which `code`, `status`, `reject` and
 * `refund` send on requests built under the QR URL. Each call goes through `exchange`, which logs
 * the request, runs the HTTP call through `offload`, logs the reply or error, and raises non-2xx
 * statuses as an ApiException built from a RestError that carries the parsed body. `init` and then
 * `auth` must come before any QR call, because `qrUrl()` checks both.
 */
#include "payment/halyk/HalykQrClient.h"

#include <curl/curl.h>

#include <memory>

#include "Engine.h"
#include "payment/halyk/HalykQrMessages.h"
#include "pelmo/ApiException.h"
#include "pelmo/PeerJson.h"
#include "pelmo/RestError.h"

namespace pelmo::halyk {
namespace {

// Percent-encodes a form value with curl (for example "s=cret" becomes "s%3Dcret"); the unique_ptr
// hands the buffer back to curl_free, and a null result gives an empty string.
std::string formEscape(const std::string& value) {
  std::unique_ptr<char, decltype(&curl_free)> escaped(
      curl_easy_escape(nullptr, value.c_str(), static_cast<int>(value.size())), curl_free);
  return escaped ? std::string(escaped.get()) : std::string();
}

// The status, reason and body (null when the body was not JSON) that the RestError carries as its
// response value.
Json responseValue(const http::Response& reply, const Json& body) {
  return Json{{"statusCode", reply.status}, {"statusMessage", reply.reason}, {"data", body}};
}

}  // namespace

// Only replaces the two URLs; an authorization already held is kept.
void HalykQrClient::init(std::string authUrl, std::string qrUrl) {
  authUrl_ = std::move(authUrl);
  qrUrl_ = std::move(qrUrl);
}

// The init check comes first, so an uninitialised client reports 400 even when it is also
// unauthenticated.
const std::string& HalykQrClient::qrUrl() const {
  if (!qrUrl_) throw ApiException(400, "Not init");
  if (!authorization_) throw ApiException(401, "Not authenticated");
  return *qrUrl_;
}

// Request and options are copied into the lambda, so the worker owns them, and a later
// `setOptions` does not change a call already under way.
asio::awaitable<Json> HalykQrClient::exchange(http::Request request, bool readBody) {
  logger_.onRequest(request);
  http::Response reply;
  try {
    const http::Options options = options_;
    auto call = [request, options] { return http::perform(request, options); };
    reply = co_await offload(std::move(call));
  } catch (...) {
    // Any failure of the HTTP call is logged as having no reply before it is converted.
    logger_.onError(request, nullptr);
    throw ApiException::from(std::current_exception());
  }
  // The body is parsed before the status test, so an error reply still carries its JSON, or null
  // when unreadable.
  const Json body = parsePeerJson(reply.body);
  const Json bodyValue = body.is_discarded() ? Json() : body;
  if (reply.status < 200 || reply.status > 299) {
    logger_.onError(request, &reply);
    const RestError error(RestError::Kind::response, "HTTP " + std::to_string(reply.status),
                          static_cast<int>(reply.status), bodyValue, responseValue(reply, bodyValue));
    throw ApiException::from(std::make_exception_ptr(error));
  }
  logger_.onResponse(request, reply);
  // With `readBody` false (`reject`), a 2xx reply is accepted whatever its body.
  if (!readBody) co_return Json();
  if (body.is_discarded())
    throw ApiException(500, "reply is not JSON: " + reply.body.substr(0, 80));
  co_return body;
}

asio::awaitable<void> HalykQrClient::auth(std::string clientId, std::string clientSecret) {
  if (!authUrl_) throw ApiException(400, "Need to init");
  http::Request request{"POST", *authUrl_ + "/token",
                        {{"Content-Type", "application/x-www-form-urlencoded"}},
                        "client_id=" + formEscape(clientId) + "&client_secret=" + formEscape(clientSecret) +
                            "&grant_type=client_credentials"};
  // The token reply is read before anything is stored.
  const Json body = co_await exchange(std::move(request), true);
  Token token;
  try {
    token = Token::fromJson(body);
  } catch (...) {
    throw ApiException::from(std::current_exception());
  }
  // `authorization_` is set only after the reply parsed, so a failed sign-in leaves the previous
  // header in place.
  authorization_ = "Bearer " + token.access_token.value_or("");
}

asio::awaitable<Json> HalykQrClient::code(double amount, std::string invoiceId, std::string pointOfSale,
                                          std::string terminal) {
  const std::string& base = qrUrl();
  // The aggregate follows the struct's member order (amount, terminal, pointOfSale, invoiceId),
  // not the parameter order.
  CodeRequest message{amount, std::move(terminal), std::move(pointOfSale), std::move(invoiceId)};
  http::Request request{"POST", base + "/code",
                        {{"Content-Type", "application/json"}, {"Accept", "application/json"},
                         {"Authorization", *authorization_}},
                        message.toJson().dump()};
  const Json body = co_await exchange(std::move(request), true);
  try {
    co_return readQrCode(body);
  } catch (...) {
    throw ApiException::from(std::current_exception());
  }
}

asio::awaitable<Json> HalykQrClient::status(std::int64_t billNumber) {
  const std::string& base = qrUrl();
  // The bill number goes in the path; a GET carries no body, and the Logger prints no body line
  // for GET requests.
  http::Request request{"GET", base + "/status/" + std::to_string(billNumber),
                        {{"Accept", "application/json"}, {"Authorization", *authorization_}}, ""};
  const Json body = co_await exchange(std::move(request), true);
  try {
    co_return readStatus(body);
  } catch (...) {
    throw ApiException::from(std::current_exception());
  }
}

asio::awaitable<void> HalykQrClient::reject(std::int64_t billNumber) {
  const std::string& base = qrUrl();
  // Rejection is a GET on the bill's status path; its reply body is not read.
  http::Request request{"GET", base + "/status/" + std::to_string(billNumber) + "/reject",
                        {{"Content-Type", "application/json"}, {"Authorization", *authorization_}}, ""};
  co_await exchange(std::move(request), false);
}

asio::awaitable<Json> HalykQrClient::refund(double amount, std::string billId) {
  const std::string& base = qrUrl();
  RefundRequest message{amount, std::move(billId)};
  http::Request request{"POST", base + "/refund",
                        {{"Content-Type", "application/json"}, {"Accept", "application/json"},
                         {"Authorization", *authorization_}},
                        message.toJson().dump()};
  // The refund reply is read with the same QrCode reader as `code`.
  const Json body = co_await exchange(std::move(request), true);
  try {
    co_return readQrCode(body);
  } catch (...) {
    throw ApiException::from(std::current_exception());
  }
}

}  // namespace pelmo::halyk
