/*
 * Runs the payment bridge end to end against a simulated terminal, a recording platform and a
 * loopback HTTP server, then checks the reply, the recorded platform calls, stored rows, page
 * events and the stored transaction number. Each case sends through `send`, which calls
 * `sendTransactionIntent`. Anything that touches the bridge, the preferences or the platform's
 * recordings is wrapped in `onEngine`, so it runs on the engine thread. Table-driven tests clear
 * `world.platform->calls` before each case, so call lists and `find` see only that case. Settings
 * a test changes, such as ports, library path and trace sink, are put back before it ends.
 */
#include "payment/ExtSend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "Util/AtomicFile.h"
#include "Util/MyPrefs.h"
#include "Util/TLog.h"
#include "payment/Vestran.h"
#include "payment/testing/LoopbackHttp.h"
#include "payment/testing/PaymentWorld.h"
#include "pelmo/Domain.h"

namespace pelmo::payment {
namespace {

using testing::LoopbackHttp;
using testing::onEngine;
using testing::PaymentWorld;

// Builds an approval (type "T") whose parts add up: 909 + 91 + 0 tip + 0 tax exempt = 1000 total.
// The amounts go through `amountText`, as a caller would send them.
IntentContentRequest approval(const std::string& method = "PM-CARD") {
  IntentContentRequest content;
  content.appr_type = method;
  content.tran_type = "T";
  content.total_amount = IntentContentRequest::amountText(1000);
  content.price = IntentContentRequest::amountText(909);
  content.tax = IntentContentRequest::amountText(91);
  content.tip = IntentContentRequest::amountText(0);
  content.tax_exempt = IntentContentRequest::amountText(0);
  content.currency = "KR";
  return content;
}

// Builds a cancellation (type "C") of a 1000 payment, with the earlier transaction's references
// and a 14-character approval date. The "short date" case cuts that date to 7 characters to get
// the 400 answer.
IntentContentRequest cancellation(const std::string& method = "PM-CARD") {
  IntentContentRequest content;
  content.appr_type = method;
  content.tran_type = "C";
  content.total_amount = IntentContentRequest::amountText(1000);
  content.appro_tr_no = "OLD-TR";
  content.appro_no = "30012345";
  content.appro_date = "20261214093000";
  return content;
}

using testing::frame;

// Waits (bounded) until another thread made the condition true.
template <class F>
bool eventually(F condition) {
  // The 30 second bound makes a condition that never comes true return false, so the caller's
  // ASSERT fails instead of the test hanging. The condition is polled every millisecond.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// gtest builds the fixture anew for each test, so every test starts with its own `world`.
class ExtSendTest : public ::testing::Test {
 protected:
  ExtSend& bridge() { return ExtSend::instance(); }

  // Every send uses the order "ORDER-1". `testing::answerOf` turns the bridge's answer into the
  // reply Json checked by the tests.
  Json send(const std::string& api, const IntentContentRequest& content) {
    return testing::answerOf(
        [&] { return bridge().sendTransactionIntent(api, "ORDER-1", content); });
  }

  // The stored transaction number is the marker of a running or unrecorded transaction. The tests
  // read it on the engine thread; an empty text means no marker.
  std::string prefsTransactionNo() {
    return onEngine([] { return MyPrefs::instance().transactionNo(); });
  }

  PaymentWorld world;
};

TEST_F(ExtSendTest, CardApprovalRunsThroughTheTerminalAndLeavesTheMarkerToItsCaller) {
  testing::LogCapture log;
  auto trace = std::make_shared<std::vector<std::string>>();
  // The trace state is saved so it can be restored later. A sink collects "tag message" lines, so
  // the card number's absence from traces can be checked at the end.
  const bool traceWasOn = onEngine([] { return TLog::enabled(); });
  auto oldTrace = onEngine([&] {
    TLog::enable(true);
    return TLog::setTraceSink(
        [trace](std::string_view, std::string_view tag, std::string_view message) {
          trace->push_back(std::string(tag) + " " + std::string(message));
        });
  });
  // The scripted exchange hands back the device code that the reply must carry in `device_code`,
  // and that must appear in no log, trace or row.
  world.sim.QueueScript("set:0091=9490121234567890 ack reply read dle hold");
  const Json reply = send("payment/approve", approval());

  EXPECT_EQ(reply["code"], 200) << reply.dump();
  const Json& content = reply["response"];
  EXPECT_EQ(content["appro_no"], "30012345");
  EXPECT_EQ(content["appro_date"].get<std::string>().size(), 14u);
  EXPECT_EQ(content["device_code"], "9490121234567890");  // the caller gets what the terminal read
  EXPECT_EQ(content["appr_type"], "PM-CARD");
  EXPECT_EQ(content["approval_res"]["vanCode"], "KRB209");
  EXPECT_EQ(reply["tranNo"], world.platform->tranNo);

  const auto sessions = world.sessions(1);
  ASSERT_EQ(sessions.size(), 1u);
  // Exactly one terminal session, whose request frame is the one for this 1000 approval.
  EXPECT_EQ(sessions[0].request, frame("^0101|01|1000|||00|||2||$"));
  const auto rows = world.srRows();
  // Two rows are stored: srType "0" carrying the Vestran approve log, then srType "1" carrying the
  // platform's transaction number.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].srType, "0");
  EXPECT_EQ(rows[1].srType, "1");
  EXPECT_TRUE(rows[0].logData->starts_with("[Vestran][Approve]"));
  EXPECT_EQ(rows[1].approvalTransactionNumber, world.platform->tranNo);

  // The full platform call order for a card approval: begin, read the card, approve, end.
  EXPECT_EQ(world.platform->names(),
            (std::vector<std::string>{"ext.beginTransaction", "tender.readCard",
                                      "ext.approvePayment", "ext.endTransaction"}));
  const Json approve = world.platform->find("ext.approvePayment")->params;
  EXPECT_EQ(approve["amount"], 1000.0);
  EXPECT_EQ(approve["price"], 909.0);
  EXPECT_EQ(approve["currency"], "KR");
  const Json ended = world.platform->find("ext.endTransaction")->params;
  EXPECT_EQ(ended["common"]["res_code"], "200");
  EXPECT_EQ(ended["common"]["tran_no"], world.platform->tranNo);

  const auto events = world.events();
  ASSERT_GE(events.size(), 3u);
  // The first page event carries the amounts as numbers, except tax, which arrives as the text
  // "91.0".
  EXPECT_EQ(events[0], Json::parse(R"({"type": "showPage", "cancel": false, "method": "KRB209",
      "amount": 1000.0, "price": 909.0, "taxExempt": 0.0, "tax": "91.0"})"));
  EXPECT_EQ(events[1]["type"], "closePopup");

  // The bridge is free, but the marker stays until the caller has recorded the outcome;
  // ending another transaction leaves it.
  EXPECT_FALSE(onEngine([&] { return bridge().runningTranNo().has_value(); }));
  // No reply callback is left waiting once the exchange is answered.
  EXPECT_EQ(onEngine([&] { return bridge().waitingReplies(); }), 0u);
  const std::string tranNo = reply["tranNo"];
  EXPECT_EQ(prefsTransactionNo(), tranNo);
  // Ending a different transaction number leaves the marker; only the matching number clears it,
  // to an empty text.
  onEngine([&] { bridge().endTransaction("another-transaction"); });
  EXPECT_EQ(prefsTransactionNo(), tranNo);
  onEngine([&] { bridge().endTransaction(tranNo); });
  EXPECT_EQ(prefsTransactionNo(), "");
  // The sink and the enabled flag are restored before the scans below, so nothing is collected
  // while they run.
  onEngine([&] {
    TLog::setTraceSink(std::move(oldTrace));
    TLog::enable(traceWasOn);
  });
  // The device code read by the terminal must not appear in captured log lines, trace entries or
  // any stored row's log data.
  for (const auto& line : log.lines())
    EXPECT_EQ(line.find("9490121234567890"), std::string::npos) << line;
  EXPECT_FALSE(trace->empty());
  for (const auto& entry : *trace)
    EXPECT_EQ(entry.find("9490121234567890"), std::string::npos) << entry;
  for (const auto& row : world.srRows())
    EXPECT_EQ(row.logData->find("9490121234567890"), std::string::npos);
}

TEST_F(ExtSendTest, CancelsDeclinesAndFailedExchangesEndTheTransaction) {
  IntentContentRequest shortDate = cancellation();
  shortDate.appro_date = "2026121";
  // `rows` counts the rows added by the case, and `cancelled` says whether exactly one
  // "tender.cancelTransaction" was sent.
  const struct {
    const char* name;
    const char* api;
    IntentContentRequest content;
    std::string script;  // "-": no terminal listens
    std::int64_t code;
    std::string message;  // prefix
    std::size_t rows;
    bool cancelled;  // "tender.cancelTransaction" sent
  } cases[] = {
      {"cancel", "payment/cancel", cancellation(), "ack reply read dle hold", 200, "", 2, false},
      {"decline", "payment/approve", approval(),
       "set:0073=05 set:0101=DECLINED ack reply read dle hold", 500, "DECLINED", 2, false},
      {"nak", "payment/approve", approval(), "nak nak nak nak hold", 500, "Error (-", 1, true},
      {"silence", "payment/approve", approval(), "hold", 500, "Error (-", 1, true},
      {"no listener", "payment/approve", approval(), "-", 500, "Error (-", 1, true},
      {"short date", "payment/cancel", shortDate, "ack reply read dle hold", 400,
       "Missing approval date", 0, true},
      {"dummy", "payment/approve", approval("PM-DUMMY"), "", 200, "Approved", 0, false},
  };
  // Rows build up over the cases, so each case compares against the count taken just before its
  // send.
  for (const auto& c : cases) {
    std::optional<std::uint16_t> closedPort;
    // The port of a temporary simulator that is destroyed by the next statement stands for a
    // terminal that does not listen. The simulator's own port is set back after the send, so later
    // cases reach it again.
    if (c.script == "-") {
      closedPort = termsim::TermSim().Port();
      onEngine([&] { ReqVestranPtrm::instance().setPort(*closedPort); });
    } else if (!c.script.empty()) {
      world.sim.QueueScript(c.script);
    }
    onEngine([&] { world.platform->calls.clear(); });
    const std::size_t rowsBefore = world.srRows().size();
    const Json reply = send(c.api, c.content);
    onEngine([&] { ReqVestranPtrm::instance().setPort(world.sim.Port()); });

    EXPECT_EQ(reply["code"], c.code) << c.name << reply.dump();
    EXPECT_TRUE(reply["message"].get<std::string>().starts_with(c.message))
        << c.name << ": " << reply["message"];
    EXPECT_EQ(world.srRows().size(), rowsBefore + c.rows) << c.name;
    const auto names = world.platform->names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "tender.cancelTransaction"),
              c.cancelled ? 1 : 0)
        << c.name;
    // Every case, including the 400 for a short date and the refused connection, ends with
    // "ext.endTransaction".
    EXPECT_EQ(names.back(), "ext.endTransaction") << c.name;
    // In every case the marker is left holding the reply's transaction number, for the caller to
    // clear.
    EXPECT_EQ(prefsTransactionNo(), reply["tranNo"]) << c.name;
    if (std::string(c.name) == "decline") {
      // A decline still fills the VAN result map.
      EXPECT_EQ(world.platform->result["appNo"], "30012345");
      EXPECT_EQ(world.platform->result["vanResMsg"], "DECLINED");
    }
  }
}

TEST_F(ExtSendTest, MissingLibraryEndsThePaymentNamingThePath) {
  // The library is looked for in a folder that does not exist. The default path is restored right
  // after the send, before any expectation.
  const auto missing = world.libraryLog.path() / "elsewhere" / Vestran::kLibraryFile;
  Vestran::setLibraryPath(missing);
  const Json reply = send("payment/approve", approval());
  Vestran::setLibraryPath(std::nullopt);
  EXPECT_EQ(reply["code"], 500);
  // The 500 message names the missing path. The payment is cancelled with the platform, and the
  // terminal is never connected.
  EXPECT_NE(reply["message"].get<std::string>().find(missing.string()), std::string::npos);
  const auto names = world.platform->names();
  EXPECT_NE(std::find(names.begin(), names.end(), "tender.cancelTransaction"), names.end());
  EXPECT_EQ(world.sim.Connections(), 0);
}

TEST_F(ExtSendTest, OneCardTransactionAtATimeAndNoEndlessWait) {
  // With `autoPay` off, nobody answers the card page, so the first transaction stays running until
  // `processPayment`. `first` is its pending answer.
  world.autoPay = false;
  auto first = onEngine(
      [&] { return bridge().sendTransactionIntent("payment/approve", "ORDER-1", approval()); });
  // The first transaction is on the card page.
  ASSERT_TRUE(eventually([&] { return !world.events().empty(); }));
  const std::string running = prefsTransactionNo();
  ASSERT_FALSE(running.empty());

  IntentContentRequest noCard = cancellation();
  noCard.param = Json{{"cancelMethod", "noCard"}};
  // Approvals, cancels, and even a no-card cancel, which skips the card page, are all refused with
  // the busy code while a transaction runs. None of them changes the marker or the current
  // request.
  for (const auto& [api, content] :
       {std::pair{"payment/approve", approval()}, std::pair{"payment/cancel", cancellation()},
        std::pair{"payment/cancel", noCard}}) {
    const Json busy = send(api, content);
    EXPECT_EQ(busy["code"], ExtSend::kBusyCode) << api;
    EXPECT_EQ(busy["message"], "pay_app_busy") << api;
  }
  EXPECT_EQ(prefsTransactionNo(), running);
  EXPECT_EQ(onEngine([&] { return bridge().currentRequest()->common->tran_no; }), running);

  // Answering the page by hand lets the first transaction finish with 200. Its marker still stays
  // until the caller ends it.
  onEngine([&] { bridge().processPayment(Json{{"amount", 1000}}); });
  EXPECT_EQ(testing::answerOf([&] { return first; })["code"], 200);
  EXPECT_EQ(prefsTransactionNo(), running);
}

TEST_F(ExtSendTest, CardPageThatNobodyAnswersEndsTheTransaction) {
  world.autoPay = false;
  // A 5 ms wait makes the unanswered page time out. The reply is 408, and "ext.endTransaction"
  // also reports "408".
  onEngine([&] { bridge().settings().paymentWait = std::chrono::milliseconds(5); });
  const Json timedOut = send("payment/approve", approval());
  EXPECT_EQ(timedOut["code"], 408);
  EXPECT_EQ(world.platform->names().back(), "ext.endTransaction");
  EXPECT_EQ(world.platform->find("ext.endTransaction")->params["common"]["res_code"], "408");
  EXPECT_EQ(prefsTransactionNo(), timedOut["tranNo"]);
  EXPECT_FALSE(onEngine([&] { return bridge().runningTranNo().has_value(); }));
  // A late "tender.processPayment" finds nothing to pay.
  onEngine([&] { bridge().processPayment(Json{{"amount", 1000}}); });
  // After the engine has run everything queued, the late payment must not have started a card
  // read.
  testing::drainEngine();
  EXPECT_EQ(world.platform->find("tender.readCard"), nullptr);
}

TEST_F(ExtSendTest, EngineAnswersWhileTheTerminalHoldsItsReply) {
  // The script pauses between the acknowledgement and the reply. This keeps the exchange open long
  // enough to check the engine thread.
  world.sim.QueueScript("ack pause:400 reply read dle hold");
  auto reply = onEngine(
      [&] { return bridge().sendTransactionIntent("payment/approve", "ORDER-1", approval()); });
  ASSERT_TRUE(eventually([&] { return world.sim.Connections() > 0; }));
  // The exchange is offloaded: the engine thread runs other work meanwhile.
  EXPECT_FALSE(onEngine([&] { return reply.isDone(); }));
  // An unknown method is answered with a "common" header while the payment reply is still
  // outstanding, which shows the engine thread is not blocked by the exchange.
  const Json other = testing::answerOf([] { return Pelmo::invoke("nothing.here"); });
  EXPECT_TRUE(other.contains("common"));
  EXPECT_FALSE(onEngine([&] { return reply.isDone(); }));
  EXPECT_EQ(testing::answerOf([&] { return reply; })["code"], 200);
}

TEST_F(ExtSendTest, BridgeRules) {
  // The cases use PM-DUMMY, so no terminal is asked. `scripted` queues the platform's answers per
  // call name, and `reads` lists the card entry type of each "tender.readCard" call in order.
  auto answer = [](std::int64_t code, const std::string& message, Json content = Json::object()) {
    return Utils::bizResponse(code, message, std::move(content));
  };
  // Message rules traced by the table: on failure, "limit@@over" becomes "limit (over)". A missing
  // reason becomes "processing_error". Two separators, or a success code, leave the text as it is.
  // A bare text answer ("link down") becomes a 500 with that text.
  const Json cardOk = answer(200, "ok", Json{{"cardNo", "1234"}});
  const struct {
    const char* name;
    std::map<std::string, std::deque<Json>> scripted;
    Json pay;  // replaces the showPage values answered
    std::int64_t code;
    std::string message;
    std::vector<std::string> reads;  // card entry types of the reads
    Json approve;                    // entries of "ext.approvePayment"
  } cases[] = {
      {"retry then read",
       {{"tender.readCard", {answer(500, "x", Json{{"retry", "01"}}), cardOk}}},
       Json::object(),
       200,
       "Approved",
       {"00", "01"},
       Json{{"cardNo", "1234"}}},
      {"failed read",
       {{"tender.readCard", {answer(500, "no card", Json{{"id", "card_error"}})}}},
       Json::object(),
       500,
       "card_error",
       {"00"},
       nullptr},
      {"failed read without id",
       {{"tender.readCard", {answer(500, "no card")}}},
       Json::object(),
       500,
       "no card",
       {"00"},
       nullptr},
      {"price defaulted",
       {},
       Json{{"amount", 1000}, {"tax", "91"}, {"taxExempt", 9}},
       200,
       "Approved",
       {"00"},
       Json{{"price", 900.0}, {"amount", 1000}, {"tax", 91}}},
      {"price not a number",
       {},
       Json{{"amount", 1000}, {"price", "abc"}, {"tax", "x"}},
       200,
       "Approved",
       {"00"},
       Json{{"price", 0}, {"tax", 0}}},
      {"reason and detail",
       {{"ext.approvePayment", {answer(500, "limit@@over")}}},
       Json::object(),
       500,
       "limit (over)",
       {"00"},
       nullptr},
      {"detail only",
       {{"ext.approvePayment", {answer(501, "@@over")}}},
       Json::object(),
       501,
       "processing_error (over)",
       {"00"},
       nullptr},
      {"two separators",
       {{"ext.approvePayment", {answer(500, "a@@b@@c")}}},
       Json::object(),
       500,
       "a@@b@@c",
       {"00"},
       nullptr},
      {"success kept",
       {{"ext.approvePayment", {answer(200, "a@@b")}}},
       Json::object(),
       200,
       "a@@b",
       {"00"},
       nullptr},
      {"approve retry",
       {{"ext.approvePayment", {answer(500, "again", Json{{"retry", "02"}})}}},
       Json::object(),
       200,
       "Approved",
       {"00", "02"},
       nullptr},
      {"call failed",
       {{"ext.approvePayment", {Json("link down")}}},
       Json::object(),
       500,
       "link down",
       {"00"},
       nullptr},
  };
  for (const auto& c : cases) {
    onEngine([&] {
      world.platform->calls.clear();
      world.platform->scripted = c.scripted;
      // Cases without `pay` leave the page's own values untouched.
      world.payExtras = c.pay.empty() ? Json::object() : c.pay;
      if (!c.pay.empty()) {
        // Exactly the given values: nothing of the page is carried over.
        world.payExtras["price"] = c.pay.contains("price") ? c.pay["price"] : Json();
      }
    });
    const Json reply = send("payment/approve", approval("PM-DUMMY"));
    EXPECT_EQ(reply["code"], c.code) << c.name << reply.dump();
    EXPECT_EQ(reply["message"], c.message) << c.name;
    std::vector<std::string> reads;
    for (const auto& call : world.platform->calls)
      if (call.name == "tender.readCard") reads.push_back(call.params["cardEntryType"]);
    EXPECT_EQ(reads, c.reads) << c.name;
    // A null `approve` skips the parameter check for cases that fail before or without it.
    if (c.approve.is_object()) {
      const auto* call = world.platform->find("ext.approvePayment");
      ASSERT_NE(call, nullptr) << c.name;
      for (const auto& [key, value] : c.approve.items())
        EXPECT_EQ(call->params[key], value) << c.name << " " << key;
    }
  }
}

TEST_F(ExtSendTest, SignPadNoCardCancelAbortAndPopups) {
  onEngine([&] {
    // A read that raises a 600 answer must show up as a "showPopup" event with its message.
    world.platform->eventOnRead = Utils::bizResponse(600, "Insert the card");
    world.platform->scripted["tender.readSignPad"] = {
        Utils::bizResponse(200, "ok", Json{{"signData", "QUJD"}, {"productCodeAndVersion", "P1"}})};
    // The sign pad answer provides the sign data, which must reach "ext.approvePayment" unchanged.
    world.platform->scripted["ext.approvePayment"] = {Utils::bizResponse(200, "fine")};
  });
  const Json signed_ = send("payment/approve", approval("PM-KS"));
  EXPECT_EQ(signed_["code"], 200);
  const auto* sign = world.platform->find("tender.readSignPad");
  ASSERT_NE(sign, nullptr);
  // For PM-KS the sign pad is read with payment type "KRB208", not as a cancel. The pad is also
  // initialised and its read cancelled.
  EXPECT_EQ(sign->params["paymentType"], "KRB208");
  EXPECT_EQ(sign->params["isCancel"], false);
  EXPECT_EQ(world.platform->find("ext.approvePayment")->params["signData"], "QUJD");
  auto names = world.platform->names();
  EXPECT_NE(std::find(names.begin(), names.end(), "tender.cancelReadSignPad"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "tender.initSignPad"), names.end());
  bool popup = false;
  for (const auto& event : world.events())
    popup = popup || (event.value("type", "") == "showPopup" &&
                      event.value("message", "") == "Insert the card");
  EXPECT_TRUE(popup);

  // A no-card cancel asks the platform at once: no card page, no card read.
  onEngine([&] {
    world.platform->eventOnRead = nullptr;
    world.platform->calls.clear();
    world.payEvents.clear();
  });
  // The current request is remembered so the test can check that a no-card cancel leaves it as it
  // was.
  const auto before = onEngine([&] { return bridge().currentRequest()->common->tran_no; });
  IntentContentRequest noCard = cancellation("PM-DUMMY");
  noCard.param = Json{{"cancelMethod", "noCard"}};
  const Json cancelled = send("payment/cancel", noCard);
  EXPECT_EQ(cancelled["code"], 200);
  EXPECT_EQ(cancelled["message"], "Canceled. OK.");
  EXPECT_EQ(cancelled["response"]["appro_no"], "987654321");
  // Only three calls are made, with no card page or read. The cancel gets amount 1000.0 from the
  // total_amount text, plus the earlier approval's references.
  EXPECT_EQ(world.platform->names(),
            (std::vector<std::string>{"ext.beginTransaction", "ext.cancelPayment",
                                      "ext.endTransaction"}));
  EXPECT_EQ(world.platform->find("ext.cancelPayment")->params,
            Json::parse(R"({"paymentMethodCode": "PM-DUMMY", "amount": 1000.0,
                "approvalTransactionNo": "OLD-TR", "approvalNo": "30012345",
                "approvalDate": "20261214093000", "cancelMethod": "noCard"})"));
  EXPECT_TRUE(world.events().empty());
  EXPECT_EQ(onEngine([&] { return bridge().currentRequest()->common->tran_no; }), before);

  onEngine([&] {
    world.platform->scripted["ext.abortPayment"] = {
        Utils::bizResponse(409, "too late", Json{{"x", 1}})};
  });
  // An abort passes its parameters to "ext.abortPayment" unchanged and returns the platform's
  // answer as it came, here a 409.
  const Json aborted = testing::answerOf([&] {
    return bridge().abortPayment(Json{{"paymentMethodCode", "PM-CARD"}});
  });
  EXPECT_EQ(aborted, Utils::bizResponse(409, "too late", Json{{"x", 1}}));
  const Json abortParams = {{"paymentMethodCode", "PM-CARD"}};
  EXPECT_EQ(world.platform->find("ext.abortPayment")->params, abortParams);
}

TEST_F(ExtSendTest, SplitCountersUnknownApisAndStrayReplies) {
  // A total of 2 numbers the next two approvals "1" and "2" with total "2". The third approval
  // carries neither key, because the split is used up.
  onEngine([&] { bridge().setRequestTotal(2); });
  std::vector<Json> contents;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(send("payment/approve", approval("PM-DUMMY"))["code"], 200);
    contents.push_back(world.platform->find("ext.beginTransaction")->params["content"]);
    onEngine([&] { world.platform->calls.clear(); });
  }
  EXPECT_EQ(contents[0]["req_idx"], "1");
  EXPECT_EQ(contents[1]["req_idx"], "2");
  EXPECT_EQ(contents[0]["req_total"], "2");
  EXPECT_EQ(contents[1]["req_total"], "2");
  EXPECT_FALSE(contents[2].contains("req_idx"));
  EXPECT_FALSE(contents[2].contains("req_total"));

