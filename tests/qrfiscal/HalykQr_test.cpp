// The bank QR driver against the bank simulator over loopback.
#include "payment/halyk/HalykQr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "HalykSim.h"
#include "Harness.h"
#include "Util/MyPrefs.h"
#include "payment/halyk/HalykQrMessages.h"
#include "pelmo/ApiException.h"
#include "pelmo/Pelmo.h"
#include "pelmo/testing/NestedJson.h"

namespace qrfiscal {
namespace {

using pelmo::halyk::HalykQr;
using restsim::HalykSim;
using restsim::HttpReply;

// Each test gets fresh sim_ and world_ members. SetUp and TearDown do their work inside
// Engine::run, so the world and the event channel are touched only on the engine thread. Event
// statuses are gathered into events_ for later comparison.
class HalykQrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pelmo::Engine::instance().run([this] {
      world_.terminal(std::nullopt, std::nullopt);
      usePaymentMethod(sim_);
      // Kept in subscription_ so the listener stays registered for the whole test. The listener
      // runs on the engine thread while the test thread reads events_, hence the mutex.
      subscription_ = pelmo::Pelmo::listenEvent(HalykQr::kEvent, [this](const Json& value) {
        std::lock_guard lock(eventsMutex_);
        events_.push_back(value.value("status", ""));
      });
    });
  }
  void TearDown() override {
    pelmo::Engine::instance().run([] { pelmo::Pelmo::closeEvent(HalykQr::kEvent); });
  }

  // Field 2 names the parameters in order, and fields 3 to 7 hold their values against sim. With
  // withTid=false the TID value is empty, which BadInputIsRaisedBeforeAnythingHappens shows is
  // answered "Invalid payment method parameters".
  void usePaymentMethod(const HalykSim& sim, bool withTid = true) {
    world_.basicData("PAY_MTHD", "KZB203",
                     {{1, "1"},
                      {2, "AUTH_URL|QR_URL|CLIENT_ID|CLIENT_SECRET|TID"},
                      {3, sim.authUrl()},
                      {4, sim.qrUrl()},
                      {5, HalykSim::kClientId},
                      {6, HalykSim::kClientSecret},
                      {7, withTid ? "TID-1" : ""}},
                     "PM-QR", "Halyk QR");
  }

  // A 1 ms pause between status polls keeps polling tests short. Passing hours(1) makes the pause
  // outlast any test, so only an abort can end it.
  HalykQr::Options fast(std::chrono::milliseconds pause = std::chrono::milliseconds(1)) {
    HalykQr::Options options;
    options.pollPause = pause;
    options.http = {std::chrono::milliseconds(2000), std::chrono::milliseconds(2000)};
    return options;
  }

  // total_amount is a string. The default 1500 equals price plus tax (1364 + 136). Tests vary only
  // the amount.
  static Json payment(std::string amount = "1500") {
    return Json{{"appr_type", "PM-QR"}, {"tran_type", "T"}, {"total_amount", amount},
                {"price", "1364"},      {"tax", "136"},     {"currency", "KZT"}};
  }

  // Blocks the test thread until the coroutine finishes on the engine thread. The request is
  // captured by value because the lambda runs later on the engine thread. The driver is captured
  // by reference, which holds because await does not return before the coroutine ends.
  Json approve(HalykQr& driver, Json request) {
    return await<Json>([&driver, request]() { return driver.approve(request); });
  }

  std::vector<std::string> events() {
    // Events are queued to the engine thread; one round trip flushes them.
    pelmo::Engine::instance().run([] {});
    // Returns a copy, so callers compare it without holding the lock.
    std::lock_guard lock(eventsMutex_);
    return events_;
  }

  pelmo::testing::CatalogWorld world_;
  HalykSim sim_;
  std::mutex eventsMutex_;
  std::vector<std::string> events_;
  // Declared last, so it is destroyed first and the subscription is released before events_ and
  // eventsMutex_ go.
  pelmo::EventSubscription subscription_;
};

