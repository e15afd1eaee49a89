// A blocking HTTP exchange over libcurl for the engine's REST clients (bank QR payments,
// fiscal register). Run it on the worker pool (`offload`), never on the engine thread.
//
// TLS peers are always verified against the system's trust store; nothing here can turn
// that off. An HTTP status of any value is an answer, not an error: the caller decides.
// Transport failures throw RestError: a time-out before the connection was made is
// `connectTimeout`, one after it `receiveTimeout` (both carry curl's message); any other
// failure (refused, reset, TLS refused, reply too large) is `other` with no status.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace pelmo::http {

struct Request {
  std::string method;  // "GET" or "POST"
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct Response {
  long status = 0;
  std::string reason;  // the status line's reason phrase, may be empty
  std::string body;
};

struct Options {
  // Zero means no limit.
  std::chrono::milliseconds connectTimeout{0};
  // How long the reply may take once connected; zero means no limit.
  std::chrono::milliseconds receiveTimeout{0};
};

Response perform(const Request& request, const Options& options);

}  // namespace pelmo::http
