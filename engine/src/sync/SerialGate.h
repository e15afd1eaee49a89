// Lets one coroutine at a time through a section that awaits (a download): a second
// one waits until the first has left, in arrival order. Engine thread only.
#pragma once

#include <asio.hpp>
#include <deque>
#include <memory>
#include <utility>

namespace pelmo {

class SerialGate {
 public:
  // Leaves the gate when destroyed.
  class Pass {
   public:
    explicit Pass(SerialGate* gate) : gate_(gate) {}
    Pass(Pass&& other) noexcept : gate_(std::exchange(other.gate_, nullptr)) {}
    Pass& operator=(Pass&&) = delete;
    ~Pass() {
      if (gate_) gate_->leave();
    }

   private:
    SerialGate* gate_;
  };

  asio::awaitable<Pass> enter() {
    if (busy_) {
      auto timer = std::make_shared<asio::steady_timer>(co_await asio::this_coro::executor,
                                                        asio::steady_timer::time_point::max());
      waiters_.push_back(timer);
      asio::error_code woken;
      co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, woken));
      // The leaving coroutine handed its turn over: the gate stays busy.
    } else {
      busy_ = true;
    }
    co_return Pass(this);
  }

  bool busy() const { return busy_; }

 private:
  void leave() {
    if (waiters_.empty()) {
      busy_ = false;
      return;
    }
    auto next = std::move(waiters_.front());
    waiters_.pop_front();
    next->cancel();
  }

  bool busy_ = false;
  std::deque<std::shared_ptr<asio::steady_timer>> waiters_;
};

}  // namespace pelmo
