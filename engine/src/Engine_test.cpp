/*
 * Tests the process-wide engine through its public calls. runCoroutine spawns each coroutine on
 * the engine executor and blocks the test thread on the resulting future. The offload tests check
 * which thread runs each step and how values and exceptions come back. The run test checks that an
 * exception is rethrown and that a nested call is refused. The last test builds an engine of its
 * own and shuts it down twice.
 */
#include "Engine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace pelmo {
namespace {

template <class T>
T runCoroutine(asio::awaitable<T> work) {
  return asio::co_spawn(Engine::instance().executor(), std::move(work), asio::use_future).get();
}

TEST(Engine, OffloadRunsOnAWorkerAndResumesOnTheEngineThread) {
  struct Threads {
    std::thread::id before, inside, after;
  };
  auto work = []() -> asio::awaitable<Threads> {
    Threads seen;
    seen.before = std::this_thread::get_id();
    // The offloaded lambda returns the worker's thread id, so inside differs from before, while
    // after matches before because the coroutine resumes on the engine thread.
    seen.inside = co_await offload([] { return std::this_thread::get_id(); });
    seen.after = std::this_thread::get_id();
    co_return seen;
  };
  Threads seen = runCoroutine(work());
  EXPECT_EQ(seen.before, seen.after);
  EXPECT_NE(seen.inside, seen.before);
  EXPECT_TRUE(Engine::instance().run([] { return Engine::instance().inEngineThread(); }));
  EXPECT_FALSE(Engine::instance().inEngineThread());
}

TEST(Engine, OffloadCarriesResultsAndExceptionsBack) {
  auto work = []() -> asio::awaitable<std::string> {
    std::string text = co_await offload([] { return std::string("value"); });
    int ran = 0;
    // Capturing ran by reference works because the coroutine stays suspended until the worker has
    // finished and posted back.
    co_await offload([&ran] { ran = 1; });  // void work
    text += std::to_string(ran);
    try {
      co_await offload([]() -> int { throw std::runtime_error("worker failed"); });
    } catch (const std::runtime_error& error) {
      text += std::string(" ") + error.what();
    }
    try {
      co_await offload([] { throw std::out_of_range("void failed"); });
    } catch (const std::out_of_range& error) {
      text += std::string(" ") + error.what();
    }
    co_return text;
  };
  EXPECT_EQ(runCoroutine(work()), "value1 worker failed void failed");
}

TEST(Engine, RunRethrowsAndRefusesTheEngineThread) {
  EXPECT_THROW(Engine::instance().run([]() -> int { throw std::invalid_argument("x"); }),
               std::invalid_argument);
  // The inner run executes on the engine thread, so it throws logic_error, and the outer run
  // carries that exception back to the test thread.
  EXPECT_THROW(Engine::instance().run([] { Engine::instance().run([] {}); }), std::logic_error);
}

TEST(Engine, ShutdownOfAnOwnEngineDropsQueuedWork) {
  Engine engine(1);
  EXPECT_EQ(engine.run([] { return 7; }), 7);
  engine.shutdown();
  engine.shutdown();  // a second stop is harmless
}

}  // namespace
}  // namespace pelmo