// The third entry "NEW" differs from "new" only in case. Only the first and last polls are logged,
// so the driver takes it as the same status. After the paid entry no more polls follow, giving
// four status requests in all.
TEST_F(HalykQrTest, PaidRunConvertsTheStatusLogsTheFirstPollAndAdvancesTheCounter) {
  sim_.setStatusSequence({HalykSim::status("new"), HalykSim::status("new"), HalykSim::status("NEW"),
                          HalykSim::paid(1500)});
  auto& prefs = pelmo::testing::SettingsWorld::prefs();
  // The counter is read before the run. The bill must carry this value, and the prefs must hold
  // one more afterwards.
  const auto counter = pelmo::Engine::instance().run([&prefs] { return prefs.halykQrInvoiceId(); });
  HalykQr driver(prefs, fast());

  const Json reply = approve(driver, payment());

  // These fields come from paid(1500) and the sim. appro_no is the first bill number, 5001.
  // device_name joins trType and cardType. appro_date is paymentDate 10:20:30.5+06:00 moved back
  // six hours to 04:20:30.500 UTC, written as bare digits.
  EXPECT_EQ(reply["result_code"], "200");
  EXPECT_EQ(reply["result_msg"], "success");
  EXPECT_EQ(reply["appr_type"], "PM-QR");
  EXPECT_EQ(reply["appro_no"], "5001");
  EXPECT_EQ(reply["device_name"], "CARD/VISA");
  EXPECT_EQ(reply["device_code"], "4400-43**-****-1234");
  EXPECT_EQ(reply["appro_amount"], "1500.0");
  EXPECT_EQ(reply["appro_date"], "20261214042030500");  // +06:00 turned into UTC
  EXPECT_EQ(reply["approval_res"]["transactionFee"], "12.5");
  EXPECT_EQ(reply["approval_res"]["bonusAmount"], "0.0");
  EXPECT_EQ(reply["approval_res"]["rrn"], "OW-77");
  // A paid run emits no event per poll, only start, code and end.
  EXPECT_EQ(events(), (std::vector<std::string>{"start", "code", "end"}));

  // The bill carried the counter, the terminal id and the terminal's name.
  const auto code = sim_.requests("code");
  ASSERT_EQ(code.size(), 1u);
  const Json bill = Json::parse(code[0].body);
  EXPECT_EQ(bill["invoiceId"], std::to_string(counter));
  EXPECT_EQ(bill["terminal"], "TID-1");
  // The amount is sent as a JSON floating number, not as the request's string "1500".
  EXPECT_EQ(bill["amount"].dump(), "1500.0");
  EXPECT_EQ(sim_.requests("status").size(), 4u);
  // A paid bill is not rejected.
  EXPECT_TRUE(sim_.rejects().empty());

  // Each run writes two master rows: a begin row with status "00" and the requested amount, then
  // an end row with status "10" carrying the response code, approval number and final bank status
  // as resVan.
  const auto masters = masterRows(world_);
  ASSERT_EQ(masters.size(), 2u);
  EXPECT_EQ(masters[0].approvalTransactionNumber, driver.transactionId());
  EXPECT_EQ(masters[0].status, "00");
  EXPECT_EQ(masters[0].amount, "1500");
  EXPECT_EQ(masters[1].status, "10");
  EXPECT_EQ(masters[1].responseCode, "200");
  EXPECT_EQ(masters[1].approvalNumber, "5001");
  EXPECT_EQ(Json::parse(*masters[1].resVan)["status"], "paid");

  // token, bill, the first poll (its status was new to the run) and the last one.
  const auto rows = srRows(world_);
  std::vector<std::string> kinds;
  std::string all;
  for (const auto& row : rows) {
    EXPECT_EQ(row.approvalTransactionNumber, driver.transactionId());
    // Row type 0 begins with the HTTP method and type 1 with the status code, so the rows pair
    // each request with its reply.
    kinds.push_back(*row.srType + ":" + row.logData->substr(0, row.logData->find(' ')));
    all += *row.logData + "\n";
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"0:POST", "1:200", "0:POST", "1:200", "0:GET", "1:200", "0:GET",
                                             "1:200"}));
  // No logged text may contain the client secret, an issued token, or even the header name
  // "Authorization". The secret's form field must appear masked with asterisks instead.
  for (const std::string& secret : {std::string(HalykSim::kClientSecret), sim_.accessTokens()[0],
                                    sim_.refreshTokens()[0], std::string("Authorization")})
    EXPECT_EQ(all.find(secret), std::string::npos) << secret;
  EXPECT_NE(all.find("client_secret=********"), std::string::npos);

  // One higher, and kept by the box across a restart.
  EXPECT_EQ(pelmo::Engine::instance().run([&prefs] { return prefs.halykQrInvoiceId(); }), counter + 1);
  // A new MyPrefs opened on the same per-process path reads the counter from storage rather than
  // from the live instance.
  const auto restarted = pelmo::Engine::instance().run([] {
    pelmo::MyPrefs fresh;
    fresh.init(std::filesystem::temp_directory_path() / ("pelmo-prefs-" + std::to_string(::getpid())));
    return fresh.halykQrInvoiceId();
  });
  EXPECT_EQ(restarted, counter + 1);
}

