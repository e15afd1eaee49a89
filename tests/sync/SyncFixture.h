// Shared set-up of the sync tests: a back-office simulator on loopback, the process-wide
// server client pointed at it and logged in, hand-driven clocks for the stream's ping
// and reconnect pause, a fresh POS database, the sync domain and a recording tender
// domain, captured log lines and engine events, and a bounded wait for asynchronous
// effects of loopback calls.
#pragma once

#include <gtest/gtest.h>

#include <api/v1/sync_messages.pb.h>
#include <zlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BackOfficeSim.h"
#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Engine.h"
#include "grpc/GRpcClient.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"
#include "pelmo/Utils.h"
#include "sync/Sync.h"

namespace pelmo::testing {

// Bytes as one zlib stream.
inline std::string zlibOf(const std::string& bytes) {
  // compressBound gives the worst-case output size for this input, and compress2 writes the real
  // compressed length back into size, which then trims the buffer; level 6 is the zlib compression
  // level.
  uLongf size = compressBound(bytes.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 6);
  out.resize(size);
  return out;
}

// Runs the coroutine on the engine's executor and blocks the calling thread on the future until it
// ends; an exception thrown inside the coroutine is rethrown here by get().
template <class T>
T await(asio::awaitable<T> work) {
  return asio::co_spawn(Engine::instance().executor(), std::move(work), asio::use_future).get();
}

// Polls (briefly) until the condition holds; false when it never does.
inline bool eventually(const std::function<bool()>& condition) {
  // The deadline is 30 seconds, polled every 2 ms; a condition that holds at once returns after a
  // single check.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // One last check after the deadline, so a condition that turned true during the final sleep
  // still counts.
  return condition();
}

// How many captured lines contain the text.
inline int countIn(LogCapture& log, std::string_view text) {
  // Counts lines, not occurrences: a line holding the text twice adds one.
  int n = 0;
  for (const auto& line : log.lines())
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

// A clock whose sleeps last until the test releases them. Engine thread only.
class ManualClock final : public ReconnectClock {
 public:
  // Starts at a default-built TimePoint and moves only when a released sleep ends or advance is
  // called, never by itself.
  TimePoint now() const override { return now_; }
  // Records the requested duration, then parks on a timer set to time_point::max so it never fires
  // by itself; only release cancelling it ends the wait, redirect_error swallows that cancel so
  // the sleep returns normally, and only then does now move by the full duration.
  asio::awaitable<void> sleep(std::chrono::seconds duration) override {
    sleeps.push_back(duration);
    auto timer = std::make_shared<asio::steady_timer>(co_await asio::this_coro::executor,
                                                      asio::steady_timer::time_point::max());
    pending_.push_back(timer);
    asio::error_code released;
    co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, released));
    now_ += duration;
  }
  // Cancels every parked timer and returns how many there were; the sleepers resume later on the
  // executor, not inside this call, so pending reads 0 until a loop sleeps again.
  int release() {
    const int count = static_cast<int>(pending_.size());
    for (auto& timer : pending_) timer->cancel();
    pending_.clear();
    return count;
  }
  // Tests poll this to know that a loop has reached its next sleep before they release it.
  int pending() const { return static_cast<int>(pending_.size()); }
  void advance(std::chrono::seconds by) { now_ += by; }

  // Every requested duration in call order; never cleared, so a test can check the exact sequence.
  std::vector<std::chrono::seconds> sleeps;

 private:
  TimePoint now_{};
  std::vector<std::shared_ptr<asio::steady_timer>> pending_;
};

// The tender domain as far as the server messages need it: records each command.
class RecordingTender final : public Domain {
 public:
  // Records first, then answers every command with business code 500 and the same message.
  Answer invoke(const std::string& method, const Json& params) override {
    calls.push_back({method, params});
    return Utils::bizResponse(500, "Already canceled");
  }
  std::vector<std::pair<std::string, Json>> calls;
};

