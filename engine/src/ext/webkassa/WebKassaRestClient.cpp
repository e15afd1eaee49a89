/*
 * Runs one fiscal-service POST as a coroutine. The body is dumped compactly with invalid UTF-8
 * replaced, and the blocking HTTP call is handed to offload. A 2xx body that parses as a JSON
 * object is then passed to the caller's reader, and every other outcome fills code and message
 * instead.
 */
#include "ext/webkassa/WebKassaRestClient.h"

#include "Engine.h"
#include "Util/Log.h"
#include "payment/halyk/Logger.h"
#include "pelmo/ApiException.h"
#include "pelmo/PeerJson.h"

namespace pelmo::webkassa {
namespace {

constexpr std::string_view kTag = "WebKassaRestClient";

// One static set of options read by every post. setOptions overwrites it, and each post copies it
// before it suspends, so a change reaches only later exchanges.
http::Options& currentOptions() {
  static http::Options options{std::chrono::milliseconds(60000), std::chrono::milliseconds(60000)};
  return options;
}

}  // namespace

void WebKassaRestClient::setOptions(http::Options options) {
  currentOptions() = options;
}

asio::awaitable<WebKassaRestClient::Raw> WebKassaRestClient::post(std::string url, Json body, Reader read) {
  http::Request request{"POST", std::move(url), {{"Accept", "application/json"}, {"Content-Type", "application/json"}},
                        body.dump(-1, ' ', false, Json::error_handler_t::replace)};
  Log::d(kTag, "--> POST " + request.url + " headers: Accept: application/json");
  Raw raw;
  try {
    const http::Options options = currentOptions();
    // The lambda owns copies of the request and the options, so the worker touches neither this
    // coroutine's frame nor the shared static.
    auto call = [request, options] { return http::perform(request, options); };
    const http::Response reply = co_await offload(std::move(call));
    Log::d(kTag, "<-- " + std::to_string(reply.status) + " " + request.url + " " +
                     halyk::Logger::maskSecrets(reply.body));
    if (reply.status < 200 || reply.status > 299) {
      Log::e(kTag, request.url + ": HTTP " + std::to_string(reply.status) + " " + reply.reason);
      raw.code = static_cast<int>(reply.status);
      raw.message = reply.reason;
      co_return raw;
    }
    const Json parsed = parsePeerJson(reply.body);
    if (parsed.is_discarded() || !parsed.is_object()) throw std::runtime_error("reply is not a JSON object");
    raw.map = read(parsed);
  } catch (...) {
    Log::e(kTag, request.url + ": " + errorText(std::current_exception()));
    raw.map.reset();
    raw.code = -1;
    raw.message = "fail";
  }
  co_return raw;
}

}  // namespace pelmo::webkassa