// One failure case: a script applied to a fresh sim, the expected result_code and result_msg, and
// how many reject calls the run must send.
struct Outcome {
  const char* name;
  std::function<void(HalykSim&)> script;
  std::string code;
  std::string message;
  std::size_t rejects;
};

// pollLimit 3 makes "never paid" and failing status requests give up after three polls with 408
// timeout_cancel. A bill the run opened but did not see settled is rejected once. Failures before
// a bill number exists, and bills the bank already rejected, send no reject. A "paid" status with
// a string amount does not read, so the run keeps polling to the limit.
TEST_F(HalykQrTest, FailedRunsAnswerTheirCodeRejectTheOpenBillAndStillAdvanceTheCounter) {
  const Outcome outcomes[] = {
      {"rejected without text", [](HalykSim& s) { s.setStatusSequence({HalykSim::status("rejected")}); }, "500",
       "fail", 0},
      {"rejected with text",
       [](HalykSim& s) { s.setStatusSequence({Json{{"status", "rejected"}, {"errDescription", "No funds"}}}); },
       "500", "No funds", 0},
      {"never paid", [](HalykSim& s) { s.setStatusSequence({HalykSim::status("new")}); }, "408",
       "timeout_cancel", 1},
      {"status requests fail",
       [](HalykSim& s) { s.script("status", HttpReply::json("{}", 503, "Busy"), restsim::ScriptedRoutes::kForever); },
       "408", "timeout_cancel", 1},
      {"bill already paid",
       [](HalykSim& s) { s.script("code", HttpReply::json(R"({"billNumber": 77, "status": "paid"})")); }, "500",
       "Invalid status (paid)", 1},
      {"bill without number", [](HalykSim& s) { s.script("code", HttpReply::json(R"({"status": "new"})")); }, "500",
       "Empty bill number", 0},
      {"bill reply not JSON", [](HalykSim& s) { s.script("code", HttpReply::json("<html>")); }, "500", "", 0},
      {"status wrongly typed",
       [](HalykSim& s) { s.setStatusSequence({Json{{"status", "paid"}, {"amount", "1500"}}}); }, "408",
       "timeout_cancel", 1},
      {"QR service refuses",
       [](HalykSim& s) {
         // A refusal reports its HTTP status as result_code and the first "messages" entry as
         // result_msg.
         s.script("code", HttpReply::json(R"({"messages": ["token expired", "second"]})", 401, "Unauthorized"));
       },
       "401", "token expired", 0},
      {"refusal without messages",
       [](HalykSim& s) { s.script("token", HttpReply::json(R"({"error": 1})", 403, "Forbidden")); }, "403", "", 0},
      {"connection closed", [](HalykSim& s) { s.script("token", HttpReply::closed()); }, "500", "",
       0},
  };
  auto& prefs = pelmo::testing::SettingsWorld::prefs();
  for (const auto& outcome : outcomes) {
    SCOPED_TRACE(outcome.name);
    // Each outcome gets its own sim, so scripts, bill numbers and reject counts do not carry over.
    // The payment method is re-seeded to point at it.
    HalykSim sim;
    pelmo::Engine::instance().run([&] { usePaymentMethod(sim); });
    outcome.script(sim);
    auto options = fast();
    options.pollLimit = 3;
    HalykQr driver(prefs, options);
    const auto before = pelmo::Engine::instance().run([&prefs] { return prefs.halykQrInvoiceId(); });

    const Json reply = approve(driver, payment());

    EXPECT_EQ(reply["result_code"], outcome.code);
    // The not-JSON message holds more than a fixed text, so only a part of it is checked.
    if (std::string(outcome.name) == "bill reply not JSON")
      EXPECT_NE(reply["result_msg"].get<std::string>().find("not JSON"), std::string::npos);
    else
      EXPECT_EQ(reply["result_msg"], outcome.message);
    EXPECT_EQ(sim.rejects().size(), outcome.rejects);
    EXPECT_FALSE(driver.isRunning());
    // The counter moves by one even on failure. Every run that gets past input checks uses an
    // invoice id.
    EXPECT_EQ(pelmo::Engine::instance().run([&prefs] { return prefs.halykQrInvoiceId(); }), before + 1);
    const auto masters = masterRows(world_);
    // world_ keeps the rows of earlier outcomes, so only a lower bound holds and back() is this
    // run's end row.
    ASSERT_GE(masters.size(), 2u);
    EXPECT_EQ(masters.back().responseCode, outcome.code);
    // A final status is kept as the VAN data; a failure keeps none.
    if (std::string(outcome.name).starts_with("rejected"))
      EXPECT_EQ(Json::parse(*masters.back().resVan)["status"], "rejected");
    else
      EXPECT_EQ(masters.back().resVan, "{}");
  }
}

