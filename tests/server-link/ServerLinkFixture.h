// Shared set-up of the server-link tests: a back-office simulator on free loopback
// ports, a client pointed at it with a hand-driven reconnect clock, captured log
// lines, and a way to run a coroutine on the engine thread and wait for it.
#pragma once

#include <gtest/gtest.h>

#include <api/v1/services.grpc.pb.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "BackOfficeSim.h"
#include "Engine.h"
#include "Util/Log.h"
#include "grpc/GRpcBaseClient.h"

namespace pelmo::testing {

template <class T>
T onEngine(asio::awaitable<T> work) {
  return asio::co_spawn(Engine::instance().executor(), std::move(work), asio::use_future).get();
}

// Time moves only when a test advances it or the client sleeps.
class HandClock final : public ReconnectClock {
 public:
  TimePoint now() const override { return now_; }
  asio::awaitable<void> sleep(std::chrono::seconds duration) override {
    sleeps.push_back(duration);
    now_ += duration;
    co_return;
  }
  void advance(std::chrono::seconds by) { now_ += by; }

  std::vector<std::chrono::seconds> sleeps;

 private:
  TimePoint now_{};
};

class LogCapture {
 public:
  LogCapture() {
    previous_ = Log::setSink([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogCapture() { Log::setSink(previous_); }

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  int count(std::string_view text) const {
    const auto all = lines();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [text](const std::string& line) {
      return line.find(text) != std::string::npos;
    }));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  Log::Sink previous_;
};

class ServerLinkTest : public ::testing::Test {
 protected:
  ServerLinkTest() : clock_(std::make_shared<HandClock>()), client_({}, clock_) {
    client_.setUrl(sim_.grpcUrl());
    client_.setAuthUrl(sim_.authUrl());
  }

  bool login(const std::string& password) {
    const backoffice::Credentials c;
    return onEngine(client_.login(c.domain, c.id, password, c.userType));
  }
  bool login() { return login(backoffice::Credentials().password); }

  // GetTerms through the call wrapper, as every server operation runs.
  api::v1::Terms getTerms(bool reconnect = false) {
    auto work = [this, reconnect]() -> asio::awaitable<api::v1::Terms> {
      api::v1::Empty request;
      *request.mutable_common() = client_.createCommon("g00.business.v1", "business.getTerms");
      std::function<asio::awaitable<api::v1::Terms>()> call = [this, request] {
        return client_.call(&api::v1::BusinessService::Stub::GetTerms, request);
      };
      api::v1::Terms terms = co_await client_.tryRequest(call, reconnect);
      co_return terms;
    };
    return onEngine(work());
  }

  static constexpr const char* kGetTerms = "/api.v1.BusinessService/GetTerms";

  backoffice::BackOfficeSim sim_;
  std::shared_ptr<HandClock> clock_;
  GRpcBaseClient client_;
};

}  // namespace pelmo::testing
