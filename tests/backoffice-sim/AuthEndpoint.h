// A minimal HTTP/1.1 server for the token login: one request per connection, the
// body read by its Content-Length, the answer from a handler, then the connection
// closes. Runs on the given io_context's thread; the handler is called there.
#pragma once

#include <asio.hpp>
#include <functional>
#include <string>

namespace backoffice {

struct HttpRequest {
  std::string method;
  std::string path;
  std::string contentType;
  std::string body;
};

struct HttpReply {
  int status = 200;
  std::string body;
};

class AuthEndpoint {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;

  AuthEndpoint(asio::io_context& io, int port, Handler handler);
  int port() const { return port_; }
  void close();

 private:
  asio::awaitable<void> accept();
  asio::awaitable<void> serve(asio::ip::tcp::socket socket);

  asio::ip::tcp::acceptor acceptor_;
  Handler handler_;
  int port_ = 0;
};

}  // namespace backoffice
