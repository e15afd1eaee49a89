// The engine loop: one engine thread running an asio io_context, plus a worker pool for
// blocking work.
//
// Threading contract:
// - Every engine object (the facade, the domains, business logic, data access, the open
//   databases) belongs to the engine thread and is touched only there; the engine takes no
//   locks. Database access is synchronous on the engine thread.
// - Engine operations are coroutines (`asio::awaitable`) running on `executor()`. Anything
//   that blocks (network, serial port, foreign calls, waiting for a peer) goes through
//   `co_await offload(fn)`: fn runs on a worker thread, and the coroutine resumes on the
//   thread it was awaiting on, with fn's result or its exception.
// - Other threads reach the engine only through `post` (fire and forget) or `run` (wait for
//   the result); answers and events come back through callbacks that run on the engine
//   thread, which the receiver marshals to its own thread.
//
// `instance()` is the process-wide engine, started on first use and never destroyed (so
// nothing it runs can outlive the objects it touches during static destruction); a program
// that wants a clean exit calls `shutdown()` before returning from main.
#pragma once

#include <asio.hpp>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>

namespace pelmo {

class Engine {
 public:
  explicit Engine(std::size_t workerThreads = 4);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& instance();

  asio::any_io_executor executor() { return context_.get_executor(); }
  asio::thread_pool& workers() { return workers_; }
  bool inEngineThread() const { return std::this_thread::get_id() == threadId_; }

  // Queues fn on the engine thread; callable from any thread.
  void post(std::function<void()> fn);

  // Runs fn on the engine thread and waits for its result (or rethrows its exception).
  // Must not be called on the engine thread itself: that would wait forever.
  template <class F>
  std::invoke_result_t<F&> run(F fn);

  // Stops the loop and the workers and joins their threads; work still queued is dropped.
  void shutdown();

 private:
  asio::io_context context_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  asio::thread_pool workers_;
  std::thread thread_;
  std::thread::id threadId_;
};

template <class F>
std::invoke_result_t<F&> Engine::run(F fn) {
  if (inEngineThread()) throw std::logic_error("Engine::run called on the engine thread");
  using R = std::invoke_result_t<F&>;
  std::promise<R> done;
  auto future = done.get_future();
  asio::post(context_, [&fn, &done] {
    try {
      if constexpr (std::is_void_v<R>) {
        fn();
        done.set_value();
      } else {
        done.set_value(fn());
      }
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  return future.get();
}

namespace detail {

template <class R>
struct OffloadSignature {
  using type = void(std::exception_ptr, std::optional<R>);
};
template <>
struct OffloadSignature<void> {
  using type = void(std::exception_ptr);
};

}  // namespace detail

// Runs fn on the engine's worker pool and resumes the awaiting coroutine on its own
// executor with fn's result; an exception of fn is rethrown in the coroutine. fn is moved
// to the worker: capture by value whatever it needs.
template <class F>
auto offload(F fn) -> asio::awaitable<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  using Signature = typename detail::OffloadSignature<R>::type;
  auto initiate = [&fn](auto handler) {
    auto resume = asio::make_work_guard(asio::get_associated_executor(handler));
    asio::post(Engine::instance().workers(), [fn = std::move(fn), handler = std::move(handler),
                                              resume = std::move(resume)]() mutable {
      std::exception_ptr error;
      if constexpr (std::is_void_v<R>) {
        try {
          fn();
        } catch (...) {
          error = std::current_exception();
        }
        asio::post(resume.get_executor(),
                   [handler = std::move(handler), error]() mutable { handler(error); });
      } else {
        std::optional<R> value;
        try {
          value.emplace(fn());
        } catch (...) {
          error = std::current_exception();
        }
        asio::post(resume.get_executor(),
                   [handler = std::move(handler), error, value = std::move(value)]() mutable {
                     handler(error, std::move(value));
                   });
      }
    });
  };
  if constexpr (std::is_void_v<R>) {
    co_await asio::async_initiate<const asio::use_awaitable_t<>, Signature>(std::move(initiate),
                                                                            asio::use_awaitable);
  } else {
    auto value = co_await asio::async_initiate<const asio::use_awaitable_t<>, Signature>(
        std::move(initiate), asio::use_awaitable);
    co_return std::move(*value);
  }
}

}  // namespace pelmo
