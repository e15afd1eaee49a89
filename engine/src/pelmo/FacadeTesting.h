// Test helpers for code on the engine thread: run there, wait for replies, capture logs,
// and fill a domain slot for the length of a test. Used by tests only.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "Engine.h"
#include "Util/Log.h"
#include "pelmo/DomainRegistry.h"
#include "pelmo/Reply.h"

namespace pelmo::testing {

// Runs fn on the engine thread and returns its result.
template <class F>
auto onEngine(F fn) {
  return Engine::instance().run(std::move(fn));
}

// Lets everything queued on the engine loop so far run.
inline void drainEngine() {
  onEngine([] {});
}

// Makes a reply on the engine thread and waits (bounded) for its answer.
template <class F>
Json answerOf(F makeReply) {
  auto done = std::make_shared<std::promise<Json>>();
  auto future = done->get_future();
  onEngine([&] {
    makeReply().then([done](std::exception_ptr error, const Json& answer) {
      if (error) {
        done->set_exception(error);
      } else {
        done->set_value(answer);
      }
    });
  });
  if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "reply never completed";
    return nullptr;
  }
  return future.get();
}

// Captures console lines for the life of the object.
class LogCapture {
 public:
  LogCapture() {
    old_ = Log::setSink([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogCapture() { Log::setSink(std::move(old_)); }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
  Log::Sink old_;
};

// Serves a domain slot with the given object until the end of the scope.
class ScopedDomain {
 public:
  ScopedDomain(std::string name, std::shared_ptr<Domain> domain) : name_(std::move(name)) {
    onEngine([&] { DomainRegistry::install(name_, std::move(domain)); });
  }
  ~ScopedDomain() {
    onEngine([&] { DomainRegistry::install(name_, std::shared_ptr<Domain>()); });
  }

 private:
  std::string name_;
};

}  // namespace pelmo::testing
