// The answer of an engine command or a platform call: either given at once (immediate) or
// completed later on the engine loop (pending).
//
// An immediate reply holds its value from the start, so a caller may read it with `value()`
// without waiting. A pending reply is driven by a coroutine spawned on the engine executor
// and completes exactly once, with a value or an error (the facade's replies never carry an
// error; a platform call's may). Callers wait with `co_await reply.get()` or register a
// callback with `then`; callbacks always run later on the engine loop, never inside the call
// that registers or completes them. Copies share one state. Engine thread only.
#pragma once

#include <asio.hpp>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "pelmo/Json.h"

namespace pelmo {

class Reply {
 public:
  using Callback = std::function<void(std::exception_ptr error, const Json& answer)>;

  // An immediate reply.
  Reply(Json answer);  // NOLINT(google-explicit-constructor): an answer is a reply
  // A pending reply completed by `work`, which starts on `executor` right away (whether or
  // not anybody waits for it).
  static Reply spawn(const asio::any_io_executor& executor, asio::awaitable<Json> work);

  bool isImmediate() const { return !state_->pending; }
  bool isDone() const { return state_->done; }
  // The answer of a completed reply (an immediate one is always complete); rethrows the
  // error of a failed one; throws std::logic_error while still pending.
  const Json& value() const;

  asio::awaitable<Json> get() const;
  void then(Callback callback) const;

 private:
  struct State;
  static asio::awaitable<Json> wait(std::shared_ptr<State> state);

  struct State {
    asio::any_io_executor executor;
    bool pending = false;
    bool done = false;
    std::exception_ptr error;
    Json answer;
    std::vector<Callback> callbacks;
    void complete(std::exception_ptr failure, Json value);
  };
  explicit Reply(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

}  // namespace pelmo