  IntentContentRequest query;
  query.appro_tr_no = "OLD-TR";
  // `sendIntent` refuses an API it does not handle, naming it in the message.
  const Json unknown =
      testing::answerOf([&] { return bridge().sendIntent("payment/get_van_data", query); });
  EXPECT_EQ(unknown["code"], 500);
  EXPECT_EQ(unknown["message"], "Unknown command: payment/get_van_data");

  IntentContentRequest unknownType = approval("PM-MISSING");
  // An unknown payment method is refused with this exact message, and no transaction is left
  // running.
  const Json noType = send("payment/approve", unknownType);
  EXPECT_EQ(noType["code"], 500);
  EXPECT_EQ(noType["message"], "pay_app_no_response@@Unknown payment type");
  EXPECT_FALSE(onEngine([&] { return bridge().runningTranNo().has_value(); }));

  testing::LogCapture log;
  // A reply for a transaction with no waiting callback is only logged.
  onEngine([&] { bridge()._onPayResponse("NO-SUCH-TR", 200, "late", std::nullopt); });
  bool logged = false;
  for (const auto& line : log.lines())
    logged =
        logged || line.find("Cannot find responding callback: NO-SUCH-TR") != std::string::npos;
  EXPECT_TRUE(logged);
}

// Keeps the background file thread busy with one write until released (at the latest when
// it goes out of scope), so that the writes queued behind it wait.
class FileThreadHold {
 public:
  // The queued write's callback blocks the file thread on the shared future. It captures its own
  // copy of `released_`, so it does not depend on this object's members.
  explicit FileThreadHold(const std::filesystem::path& path) {
    AtomicFile::writeLater(path, "{}",
                           [released = released_](std::exception_ptr) { released.wait(); });
  }
  ~FileThreadHold() { release(); }
  // `done_` lets only the first call set the promise; a second `set_value` would throw. The
  // destructor can therefore always call `release`.
  void release() {
    if (!done_.exchange(true)) release_.set_value();
  }