// Replies nested far deeper than the engine thread's stack allows a walk to go (to the
// token request, to the bill request, and as a refusal's body) fail their run as a reply
// that is not JSON does, and the engine goes on.
TEST_F(HalykQrTest, RepliesNestedBeyondAnyStackFailTheirRunAndTheEngineGoesOn) {
  const std::string deep = pelmo::testing::nestedJsonText(300000);
  struct Nested {
    const char* route;
    int status;
    std::string code, message;
  } cases[] = {
      {"token", 200, "500", "not JSON"},
      {"code", 200, "500", "not JSON"},
      {"code", 401, "401", ""},
  };
  auto& prefs = pelmo::testing::SettingsWorld::prefs();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.route) + " " + std::to_string(c.status));
    HalykSim sim;
    pelmo::Engine::instance().run([&] { usePaymentMethod(sim); });
    // Success replies are labelled "OK" and refusals "Unauthorized".
    sim.script(c.route, HttpReply::json(deep, c.status, c.status == 200 ? "OK" : "Unauthorized"));
    auto options = fast();
    options.pollLimit = 3;
    HalykQr driver(prefs, options);

    const Json reply = approve(driver, payment());

    EXPECT_EQ(reply["result_code"], c.code);
    const std::string message = reply["result_msg"].get<std::string>();
    if (c.message.empty())
      EXPECT_EQ(message, "");
    else
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_FALSE(driver.isRunning());
    // The engine still answers a trivial job, so the deep reply did not take its thread down.
    EXPECT_EQ(pelmo::Engine::instance().run([] { return 7; }), 7);
  }
}

