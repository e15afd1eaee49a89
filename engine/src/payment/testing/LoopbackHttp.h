// A one-answer-per-request HTTP responder on 127.0.0.1 for tests of HTTP clients: every
// request is read whole (headers and Content-Length body), recorded, and answered with the
// queued status, content type and body (once the queue is empty, the last one again). Own thread;
// thread-safe.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pelmo::testing {

// The constructor binds an ephemeral loopback port and starts the serving thread. The destructor
// raises stop_ and joins that thread. The thread notices stop_ within the 20 ms accept poll, or
// within up to 2 s while it is reading a request.
class LoopbackHttp {
 public:
  struct Answer {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
  };

  LoopbackHttp() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // sin_port stays zero, so the kernel picks a free port, which getsockname reads back below.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_, 8) != 0)
      throw std::runtime_error("cannot listen on loopback");
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The thread starts last, after listen_ and port_ are set, because serve reads listen_ from
    // its first iteration.
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackHttp() {
    stop_ = true;
    // The join comes before close, so the serving thread never polls a closed descriptor.
    thread_.join();
    ::close(listen_);
  }

  std::uint16_t port() const { return port_; }
  // Answers are used first in, first out, one per request, and may be queued before or between
  // requests.
  void queue(Answer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
  }
  // Returns a copy taken under the lock, so the caller can read it while the server keeps
  // recording.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      // The short timeout makes the loop recheck stop_ about every 20 ms when no client connects.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      std::string in;
      char buffer[4096];
      // need stays npos until the header end is seen, then holds the full request length in bytes.
      std::size_t need = std::string::npos;
      while (need == std::string::npos || in.size() < need) {
        pollfd r{fd, POLLIN, 0};
        // Two seconds without data ends the read, and the request is recorded as far as it
        // arrived.
        if (::poll(&r, 1, 2000) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        in.append(buffer, static_cast<std::size_t>(n));
        const auto end = in.find("\r\n\r\n");
        if (end != std::string::npos && need == std::string::npos) {
          std::size_t length = 0;
          const auto at = in.find("Content-Length: ");
          // The header name must match exactly, with one space. at < end keeps a match inside the
          // body from counting. Example: "\r\n\r\n" found at 100 with Content-Length: 25 gives
          // need = 100 + 4 + 25 = 129.
          if (at != std::string::npos && at < end) length = std::stoul(in.substr(at + 16));
          need = end + 4 + length;
        }
      }
      Answer answer;
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(in);
        // With nothing ever queued, last_ is the default Answer: 200, application/json, empty
        // body.
        if (!answers_.empty()) {
          last_ = answers_.front();
          answers_.pop_front();
        }
        answer = last_;
      }
      // The reason phrase is a fixed placeholder, and Connection: close matches the one request
      // handled per connection.
      const std::string reply = "HTTP/1.1 " + std::to_string(answer.status) +
                                " X\r\nContent-Type: " + answer.contentType +
                                "\r\nContent-Length: " + std::to_string(answer.body.size()) +
                                "\r\nConnection: close\r\n\r\n" + answer.body;
      ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(fd);
    }
  }

  int listen_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::deque<Answer> answers_;
  // The most recently dequeued answer, repeated for every request once the queue runs dry.
  Answer last_;
  std::vector<std::string> requests_;
};

}  // namespace pelmo::testing
