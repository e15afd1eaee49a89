/*
 * Serves the simulator's token login over plain HTTP on 127.0.0.1. One coroutine accepts
 * connections and spawns another for each. That coroutine reads the head up to the blank line and
 * takes the method, the path and the Content-Length, Content-Type and Expect headers from it. It
 * then reads the rest of the body, passes the request to the handler and writes the handler's
 * reply with Connection: close. A bad length, an oversized body or a read error ends the
 * connection with no reply. close() makes the pending accept fail, which ends the accept loop.
 */
#include "AuthEndpoint.h"

#include <algorithm>
#include <asio/experimental/as_tuple.hpp>
#include <cctype>
#include <charconv>
#include <sstream>

namespace backoffice {

namespace {

// Caps both the buffer and the declared body length at 1 MiB. A head that grows past it without
// its blank line fails the read and drops the connection.
constexpr std::size_t kMaxRequestBytes = 1024 * 1024;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Strips the \r that getline leaves at each line's end, so " 12\r" becomes "12". A line that is
// all blanks gives an empty string.
std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Used only for the status line's text. Any status not listed, such as 503, gets "Status".
const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

// With port 0 the system picks a free port. port_ is read back from the bound acceptor, so port()
// reports the real one. The accept loop runs only once the io_context runs.
AuthEndpoint::AuthEndpoint(asio::io_context& io, int port, Handler handler)
    : acceptor_(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"),
                                            static_cast<unsigned short>(port))),
      handler_(std::move(handler)) {
  port_ = acceptor_.local_endpoint().port();
  asio::co_spawn(io, accept(), asio::detached);
}

void AuthEndpoint::close() {
  asio::error_code ignored;
  acceptor_.close(ignored);
}

asio::awaitable<void> AuthEndpoint::accept() {
  for (;;) {
    auto [error, socket] =
        co_await acceptor_.async_accept(asio::experimental::as_tuple(asio::use_awaitable));
    if (error) co_return;  // closed
    asio::co_spawn(acceptor_.get_executor(), serve(std::move(socket)), asio::detached);
  }
}

asio::awaitable<void> AuthEndpoint::serve(asio::ip::tcp::socket socket) {
  std::string data;
  auto buffer = asio::dynamic_buffer(data, kMaxRequestBytes);
  // headEnd counts up to and including "\r\n\r\n". data may already hold body bytes read past it.
  auto [error, headEnd] = co_await asio::async_read_until(
      socket, buffer, "\r\n\r\n", asio::experimental::as_tuple(asio::use_awaitable));
  if (error) co_return;

  HttpRequest request;
  std::istringstream head(data.substr(0, headEnd));
  std::string line;
  std::getline(head, line);
  // "POST /v2/auth HTTP/1.1" yields method POST and path /v2/auth. The version is not read.
  std::istringstream(line) >> request.method >> request.path;
  std::size_t length = 0;
  bool expectContinue = false;
  while (std::getline(head, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = lower(trim(line.substr(0, colon)));
    const std::string value = trim(line.substr(colon + 1));
    if (name == "content-length") {
      // The whole value must parse. "12abc", "-1", an empty value and an overflow all drop the
      // connection. Without the header, length stays 0 and the body is empty.
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
      if (ec != std::errc() || end != value.data() + value.size()) co_return;
    }
    if (name == "content-type") request.contentType = value;
    if (name == "expect" && lower(value) == "100-continue") expectContinue = true;
  }
  if (length > kMaxRequestBytes) co_return;
  if (expectContinue && data.size() < headEnd + length) {
    // Clients that ask first would otherwise wait a while before sending the body.
    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    auto [writeError, written] = co_await asio::async_write(
        socket, asio::buffer(kContinue), asio::experimental::as_tuple(asio::use_awaitable));
    if (writeError) co_return;
  }
  // Reads exactly the missing bytes. With headEnd 100, length 50 and 120 bytes buffered, it reads
  // 30.
  if (data.size() < headEnd + length) {
    auto [readError, ignored] = co_await asio::async_read(
        socket, buffer, asio::transfer_exactly(headEnd + length - data.size()),
        asio::experimental::as_tuple(asio::use_awaitable));
    if (readError) co_return;
  }
  // Bytes past the declared length are dropped.
  request.body = data.substr(headEnd, length);

  // The handler runs synchronously on the io thread. Whatever it returns is labelled
  // application/json, and write errors are not checked.
  const HttpReply reply = handler_(request);
  std::string out =
      "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(reply.body.size()) +
      "\r\nConnection: close\r\n\r\n" + reply.body;
  co_await asio::async_write(socket, asio::buffer(out),
                             asio::experimental::as_tuple(asio::use_awaitable));
  asio::error_code ignored;
  socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
}

}  // namespace backoffice
