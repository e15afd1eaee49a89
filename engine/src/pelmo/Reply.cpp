#include "pelmo/Reply.h"

#include <stdexcept>

#include "Engine.h"
#include "Util/Log.h"
#include "pelmo/ApiException.h"

namespace pelmo {
namespace {

// A callback must not break the loop that runs it.
void call(const Reply::Callback& callback, std::exception_ptr error, const Json& answer) {
  try {
    callback(error, answer);
  } catch (...) {
    Log::e("Reply", "callback failed: " + errorText(std::current_exception()));
  }
}

}  // namespace

Reply::Reply(Json answer) : state_(std::make_shared<State>()) {
  state_->done = true;
  state_->answer = std::move(answer);
}

Reply Reply::spawn(const asio::any_io_executor& executor, asio::awaitable<Json> work) {
  auto state = std::make_shared<State>();
  state->executor = executor;
  state->pending = true;
  asio::co_spawn(executor, std::move(work), [state](std::exception_ptr error, Json answer) {
    state->complete(error, std::move(answer));
  });
  return Reply(std::move(state));
}

void Reply::State::complete(std::exception_ptr failure, Json value) {
  done = true;
  error = failure;
  answer = std::move(value);
  auto waiting = std::move(callbacks);
  callbacks.clear();
  for (const auto& callback : waiting) call(callback, error, answer);
}

const Json& Reply::value() const {
  if (!state_->done) throw std::logic_error("Reply::value on a pending reply");
  if (state_->error) std::rethrow_exception(state_->error);
  return state_->answer;
}

void Reply::then(Callback callback) const {
  if (state_->done) {
    // Later, never inside this call: an immediate reply has no executor of its own.
    auto executor = state_->executor ? state_->executor : Engine::instance().executor();
    asio::post(executor, [state = state_, callback = std::move(callback)] {
      call(callback, state->error, state->answer);
    });
    return;
  }
  state_->callbacks.push_back(std::move(callback));
}

// Not a coroutine itself, so the awaitable owns the state rather than pointing at this reply.
asio::awaitable<Json> Reply::get() const {
  return wait(state_);
}

asio::awaitable<Json> Reply::wait(std::shared_ptr<State> state) {
  if (state->done) {
    if (state->error) std::rethrow_exception(state->error);
    co_return state->answer;
  }
  // The initiation holds a plain pointer (this frame keeps the state alive): with g++ 12 a
  // shared_ptr captured by this temporary lambda was released once too often (a use after
  // free under the address sanitizer).
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>,
                                          void(std::exception_ptr, Json)>(
      [pending = state.get()](auto handler) {
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        pending->callbacks.push_back([shared](std::exception_ptr error, const Json& answer) {
          auto executor = asio::get_associated_executor(*shared);
          asio::dispatch(
              executor, [shared, error, answer]() mutable { (*shared)(error, std::move(answer)); });
        });
      },
      asio::use_awaitable);
}

}  // namespace pelmo