 private:
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
  std::atomic<bool> done_{false};
};

class K9Device : public Domain {
 public:
  // Only "isK9" succeeds, and every other method throws 501. The tests that register this as
  // "device" expect the pay app to be asked over HTTP instead of the terminal.
  Answer invoke(const std::string& method, const Json&) override {
    if (method == "isK9") return Utils::bizResponse(200, "success");
    throw ApiException(501, "Not implemented");
  }
};

// The running transaction's marker is written in the background while the card page is
// shown; nothing reaches a payment device (terminal, device-less driver, pay app) unless it
// reached the disk. The marker's write is held back until the page is up, so each case
// refuses at the step that would ask the device, not at the start.
TEST_F(ExtSendTest, AMarkerThatCannotBeStoredKeepsEveryDeviceFromBeingAsked) {
  // A folder where the preferences' store box file belongs makes its writes fail (the test
  // preferences live in SettingsWorld's per-process folder).
  const auto prefs =
      std::filesystem::temp_directory_path() / ("pelmo-prefs-" + std::to_string(::getpid()));
  struct Case {
    const char* name;
    const char* method;
    bool payApp;
  };
  for (const Case& c : {Case{"terminal", "PM-CARD", false}, Case{"no device", "PM-DUMMY", false},
                        Case{"pay app", "PM-CARD", true}}) {
    SCOPED_TRACE(c.name);
    // The device is registered only for the pay app case, and unregistered when the iteration
    // ends.
    std::optional<testing::ScopedDomain> device;
    if (c.payApp) device.emplace("device", std::make_shared<K9Device>());
    LoopbackHttp http;
    onEngine([&] {
      world.platform->calls.clear();
      // A pay app request would land on the loopback server, so an empty `http.requests()` proves
      // it was never asked.
      bridge().settings().payAppPort = http.port();
    });
    // The file thread waits behind another write until the card page is shown (the pay app
    // has no page: there it runs at once); the page is then answered as the kiosk does.
    FileThreadHold hold(prefs / "hold.json");
    // On "showPage" the listener frees the file thread, then answers the page with the event's
    // values minus "type", as the kiosk would.
    EventSubscription page = onEngine([&] {
      return Pelmo::listenEvent("PAY", [&hold](const Json& event) {
        if (event.value("type", "") != "showPage") return;
        hold.release();
        Json params = event;
        params.erase("type");
        ExtSend::instance().processPayment(params);
      });
    });
    // `store.json` is replaced by a folder that holds a subfolder, so storing the preferences
    // fails.
    std::filesystem::remove(prefs / "store.json");
    std::filesystem::create_directories(prefs / "store.json" / "blocker");
    // The pay app shows no page, so its hold is freed before sending.
    if (c.payApp) hold.release();
    const Json reply = send("payment/approve", approval(c.method));
    // The listener is cancelled and the hold freed whether or not a page came. Then the folder is
    // removed, so the next case starts clean.
    onEngine([&] { page.cancel(); });
    hold.release();
    std::filesystem::remove_all(prefs / "store.json");
    std::filesystem::remove(prefs / "hold.json");

    EXPECT_EQ(reply["code"], 500);
    EXPECT_EQ(reply["message"], "Cannot store the running transaction");
    EXPECT_EQ(world.sim.Connections(), 0);
    EXPECT_TRUE(http.requests().empty());
    if (!c.payApp) {
      // It got as far as the driver, which refused before its device.
      EXPECT_NE(world.platform->find("ext.approvePayment"), nullptr);
      EXPECT_NE(world.platform->find("ext.endTransaction"), nullptr);
    }
    EXPECT_FALSE(onEngine([&] { return bridge().runningTranNo().has_value(); }));
    EXPECT_EQ(onEngine([&] { return bridge().waitingReplies(); }), 0u);
    // The refused transaction still leaves its marker, so it is ended here before checking that
    // none remains.
    onEngine([&] { bridge().endTransaction(reply["tranNo"]); });
    EXPECT_EQ(prefsTransactionNo(), "");
  }
}

