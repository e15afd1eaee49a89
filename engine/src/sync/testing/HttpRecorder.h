// Test support: a loopback HTTP server that records every request (request line and
// headers) and answers each with the next scripted reply (the last one repeats). One
// connection at a time, closed after its reply; runs on its own thread until destroyed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "sync/testing/SigV4Verifier.h"

namespace pelmo::testing {

// The constructor's thread runs serve, while the test thread calls script and requests; mutex_
// guards the reply queue and the recorded requests they share.
class HttpRecorder {
 public:
  struct Reply {
    int status = 200;
    std::vector<std::string> chunks;  // the body, written piece by piece
    bool announceLength = true;       // else the closed connection ends the body
  };

  // Binding port 0 on loopback lets the kernel choose a free port, which getsockname reads back;
  // the serving thread starts only after port_ is set.
  HttpRecorder() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("HttpRecorder: no loopback port");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // serve checks stop_ at least every 20 ms while idle, but a connection in progress can hold up
  // join for up to 2 s per wait for header bytes.
  ~HttpRecorder() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  HttpRecorder(const HttpRecorder&) = delete;
  HttpRecorder& operator=(const HttpRecorder&) = delete;

  int port() const { return port_; }
  // Replaces the whole queue; a connection that has already taken its reply keeps it.
  void script(std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    replies_.assign(replies.begin(), replies.end());
  }
  std::vector<SignedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  // Each accepted connection is handled and closed before the next accept, so clients are served
  // one by one.
  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      handle(connection);
      ::close(connection);
    }
  }

  // Reads only up to the blank line that ends the headers, and any body stays unread. A peer that
  // closes, or is silent for 2 s, gets no reply and is not recorded.
  void handle(int connection) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      pollfd p{connection, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) return;
      const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    SignedRequest request;
    std::size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const auto space1 = first.find(' ');
    const auto space2 = first.find(' ', space1 + 1);
    request.method = first.substr(0, space1);
    request.target = first.substr(space1 + 1, space2 - space1 - 1);
    // Header names are lower-cased and leading spaces are dropped from values; a repeated name
    // keeps its last value, and the loop stops at the empty line.
    for (std::size_t start = lineEnd + 2;;) {
      const std::size_t end = head.find("\r\n", start);
      if (end == std::string::npos || end == start) break;
      const std::string line = head.substr(start, end - start);
      const auto colon = line.find(':');
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      request.headers[name] = value;
      start = end + 2;
    }
    Reply reply;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      // Example: script {A, B} answers A, then B to every later request; with no script, the
      // default Reply is sent: 200 with an empty body.
      if (!replies_.empty()) {
        reply = replies_.front();
        if (replies_.size() > 1) replies_.pop_front();
      }
    }
    std::size_t length = 0;
    for (const auto& chunk : reply.chunks) length += chunk.size();
    const std::string status =
        "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\n" +
        (reply.announceLength ? "Content-Length: " + std::to_string(length) + "\r\n" : "") +
        "Connection: close\r\n\r\n";
    sendAll(connection, status);
    for (const auto& chunk : reply.chunks) sendAll(connection, chunk);
  }

  // MSG_NOSIGNAL keeps a peer that already closed from raising SIGPIPE; any failed send ends the
  // write quietly.
  static void sendAll(int connection, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::deque<Reply> replies_;
  std::vector<SignedRequest> requests_;
  std::thread thread_;
};

}  // namespace pelmo::testing