// The run sits in its one-hour pause after the first status reply. A second approve is answered
// 500 while the first keeps its id. The abort then ends the first run with 400 user_canceled and
// one reject for bill 5001, without another status request.
TEST_F(HalykQrTest, AbortDuringThePauseEndsAtTheNextPollAndAnotherRunIsRefusedMeanwhile) {
  sim_.setStatusSequence({HalykSim::status("new")});
  auto& prefs = pelmo::testing::SettingsWorld::prefs();
  HalykQr driver(prefs, fast(std::chrono::hours(1)));  // the pause is a timer that abort cuts

  // spawn rather than await, so the test thread stays free while the run waits.
  auto running = spawn<Json>([&driver]() { return driver.approve(payment()); });
  waitUntil([this] { return !sim_.requests("status").empty(); });
  const std::string activeId = pelmo::Engine::instance().run([&driver] { return driver.transactionId(); });

  // A second run is refused at once and leaves the active one alone.
  const Json refused = approve(driver, payment("700"));
  EXPECT_EQ(refused["result_code"], "500");
  EXPECT_EQ(refused["result_msg"], "Cancel existing payment");
  EXPECT_TRUE(pelmo::Engine::instance().run([&driver] { return driver.isRunning(); }));
  EXPECT_EQ(pelmo::Engine::instance().run([&driver] { return driver.transactionId(); }), activeId);
  EXPECT_TRUE(sim_.rejects().empty());

  const Json aborted = pelmo::Engine::instance().run([&driver] { return driver.abortHalykQr(); });
  EXPECT_EQ(aborted["common"]["resCode"], 200);
  EXPECT_EQ(aborted["common"]["resMessage"], "Try to abort");
  const Json reply = running.get();
  EXPECT_EQ(reply["result_code"], "400");
  EXPECT_EQ(reply["result_msg"], "user_canceled");
  EXPECT_EQ(sim_.rejects(), (std::vector<long>{5001}));
  EXPECT_EQ(sim_.requests("status").size(), 1u);
  EXPECT_EQ(events(), (std::vector<std::string>{"start", "code", "abort", "end"}));

  // The refused run wrote its own begin and end rows under its own id.
  const auto masters = masterRows(world_);
  // Four rows: a begin and an end for each of the two runs, grouped here by transaction number.
  ASSERT_EQ(masters.size(), 4u);
  std::map<std::string, int> perRun;
  for (const auto& row : masters) ++perRun[*row.approvalTransactionNumber];
  EXPECT_EQ(perRun.size(), 2u);
  EXPECT_EQ(perRun[activeId], 2);
}

