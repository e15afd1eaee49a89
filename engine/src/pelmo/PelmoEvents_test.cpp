/*
 * Tests Pelmo's event streams and its platform path. The event tests cover deferred, ordered
 * delivery by name, replacement and closing of listeners, cancellation and throwing callbacks. The
 * platform tests cover the test-run short-circuit, masked call logs, error propagation from the
 * implementation, and routing of platform events with a single subscription. Each step runs on the
 * engine thread through onEngine. drainEngine then lets posted deliveries run before the checks
 * read what was received.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"
#include "pelmo/PelmoPayApiPlatform.h"
#include "pelmo/Utils.h"

namespace pelmo {
namespace {

using testing::answerOf;
using testing::drainEngine;
using testing::LogCapture;
using testing::onEngine;

// Values received by a callback; touched on the engine thread only, read after a drain.
struct Received {
  // The callback captures this, so the Received must outlive every delivery; each test drains
  // before it leaves scope.
  Pelmo::EventCallback callback() {
    return [this](const Json& value) { values.push_back(value); };
  }
  std::vector<Json> values;
};

TEST(Events, ValuesArriveLaterInOrderAndOnlyWhileListened) {
  Received first, second;
  EventSubscription firstSubscription;
  // 99 cannot come from an empty vector, so a lambda that never ran fails the check below.
  std::size_t duringSend = 99;
  onEngine([&] {
    // No stream exists under "NOTICE" yet, so this value is dropped and never reaches the first
    // callback.
    Pelmo::sendEvent("NOTICE", "before anybody listens");
    firstSubscription = Pelmo::listenEvent("NOTICE", first.callback());
    for (int i = 1; i <= 3; ++i) Pelmo::sendEvent("NOTICE", i);
    // "PAY" has no listener and is dropped; values are matched to streams by name only.
    Pelmo::sendEvent("PAY", "another stream");
    duringSend = first.values.size();
  });
  drainEngine();
  EXPECT_EQ(duringSend, 0u);  // never inside sendEvent
  EXPECT_EQ(first.values, (std::vector<Json>{1, 2, 3}));
  EXPECT_TRUE(firstSubscription.isActive());

  onEngine([&] {
    // The posted delivery holds the first stream, so 4 still reaches the first callback even
    // though a new listener replaces it before the loop runs.
    Pelmo::sendEvent("NOTICE", 4);  // queued before the new listener: still the first's
    Pelmo::listenEvent("NOTICE", second.callback());
    Pelmo::sendEvent("NOTICE", 5);
  });
  drainEngine();
  EXPECT_EQ(first.values, (std::vector<Json>{1, 2, 3, 4}));
  EXPECT_EQ(second.values, (std::vector<Json>{5}));
  // Replacement cleared the first stream's open flag.
  EXPECT_FALSE(firstSubscription.isActive());

  onEngine([&] {
    // After the close, 6 is dropped at sendEvent because no stream remains; the second close finds
    // nothing and returns.
    Pelmo::closeEvent("NOTICE");
    Pelmo::sendEvent("NOTICE", 6);
    Pelmo::closeEvent("NOTICE");  // closing twice is harmless
  });
  drainEngine();
  EXPECT_EQ(second.values, (std::vector<Json>{5}));
}

TEST(Events, CancelStopsDeliveryAtOnceAndAThrowingCallbackBreaksNothing) {
  Received received;
  onEngine([&] {
    // Cancellation is checked at delivery, so 1, already queued, is dropped along with 2.
    EventSubscription subscription = Pelmo::listenEvent("STATE_CHANGE", received.callback());
    Pelmo::sendEvent("STATE_CHANGE", 1);
    subscription.cancel();
    Pelmo::sendEvent("STATE_CHANGE", 2);
  });
  drainEngine();
  EXPECT_TRUE(received.values.empty());

  // The capture starts here, so the only expected line is the callback failure.
  LogCapture log;
  onEngine([&] {
    // The first value throws; the delivery logs it and carries on, so 2 still arrives.
    Pelmo::listenEvent("SYNC", [&](const Json& value) {
      if (value == 1) throw std::runtime_error("subscriber failed");
      received.values.push_back(value);
    });
    Pelmo::sendEvent("SYNC", 1);
    Pelmo::sendEvent("SYNC", 2);
  });
  drainEngine();
  EXPECT_EQ(received.values, (std::vector<Json>{2}));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"E:[Pelmo]event callback failed: "
                                                   "subscriber failed"}));
  // Channels are process-wide, so the stream is closed to leave nothing listening for other tests.
  onEngine([] { Pelmo::closeEvent("SYNC"); });
}

// A platform implementation that answers after a worker step and can raise events.
class FakePlatform : public PelmoPayApiPlatform {
 public:
  // offload makes the answer complete only after a worker step, so the reply is pending.
  // "device.openDrawer" throws; any other method echoes its params as content under code 200.
  asio::awaitable<Json> invokeMethod(std::string name, Json params) override {
    co_await offload([] {});
    if (name == "device.openDrawer") throw std::runtime_error("no drawer");
    co_return Utils::bizResponse(200, "done", std::move(params));
  }
  // Counts subscriptions so the test can prove that initPlatformEvents subscribes once, and keeps
  // the callback so the test can raise events.
  void listenEvents(EventCallback onEvent) override {
    ++subscriptions;
    raise = std::move(onEvent);
  }
  int subscriptions = 0;
  EventCallback raise;
};

// Installs the fake as the process-wide platform on the engine thread; the destructor restores
// only the test-run default.
struct PlatformTest : ::testing::Test {
  PlatformTest() {
    onEngine([this] { PelmoPayApiPlatform::setInstance(platform); });
  }
  ~PlatformTest() override { Pelmo::overrideTestRun(std::nullopt); }
  std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
};

TEST_F(PlatformTest, ATestRunMakesNoPlatformCall) {
  EXPECT_TRUE(Pelmo::isTestRun());  // the test harness sets the variable
  LogCapture log;
  Reply reply = onEngine([] { return Pelmo::platformInvoke("device.print", Json{{"a", 1}}); });
  ASSERT_TRUE(reply.isImmediate());
  EXPECT_TRUE(reply.value().is_null());
  // The test-run return comes before _log, so not even a call-log line is written.
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(PlatformTest, APlatformCallIsLoggedAndAnsweredLater) {
  Pelmo::overrideTestRun(false);
  LogCapture log;
  // The "pin" value is masked in both expected log lines below.
  Json params = {{"printerName", "receipt"}, {"pin", "0000"}};
  Json answer = answerOf([&] { return Pelmo::platformInvoke("device.print", params); });
  EXPECT_EQ(Pelmo::result(answer), params);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{
                "D:[platform:device.print] >> {printerName: receipt, pin: ********}",
                "D:[platform:device.print] << {common: {resCode: 200, resMessage: done}, "
                "content: {printerName: receipt, pin: ********}}"}));

  // The implementation's error reaches whoever waits for the answer.
  EXPECT_THROW(answerOf([] { return Pelmo::platformInvoke("device.openDrawer"); }),
               std::runtime_error);
  // A null implementation is refused, and the fake stays installed.
  EXPECT_THROW(PelmoPayApiPlatform::setInstance(nullptr), std::invalid_argument);
}

TEST_F(PlatformTest, PlatformEventsAreRoutedAndSubscribedOnce) {
  std::vector<std::string> printJobs;
  Received forwarded;
  onEngine([&] {
    Pelmo::setPrintJobHandler([&](std::int64_t code, const Json& content) {
      printJobs.push_back(std::to_string(code) + " " + content.dump());
    });
    Pelmo::listenEvent("PLATFORM", forwarded.callback());
    Pelmo::initPlatformEvents();
    // The second call returns at once because the process-wide flag is already set.
    Pelmo::initPlatformEvents();  // the device start-up calls it on every run
  });
  ASSERT_EQ(platform->subscriptions, 1);

  const Json started = Utils::bizResponse(3000, "start", Json{{"remain", 2}, {"total", 2}});
  const Json other = Utils::bizResponse(200, "card inserted");
  onEngine([&] {
    platform->raise(started);
    // The JSON text form is decoded like a map; its null content reaches the handler as {}.
    platform->raise(Utils::bizResponse(3001, "end", nullptr).dump());  // JSON text
    platform->raise(other);
    // Not a response map, so it is forwarded as the same string.
    platform->raise("not a response map");
  });
  drainEngine();
  EXPECT_EQ(printJobs, (std::vector<std::string>{R"(3000 {"remain":2,"total":2})", "3001 {}"}));
  EXPECT_EQ(forwarded.values, (std::vector<Json>{other, "not a response map"}));
  onEngine([] {
    Pelmo::closeEvent("PLATFORM");
    // Resets the process-wide stream and handler for later tests.
    Pelmo::setPrintJobHandler(nullptr);
  });
}

}  // namespace
}  // namespace pelmo
