#include "Engine.h"

#include <chrono>

namespace pelmo {
namespace {

// After its last handler the engine thread keeps polling this long before it sleeps. The next
// step of a command (a worker's result, the caller's next command, a device's answer) often
// follows within it, and taking it at once spares waking a sleeping thread, which costs tens
// to hundreds of microseconds on a virtual machine.
constexpr auto kPollBeforeSleep = std::chrono::microseconds(300);

void runLoop(asio::io_context& context) {
  using Clock = std::chrono::steady_clock;
  while (!context.stopped()) {
    if (context.poll() > 0) continue;
    const auto until = Clock::now() + kPollBeforeSleep;
    bool ran = false;
    while (!ran && !context.stopped() && Clock::now() < until) ran = context.poll() > 0;
    if (!ran) context.run_one();
  }
}

}  // namespace

Engine::Engine(std::size_t workerThreads)
    : guard_(asio::make_work_guard(context_)), workers_(workerThreads) {
  std::promise<void> started;
  thread_ = std::thread([this, &started] {
    threadId_ = std::this_thread::get_id();
    started.set_value();
    runLoop(context_);
  });
  started.get_future().wait();
}

Engine::~Engine() {
  shutdown();
}

Engine& Engine::instance() {
  static Engine* engine = new Engine();
  return *engine;
}

void Engine::post(std::function<void()> fn) {
  asio::post(context_, std::move(fn));
}

void Engine::shutdown() {
  if (!thread_.joinable()) return;
  guard_.reset();
  context_.stop();
  thread_.join();
  workers_.stop();
  workers_.join();
}

}  // namespace pelmo
