// A value that arrives later through a callback, awaitable by one coroutine.
//
// The producer calls `resolve` or `fail` once; the coroutine that awaits it resumes inside
// that call. Both sides run on the Qt thread. Copies share one state, so a callback may
// hold the producer side while the awaiting coroutine holds the other. A state nobody
// resolves leaves its waiter suspended: give every producer an end (answer, error or drop).
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace kiosk {

template <class T>
class Pending {
 public:
  Pending() : state_(std::make_shared<State>()) {}

  void resolve(T value) const {
    if (state_->done) return;
    state_->value.emplace(std::move(value));
    finish();
  }
  void fail(std::exception_ptr error) const {
    if (state_->done) return;
    state_->error = std::move(error);
    finish();
  }
  bool isDone() const { return state_->done; }

  bool await_ready() const noexcept { return state_->done; }
  void await_suspend(std::coroutine_handle<> waiter) const { state_->waiter = waiter; }
  T await_resume() const {
    if (state_->error) std::rethrow_exception(state_->error);
    return std::move(*state_->value);
  }

 private:
  struct State {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;
  };
  void finish() const {
    state_->done = true;
    if (auto waiter = std::exchange(state_->waiter, nullptr)) waiter.resume();
  }
  std::shared_ptr<State> state_;
};

}  // namespace kiosk
