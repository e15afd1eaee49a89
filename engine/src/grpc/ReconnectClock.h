// The time source and the pause of the call wrapper's reconnect loop.
//
// A reconnecting call measures how long each attempt ran and pauses before starting
// again; tests replace this seam so that no test waits for real. `steady()` is the
// real one: a monotonic clock and an asio timer on the awaiting coroutine's executor.
#pragma once

#include <asio.hpp>
#include <chrono>
#include <memory>

namespace pelmo {

class ReconnectClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~ReconnectClock() = default;
  virtual TimePoint now() const = 0;
  virtual asio::awaitable<void> sleep(std::chrono::seconds duration) = 0;

  static std::shared_ptr<ReconnectClock> steady();
};

}  // namespace pelmo