// Subscriptions are made and cancelled on the engine thread, while seen is read from the test
// thread, hence the mutex around seen_.
class Events {
 public:
  explicit Events(std::vector<std::string> names) {
    onEngine([&] {
      for (const auto& name : names)
        subscriptions_.push_back(Pelmo::listenEvent(name, [this, name](const Json& value) {
          std::lock_guard lock(mutex_);
          seen_.emplace_back(name, value);
        }));
    });
  }
  ~Events() {
    onEngine([&] {
      for (auto& s : subscriptions_) s.cancel();
    });
  }
  // Returns a copy taken under the lock, so the caller can iterate while new events keep arriving.
  std::vector<std::pair<std::string, Json>> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, Json>> seen_;
  std::vector<EventSubscription> subscriptions_;
};

class SyncTest : public ::testing::Test {
 protected:
  // The client is process-wide, so each test first stops any listen stream and clears the token,
  // then points it at this test's simulator and hand-driven clocks.
  SyncTest()
      : reconnect_(std::make_shared<ManualClock>()), ping_(std::make_shared<ManualClock>()) {
    onEngine([&] {
      GRpcClient& c = client();
      c.stopListening();
      c.setToken(std::nullopt);
      c.setUrl(sim_.grpcUrl());
      c.setAuthUrl(sim_.authUrl());
      c.setReconnectClock(reconnect_);
      c.setPingClock(ping_);
      c.setMaxSnapshotBytes(S3Client::kInflatedCap);
      // Counts each call in relogins_ and logs in again with the simulator's credentials; the
      // callback's result is that login's result.
      c.setReloginCallback([this]() -> asio::awaitable<bool> {
        ++relogins_;
        const backoffice::Credentials credentials;
        const bool ok = co_await client().login(credentials.domain, credentials.id,
                                                credentials.password, credentials.userType);
        co_return ok;
      });
    });
  }
  // Removes the callback that captures this and puts steady clocks back, because the process-wide
  // client outlives the fixture and its manual clocks.
  ~SyncTest() override {
    onEngine([&] {
      client().stopListening();
      client().setReloginCallback(nullptr);
      client().setToken(std::nullopt);
      client().setReconnectClock(ReconnectClock::steady());
      client().setPingClock(ReconnectClock::steady());
    });
  }

  static GRpcClient& client() { return gRpcClient(); }

  bool login() {
    const backoffice::Credentials c;
    return await(client().login(c.domain, c.id, c.password, c.userType));
  }

  // Runs the command through the facade and returns its answer map.
  Json invoke(const std::string& command, Json params = Json::object()) {
    return answerOf([&] { return Pelmo::invoke(command, params); });
  }

  template <class Message>
  std::vector<Message> sent(const std::string& method) const {
    std::vector<Message> out;
    for (const auto& r : sim_.received(method))
      if (r.accepted) out.push_back(r.as<Message>());
    return out;
  }

  static constexpr const char* kListen = "/api.v1.NotificationService/ListenMessage";
  static constexpr const char* kState = "/api.v1.NotificationService/UpdateMessageState";
  static constexpr const char* kToken = "/api.v1.NotificationService/UpdateFirebaseToken";
  static constexpr const char* kSend = "/api.v1.NotificationService/SendMessage";
  static constexpr const char* kAllTables = "/api.v1.BusinessService/AllTables";
  static constexpr const char* kItemTables = "/api.v1.BusinessService/ItemTables";

  // Members are built before the constructor body, so the simulator's URLs exist when the client
  // is pointed at them; in reverse order of destruction, the two domains go before the simulator
  // and the database.
  SettingsWorld world_;
  backoffice::BackOfficeSim sim_;
  std::shared_ptr<ManualClock> reconnect_;
  std::shared_ptr<ManualClock> ping_;
  int relogins_ = 0;
  std::shared_ptr<RecordingTender> tender_ = std::make_shared<RecordingTender>();
  // A fresh Sync is registered under "sync" for this test only; tender_ is kept so tests can read
  // the recorded calls.
  ScopedDomain syncDomain_{"sync", std::make_shared<Sync>()};
  ScopedDomain tenderDomain_{"tender", tender_};
};

}  // namespace pelmo::testing