TEST_F(ExtSendTest, PayAppAnswersAreMapped) {
  testing::ScopedDomain device("device", std::make_shared<K9Device>());
  LoopbackHttp http;
  onEngine([&] { bridge().settings().payAppPort = http.port(); });
  // The res_code is inserted as raw Json text, so the cases can pass quoted texts or a bare
  // number.
  const auto body = [](const std::string& resCode) {
    return R"({"common": {"res_code": )" + resCode +
           R"(, "res_message": "m"}, "content": {"result_code": "200", "appro_no": "77"}})";
  };
  const struct {
    const char* name;
    LoopbackHttp::Answer answer;
    std::int64_t code;
    std::string message;  // prefix
    bool content;
  } cases[] = {
      {"0", {200, "application/json", body("\"0\"")}, 200, "m", true},
      {"1", {200, "application/json", body("\"1\"")}, 250, "m", true},
      {"50", {200, "application/json", body("\"50\"")}, 299, "m", true},
      {"99", {200, "application/json", body("\"99\"")}, 299, "m", true},
      {"-1", {200, "application/json", body("\"-1\"")}, 500, "m", true},
      {"-2", {200, "application/json", body("\"-2\"")}, 550, "m", true},
      {"-51", {200, "application/json", body("\"-51\"")}, 599, "m", true},
      {"abc", {200, "application/json", body("\"abc\"")}, 500, "m", true},
      {"no header", {200, "application/json", R"({"content": {"appro_no": "77"}})"}, 500, "", true},
      {"status 500", {500, "application/json", body("\"0\"")}, 200, "m", true},
      {"busy", {403, "text/plain", "{}"}, ExtSend::kBusyCode, "pay_app_busy", false},
      {"ignore", {200, "text/plain", "IGNORE"}, 0, "IGNORE", false},
      {"not json", {200, "text/plain", "<html>"}, 500, "", false},
      {"wrong kind", {200, "application/json", body("12")}, 500, "\"res_code\"", false},
  };
  for (const auto& c : cases) {
    http.queue(c.answer);
    onEngine([&] { world.platform->calls.clear(); });
    Json reply = send("payment/approve", approval());
    EXPECT_EQ(reply["code"], c.code) << c.name << " " << reply.dump();
    EXPECT_TRUE(reply["message"].get<std::string>().starts_with(c.message))
        << c.name << ": " << reply["message"];
    EXPECT_EQ(reply["response"].is_object(), c.content) << c.name;
    if (c.content && reply["response"].is_object())
      EXPECT_EQ(reply["response"].value("appro_no", ""), "77") << c.name;
    // Every answer except "IGNORE" brings the device to the front.
    EXPECT_EQ(world.platform->find("device.bringFront") != nullptr, std::string(c.name) != "ignore")
        << c.name;
    EXPECT_EQ(prefsTransactionNo(), reply["tranNo"]) << c.name;
  }
  const auto requests = http.requests();
  ASSERT_FALSE(requests.empty());
  // The first request is a form-encoded POST to the target API, whose body names "payment/approve"
  // as target_api.
  EXPECT_TRUE(requests[0].starts_with("POST /payment/approve HTTP/1.1\r\n"));
  EXPECT_NE(requests[0].find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
  EXPECT_NE(requests[0].find(R"("target_api":"payment/approve")"), std::string::npos);
  EXPECT_EQ(world.sim.Connections(), 0);

  // Nobody listens: the exchange's error text, at once.
  const std::uint16_t closed = termsim::TermSim().Port();
  onEngine([&] { bridge().settings().payAppPort = closed; });
  const Json refused = send("payment/approve", approval());
  EXPECT_EQ(refused["code"], 500);
  EXPECT_FALSE(refused["message"].get<std::string>().empty());
  // The pay app port is set back to 6500 before the fixture ends.
  onEngine([&] { bridge().settings().payAppPort = 6500; });
}

}  // namespace
}  // namespace pelmo::payment
