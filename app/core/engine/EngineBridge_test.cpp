// The bridge on the real engine facade, with a test domain in the "store" slot.
#include "engine/EngineBridge.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "Engine.h"
#include "pelmo/DomainRegistry.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"

namespace kiosk {
namespace {

using pelmo::Json;

// Echoes its params at once ("echo") or after a worker hop ("later"); "throw" raises.
class EchoDomain : public pelmo::Domain {
 public:
  // Any method other than "echo" and "later", such as "nothing", throws.
  Answer invoke(const std::string& method, const Json& params) override {
    if (method == "echo") return Json{{"common", {{"resCode", 200}, {"resMessage", "OK"}}}, {"content", params}};
    if (method == "later") {
      // Takes the params by value, so the coroutine keeps its own copy after invoke returns.
      return [](Json p) -> asio::awaitable<Json> {
        co_await pelmo::offload([] { return 0; });
        co_return Json{{"common", {{"resCode", 200}, {"resMessage", "OK"}}}, {"content", p}};
      }(params);
    }
    throw std::runtime_error("boom");
  }
};

class EngineBridgeTest : public ::testing::Test {
 protected:
  // The domain is installed and removed on the engine thread, before and after each test.
  void SetUp() override {
    pelmo::testing::onEngine([] { pelmo::DomainRegistry::install("store", std::make_shared<EchoDomain>()); });
  }
  void TearDown() override {
    pelmo::testing::onEngine([] { pelmo::DomainRegistry::install("store", std::shared_ptr<pelmo::Domain>()); });
  }
  // Lets the engine and then the Qt loop run until the predicate holds (bounded in time,
  // so a loaded machine only makes it slower).
  template <class Predicate>
  bool settle(Predicate done) {
    // Each round runs the queued engine work first, then up to 5 ms of Qt events, so an answer can
    // cross both threads; the 10 s bound stops a hung test.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000) {
      pelmo::testing::drainEngine();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
  }

  // A no-op stop, so the tests never shut down the process's engine.
  EngineBridge bridge{[] {}};
};

TEST_F(EngineBridgeTest, AnswersArriveOnTheQtThreadNeverInsideTheCall) {
  QObject receiver;
  std::vector<Json> answers;
  std::vector<QThread*> threads;
  // Two methods the domain answers, one it throws on and one with no such domain; none reports an
  // exception, and each arrives as an answer map.
  for (const char* method : {"store.echo", "store.later", "store.nothing", "nope.x"}) {
    bridge.invoke(method, Json{{"n", method}}, &receiver, [&](std::exception_ptr error, const Json& answer) {
      EXPECT_FALSE(error);
      answers.push_back(answer);
      threads.push_back(QThread::currentThread());
    });
  }
  // Nothing arrives inside the invoke calls themselves.
  EXPECT_TRUE(answers.empty());
  ASSERT_TRUE(settle([&] { return answers.size() == 4; }));
  for (QThread* thread : threads) EXPECT_EQ(thread, QCoreApplication::instance()->thread());
  std::map<std::int64_t, int> codes;
  for (const Json& answer : answers) ++codes[pelmo::Pelmo::resCode(answer)];
  EXPECT_EQ(codes[200], 2);
  // The two failing calls may carry any of the listed error codes; only the total is fixed.
  EXPECT_EQ(codes[200] + codes[500] + codes[404] + codes[501] + codes[400], 4);
  // Every delivered answer took its command off the count.
  EXPECT_EQ(bridge.inFlight(), 0);
}

TEST_F(EngineBridgeTest, LateAnswersAndEventsForADestroyedReceiverAreDropped) {
  int answered = 0, events = 0;
  {
    QObject receiver;
    bridge.invoke("store.later", Json::object(), &receiver, [&](std::exception_ptr, const Json&) { ++answered; });
    bridge.listen("BRIDGE_TEST", &receiver, [&](const Json&) { ++events; });
    // Draining lets both the command and the listen reach the engine while the receiver still
    // lives.
    pelmo::testing::drainEngine();
  }
  pelmo::testing::onEngine([] { pelmo::Pelmo::sendEvent("BRIDGE_TEST", Json{{"v", 1}}); });
  // The count still reaches zero: the answer comes back to the bridge, which drops only the call
  // to the dead receiver.
  ASSERT_TRUE(settle([&] { return bridge.inFlight() == 0; }));
  // Flushes the queued event delivery before counting.
  QCoreApplication::processEvents();
  EXPECT_EQ(answered, 0);
  EXPECT_EQ(events, 0);
}

TEST_F(EngineBridgeTest, ANewListenReplacesTheOld) {
  QObject receiver;
  std::vector<std::string> heard;
  bridge.listen("BRIDGE_SWAP", &receiver, [&](const Json& v) { heard.push_back("old " + v.dump()); });
  bridge.listen("BRIDGE_SWAP", &receiver, [&](const Json& v) { heard.push_back("new " + v.dump()); });
  // Both registrations reach the engine before any event is sent.
  pelmo::testing::drainEngine();
  pelmo::testing::onEngine([] {
    pelmo::Pelmo::sendEvent("BRIDGE_SWAP", Json(1));
    pelmo::Pelmo::sendEvent("BRIDGE_SWAP", Json(2));
  });
  ASSERT_TRUE(settle([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard, (std::vector<std::string>{"new 1", "new 2"}));
}

TEST_F(EngineBridgeTest, QuitRefusesNewCallsWaitsForPendingOnesThenStops) {
  int stops = 0;
  EngineBridge local([&] { ++stops; });
  QObject receiver;
  int answered = 0;
  std::exception_ptr refused;
  local.invoke("store.later", Json::object(), &receiver, [&](std::exception_ptr, const Json&) { ++answered; });
  // The quit task starts at once and runs up to its wait, so refusal is already on when it
  // returns.
  auto quitting = local.quit(std::chrono::seconds(10));
  EXPECT_TRUE(local.isRefusing());
  local.invoke("store.echo", Json::object(), &receiver, [&](std::exception_ptr error, const Json&) { refused = error; });
  // Stopping needs the pending "later" answer, which settle delivers, so a stop count of one shows
  // the drain finished first.
  ASSERT_TRUE(settle([&] { return stops == 1; }));
  EXPECT_EQ(answered, 1) << "the pending call finished before the engine stopped";
  // Gives the queued refusal a chance to run.
  QCoreApplication::processEvents();
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace kiosk
