#include "Engine.h"

namespace pelmo {

Engine::Engine(std::size_t workerThreads)
    : guard_(asio::make_work_guard(context_)), workers_(workerThreads) {
  std::promise<void> started;
  thread_ = std::thread([this, &started] {
    threadId_ = std::this_thread::get_id();
    started.set_value();
    context_.run();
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