TEST_F(HalykQrTest, AbortWhileAStatusRequestIsUnderWayEndsWhenItsReplyComes) {
  // The abort finds no pause to cut; the run must not start one after the late reply.
  HttpReply late = HttpReply::json(HalykSim::status("new").dump(), 200, "OK");
  // The 300 ms delay keeps the first status request in flight when the abort arrives.
  late.delay = std::chrono::milliseconds(300);
  sim_.script("status", late);
  auto& prefs = pelmo::testing::SettingsWorld::prefs();
  HalykQr driver(prefs, fast(std::chrono::hours(1)));

  auto running = spawn<Json>([&driver]() { return driver.approve(payment()); });
  waitUntil([this] { return !sim_.requests("status").empty(); });
  pelmo::Engine::instance().run([&driver] { return driver.abortHalykQr(); });
  // The wait is bounded, so a run that started its hour-long pause after the abort fails here
  // instead of hanging the suite.
  ASSERT_EQ(running.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "the run waits out a pause after the abort";
  const Json reply = running.get();
  EXPECT_EQ(reply["result_code"], "400");
  EXPECT_EQ(reply["result_msg"], "user_canceled");
  EXPECT_EQ(sim_.requests("status").size(), 1u);
}

TEST_F(HalykQrTest, AnAbortedRunStaysTheOnlyRunUntilItsTokenRequestIsBack) {
  // The token reply comes late; the abort is given while the first run waits for it.
  HttpReply slow = HttpReply::json(
      R"({"access_token":"acc-slow","refresh_token":"ref-slow","token_type":"Bearer",)"
      R"("expires_in":3600,"inactive_period":600})");
  // The token reply is held back 10 s. The second http value is raised to 60 s here, above that
  // delay.
  slow.delay = std::chrono::seconds(10);
  sim_.script("token", slow);
  sim_.setStatusSequence({HalykSim::paid(700)});
  auto& prefs = pelmo::testing::SettingsWorld::prefs();
  HalykQr::Options options = fast();
  options.http = {std::chrono::milliseconds(2000), std::chrono::seconds(60)};
  HalykQr driver(prefs, options);
  const auto before = pelmo::Engine::instance().run([&prefs] { return prefs.halykQrInvoiceId(); });

  auto first = spawn<Json>([&driver]() { return driver.approve(payment()); });
  waitUntil([this] { return !sim_.requests("token").empty(); });
  const std::string firstId = pelmo::Engine::instance().run([&driver] { return driver.transactionId(); });
  pelmo::Engine::instance().run([&driver] { return driver.abortHalykQr(); });

  // The aborted run has not ended: a second approve is refused and changes nothing.
  const Json refused = approve(driver, payment("700"));
  EXPECT_EQ(refused["result_code"], "500");
  EXPECT_EQ(refused["result_msg"], "Cancel existing payment");
  // If the first run had already finished, the refusal above would not show that an aborted run
  // still blocks others.
  EXPECT_NE(first.wait_for(std::chrono::seconds(0)), std::future_status::ready)
      << "the token reply came before the second approve; the test proves nothing";
  EXPECT_TRUE(pelmo::Engine::instance().run([&driver] { return driver.isRunning(); }));
  EXPECT_EQ(pelmo::Engine::instance().run([&driver] { return driver.transactionId(); }), firstId);
  // The aborted run had already taken its invoice id before the token reply came back.
  EXPECT_EQ(pelmo::Engine::instance().run([&prefs] { return prefs.halykQrInvoiceId(); }), before + 1);
  EXPECT_EQ(sim_.requests("token").size(), 1u);

  const Json reply = first.get();
  EXPECT_EQ(reply["result_code"], "400");
  EXPECT_EQ(reply["result_msg"], "user_canceled");
  // After the late token reply the aborted run goes no further, so no "code" request and no "code"
  // event.
  EXPECT_TRUE(sim_.requests("code").empty()) << "the aborted run asked for no bill";
  EXPECT_FALSE(pelmo::Engine::instance().run([&driver] { return driver.isRunning(); }));
  EXPECT_EQ(events(), (std::vector<std::string>{"start", "abort", "end"}));

  // Once it has ended, the next run is served.
  const Json next = approve(driver, payment("700"));
  EXPECT_EQ(next["result_code"], "200") << next.dump();
  EXPECT_EQ(pelmo::Engine::instance().run([&prefs] { return prefs.halykQrInvoiceId(); }), before + 2);
}

// A cancel with tran_type "C" sends appro_no as the refund's billId. It emits "progress" where a
// payment emits "code", and it leaves the invoice counter untouched.
TEST_F(HalykQrTest, RefundSendsNoCodeEventAndKeepsTheCounter) {
  sim_.setStatusSequence({HalykSim::status("new"), HalykSim::paid(500)});
  auto& prefs = pelmo::testing::SettingsWorld::prefs();
  HalykQr driver(prefs, fast());
  const auto before = pelmo::Engine::instance().run([&prefs] { return prefs.halykQrInvoiceId(); });
  Json request = payment("500");
  request["tran_type"] = "C";
  request["appro_no"] = "4999";

  const Json reply = await<Json>([&driver, request]() { return driver.cancel(request); });

  EXPECT_EQ(reply["result_code"], "200");
  EXPECT_EQ(events(), (std::vector<std::string>{"start", "progress", "end"}));
  const auto refund = sim_.requests("refund");
  ASSERT_EQ(refund.size(), 1u);
  EXPECT_EQ(Json::parse(refund[0].body)["billId"], "4999");
  EXPECT_EQ(pelmo::Engine::instance().run([&prefs] { return prefs.halykQrInvoiceId(); }), before);
}

// Bad amounts ("0", empty, "abc", "-5", missing) are thrown as ApiException 400 rather than
// answered. So is a cancel without appro_no. None of them emits events, sends requests, writes
// rows or moves the counter. An empty TID is different: it is answered, after a begin row.
TEST_F(HalykQrTest, BadInputIsRaisedBeforeAnythingHappens) {
  auto& prefs = pelmo::testing::SettingsWorld::prefs();
  HalykQr driver(prefs, fast());
  const auto before = pelmo::Engine::instance().run([&prefs] { return prefs.halykQrInvoiceId(); });
  Json missing = payment();
  missing.erase("total_amount");
  for (const Json& request : {payment("0"), payment(""), payment("abc"), payment("-5"), missing}) {
    try {
      approve(driver, request);
      ADD_FAILURE() << request.dump();
    } catch (const pelmo::ApiException& error) {
      EXPECT_EQ(error.resCode(), 400);
      EXPECT_EQ(error.message(), "Invalid amount");
    }
  }
  Json noApproval = payment();
  noApproval["tran_type"] = "C";
  try {
    await<Json>([&driver, noApproval]() { return driver.cancel(noApproval); });
    ADD_FAILURE();
  } catch (const pelmo::ApiException& error) {
    EXPECT_EQ(error.message(), "Invalid approval number");
  }
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(sim_.requests().empty());
  EXPECT_TRUE(masterRows(world_).empty());
  EXPECT_EQ(pelmo::Engine::instance().run([&prefs] { return prefs.halykQrInvoiceId(); }), before);

  // A payment method without TID: answered, after the begin row, and the counter moves.
  pelmo::Engine::instance().run([this] { usePaymentMethod(sim_, false); });
  const Json reply = approve(driver, payment());
  EXPECT_EQ(reply["result_code"], "400");
  EXPECT_EQ(reply["result_msg"], "Invalid payment method parameters");
  EXPECT_TRUE(sim_.requests().empty());
  EXPECT_EQ(masterRows(world_).size(), 2u);
  EXPECT_EQ(pelmo::Engine::instance().run([&prefs] { return prefs.halykQrInvoiceId(); }), before + 1);
}

TEST_F(HalykQrTest, TimeOutsAndAnUntrustedCertificateFailTheRun) {
  auto& prefs = pelmo::testing::SettingsWorld::prefs();
  {
    // The silent token route never answers, and the 200 ms timeouts turn that into 504.
    sim_.script("token", HttpReply::silent());
    auto options = fast();
    options.http = {std::chrono::milliseconds(200), std::chrono::milliseconds(200)};
    HalykQr driver(prefs, options);
    const Json reply = approve(driver, payment());
    EXPECT_EQ(reply["result_code"], "504");
    EXPECT_FALSE(reply["result_msg"].get<std::string>().empty());
  }
  {
    // This sim serves over TLS; its certificate makes the run fail with 500.
    HalykSim tls(true);
    pelmo::Engine::instance().run([&] { usePaymentMethod(tls); });
    HalykQr driver(prefs, fast());
    const Json reply = approve(driver, payment());
    EXPECT_EQ(reply["result_code"], "500");
    EXPECT_TRUE(tls.accessTokens().empty());  // the handshake was refused, no request got through
  }
}

// Fractions are padded to at least three digits, and trailing zeros past three are dropped, so
// ".5" becomes ".500" and ".123000" becomes ".123". An offset is applied and turned into Z: +06:00
// moves 01:00 back into the previous day, and -0130 without a colon adds 1:30.
TEST(HalykQrMessages, DatesAndTypesReadAsTheBankSendsThem) {
  const std::pair<const char*, const char*> dates[] = {
      {"2026-12-14T10:20:30", "2026-12-14T10:20:30.000"},
      {"2026-12-14T10:20:30.5Z", "2026-12-14T10:20:30.500Z"},
      {"2026-12-14T01:00:00.123456+06:00", "2026-12-13T19:00:00.123456Z"},
      {"2026-12-14T10:20:30.123000-0130", "2026-12-14T11:50:30.123Z"},
  };
  for (const auto& [in, out] : dates) EXPECT_EQ(pelmo::halyk::normaliseIsoDateTime(in), out) << in;
  EXPECT_THROW(pelmo::halyk::normaliseIsoDateTime("14.12.2026"), std::runtime_error);
  // An integer fee comes out as a float, and fields the input lacks come out as null. The map
  // begins with billId.
  const Json status = pelmo::halyk::readStatus(Json{{"status", "paid"}, {"fee", 1}, {"extra", 5}});
  EXPECT_EQ(status.size(), 26u);
  EXPECT_EQ(status.begin().key(), "billId");
  EXPECT_TRUE(status["fee"].is_number_float());
  EXPECT_TRUE(status["cardMask"].is_null());
  // secure3D as a string rather than a bool, or billNumber as a string rather than a number,
  // throws std::runtime_error.
  EXPECT_THROW(pelmo::halyk::readStatus(Json{{"secure3D", "yes"}}), std::runtime_error);
  EXPECT_THROW(pelmo::halyk::readQrCode(Json{{"billNumber", "12"}}), std::runtime_error);
}

}  // namespace
}  // namespace qrfiscal
