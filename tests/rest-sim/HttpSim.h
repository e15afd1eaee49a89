// A small HTTP/1.1 server for REST simulators: listens on 127.0.0.1 on a free port, one
// request per connection, and answers each request with what its handler returns. The
// handler can delay the answer, close the connection without one, or stay silent until
// the server stops. With `tls` the listener speaks TLS with a self-signed certificate made
// when the server starts (no key is kept anywhere).
//
// The server runs its own thread; the handler is called there, one request at a time.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace restsim {

struct HttpRequest {
  std::string method;
  std::string target;                          // path and query as sent
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct HttpReply {
  enum class Action { answer, close, silence };
  Action action = Action::answer;
  int status = 200;
  std::string reason = "OK";
  std::string body;
  std::string contentType = "application/json";
  std::chrono::milliseconds delay{0};

  static HttpReply closed() { return withAction(Action::close); }
  static HttpReply silent() { return withAction(Action::silence); }
  static HttpReply withAction(Action action) {
    HttpReply reply;
    reply.action = action;
    return reply;
  }
  static HttpReply json(std::string body, int status = 200, std::string reason = "OK") {
    HttpReply reply;
    reply.body = std::move(body);
    reply.status = status;
    reply.reason = std::move(reason);
    return reply;
  }
};

class HttpSim {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;

  explicit HttpSim(Handler handler, bool tls = false);
  ~HttpSim();
  HttpSim(const HttpSim&) = delete;
  HttpSim& operator=(const HttpSim&) = delete;

  int port() const;
  // "http://127.0.0.1:port" or "https://127.0.0.1:port".
  std::string baseUrl() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// "a=1&b=x%20y" as a map of decoded fields.
std::map<std::string, std::string> parseForm(const std::string& body);

}  // namespace restsim
