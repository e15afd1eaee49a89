#include "grpc/ReconnectClock.h"

namespace pelmo {

namespace {

class SteadyReconnectClock final : public ReconnectClock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }

  asio::awaitable<void> sleep(std::chrono::seconds duration) override {
    asio::steady_timer timer(co_await asio::this_coro::executor, duration);
    co_await timer.async_wait(asio::use_awaitable);
  }
};

}  // namespace

std::shared_ptr<ReconnectClock> ReconnectClock::steady() {
  return std::make_shared<SteadyReconnectClock>();
}

}  // namespace pelmo
