// The server-message stream and its commands against the back-office simulator, with
// the ping and the reconnect pause on hand-driven clocks.
#include <algorithm>
#include <chrono>

#include "SyncFixture.h"
#include "Util/MyPrefs.h"

namespace pelmo::testing {
namespace {

using namespace std::chrono_literals;
using api::v1::Notification;

// Builds a notification from "backoffice" to "TRM1"; data carries the command JSON, and title and
// content default to "T" and "C".
Notification message(const std::string& id, const std::string& data, std::string title = "T",
                     std::string content = "C") {
  Notification n;
  n.mutable_content()->set_id(id);
  n.mutable_content()->set_from("backoffice");
  n.mutable_content()->set_to("TRM1");
  n.mutable_content()->set_title(std::move(title));
  n.mutable_content()->set_content(std::move(content));
  n.mutable_content()->set_data(data);
  return n;
}

class ServerMessagesTest : public SyncTest {
 protected:
  // Logs in, opens the stream through the command and waits until the server sees it.
  void open() {
    ASSERT_TRUE(login());
    const Json answer = invoke("sync.initNotification");
    ASSERT_EQ(Pelmo::resCode(answer), 200);
    // The command's answer does not wait for the stream, so the test polls the simulator until it
    // counts exactly one open stream.
    ASSERT_TRUE(eventually([&] { return sim_.openStreams() == 1; }));
  }
  // The acknowledgements received, as "id:code:text".
  std::vector<std::string> acks() const {
    // Every notification sent on kState is an acknowledgement; its id, result code and message are
    // joined with ':'.
    std::vector<std::string> out;
    for (const auto& n : sent<Notification>(kState))
      out.push_back(n.content().id() + ":" + n.common().rescode() + ":" + n.common().resmessage());
    return out;
  }
};

TEST_F(ServerMessagesTest, StartingNeedsALoginThenReportsTheTokenAndOpensTheStream) {
  // Before any login the command fails with 500, and it neither opens a stream nor reports a
  // token.
  const Json refused = invoke("sync.initNotification");
  EXPECT_EQ(Pelmo::resCode(refused), 500);
  EXPECT_EQ(Pelmo::resMessage(refused), "gRPC not initialized");
  // Draining lets any work the command queued run before the checks that nothing happened.
  drainEngine();
  EXPECT_EQ(sim_.openStreams(), 0);
  EXPECT_TRUE(sim_.received(kToken).empty());

  open();
  ASSERT_TRUE(eventually([&] { return sent<api::v1::FirebaseToken>(kToken).size() == 1; }));
  // The token reported is the empty string.
  EXPECT_EQ(sent<api::v1::FirebaseToken>(kToken)[0].content().token(), "");
  // The stream counts as open before its opening message has been read on the server.
  ASSERT_TRUE(eventually([&] { return sent<Notification>(kListen).size() == 1; }));
  const auto opening = sent<Notification>(kListen);
  EXPECT_EQ(opening[0].common().targetapi(), "listenMessage");

  // An unknown sync command answers 501.
  const Json other = invoke("sync.noSuchCommand");
  EXPECT_EQ(Pelmo::resCode(other), 501);
}

TEST_F(ServerMessagesTest, ALaterStartReplacesTheRunningLoop) {
  open();
  // Each further start makes the server see one more opening message, and the open count settles
  // back to 1 once the stream before it has ended.
  for (std::size_t starts = 2; starts <= 3; ++starts) {
    ASSERT_EQ(Pelmo::resCode(invoke("sync.initNotification")), 200);
    // The newest stream is open and the one before it has ended.
    ASSERT_TRUE(eventually([&] {
      return sim_.received(kListen).size() == starts && sim_.openStreams() == 1;
    }));
  }

  Events events({"NOTICE"});
  // One pushed message must give exactly one event and one acknowledgement, so no replaced loop is
  // still handling messages.
  EXPECT_EQ(sim_.pushMessage(message("M1", "")), 1);
  ASSERT_TRUE(eventually([&] { return events.seen().size() == 1; }));
  ASSERT_TRUE(eventually([&] { return acks().size() == 1; }));
  drainEngine();
  EXPECT_EQ(acks(), std::vector<std::string>{"M1:200:received (gRPC)"});
  EXPECT_EQ(events.seen().size(), 1u);
}

TEST_F(ServerMessagesTest, EachMessageIsAcknowledgedThenHandled) {
  open();
  // A fixed test clock makes the end of the timed pause exactly now plus 15 minutes.
  TestClock clock(LocalDateTime(std::chrono::sys_days(std::chrono::year(2026) / 12 / 14)
                                    .time_since_epoch() +
                                9h));
  ScopedClock scoped(clock);
  MyPrefs& prefs = MyPrefs::instance();

  // Each case gives the message, the one event it raises with its payload, the pause state and end
  // afterwards, and whether an E:[gRPC] line is logged.
  struct Case {
    const char* what;
    Notification sent;
    std::string eventName;  // the one event raised, "" for none
    Json event;
    bool paused;
    std::optional<LocalDateTime> pauseEnd;
    bool errorLine = false;
  };
  const LocalDateTime in15 = clock.now() + 15min;
  const Json pause15 = {{"state", "pause"}, {"remainingMinutes", 15}};
  const Json untimed = {{"state", "pause"}, {"remainingMinutes", nullptr}};
  const Json resume = {{"state", "resume"}};
  // Cases run in order and the pause state carries over. The "soon" case expects the timed pause
  // from the case before it to stay as it was, and the malformed-data cases find the terminal
  // already resumed. An empty title, content or data becomes null in a notice, and an unknown
  // command's data is passed on as its raw text.
  const Case cases[] = {
      {"timed pause", message("P1", R"({"cmd":"changeTerminalState","state":"pause","minutes":15})"),
       "STATE_CHANGE", pause15, true, in15},
      {"minutes not whole: nothing changes",
       message("P2", R"({"cmd":"changeTerminalState","state":"pause","minutes":"soon"})"),
       "", nullptr, true, in15, true},
      {"an untimed pause clears the earlier end",
       message("P3", R"({"cmd":"changeTerminalState","state":"pause"})"),
       "STATE_CHANGE", untimed, true, std::nullopt},
      {"resume", message("R1", R"({"cmd":"changeTerminalState","state":"resume"})"),
       "STATE_CHANGE", resume, false, std::nullopt},
      {"no state resumes", message("R2", R"({"cmd":"changeTerminalState"})"),
       "STATE_CHANGE", resume, false, std::nullopt},
      {"data not an object", message("X1", "[1,2]"), "", nullptr, false, std::nullopt, true},
      {"data not JSON", message("X2", "{cmd"), "", nullptr, false, std::nullopt, true},
      {"no data: a notice", message("N1", "", "", ""),
       "NOTICE",
       {{"id", "N1"}, {"from", "backoffice"}, {"to", "TRM1"}, {"title", nullptr},
        {"content", nullptr}, {"data", nullptr}, {"urgent", false}},
       false, std::nullopt},
      {"unknown command: a notice", message("N2", R"({"cmd":"reboot"})"),
       "NOTICE",
       {{"id", "N2"}, {"from", "backoffice"}, {"to", "TRM1"}, {"title", "T"},
        {"content", "C"}, {"data", R"({"cmd":"reboot"})"}, {"urgent", false}},
       false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Events events({"STATE_CHANGE", "NOTICE"});
    LogCapture log;
    // The acknowledgement count before this case's message.
    const std::size_t acked = acks().size();
    ASSERT_EQ(sim_.pushMessage(c.sent), 1);
    // Each message is acknowledged with 200 before its handling is checked.
    ASSERT_TRUE(eventually([&] { return acks().size() == acked + 1; }));
    EXPECT_EQ(acks().back(), c.sent.content().id() + ":200:received (gRPC)");
    // Only cases that raise an event wait for it; a case that raises none is checked after the
    // drain below.
    if (!c.eventName.empty()) ASSERT_TRUE(eventually([&] { return !events.seen().empty(); }));
    for (int i = 0; i < 3; ++i) drainEngine();  // events go out through the loop
    const auto seen = events.seen();
    if (c.eventName.empty()) {
      EXPECT_TRUE(seen.empty());
    } else {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].first, c.eventName);
      EXPECT_EQ(seen[0].second, c.event);
    }
    // The pause state is read on the engine thread.
    EXPECT_EQ(onEngine([&] { return prefs.isPaused(); }), c.paused);
    EXPECT_EQ(onEngine([&] { return prefs.pauseEndTime(); }), c.pauseEnd);
    bool errorLine = false;
    for (const auto& line : log.lines())
      if (line.rfind("E:[gRPC]", 0) == 0) errorLine = true;
    EXPECT_EQ(errorLine, c.errorLine);
  }
}

TEST_F(ServerMessagesTest, CancelOrderRunsTheTenderCommandAndReportsItsResult) {
  open();
  // The message gives no cancel method.
  ASSERT_EQ(sim_.pushMessage(message("C1", R"({"cmd":"cancelOrder","salesId":"S-77","amount":1500})")), 1);
  // Two acknowledgements: the receipt and the command's result.
  ASSERT_TRUE(eventually([&] { return acks().size() == 2; }));
  // Both go out without waiting for each other, so they may cross on the way.
  auto got = acks();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"C1:200:received (gRPC)", "C1:500:Already canceled"}));
  const auto calls = onEngine([&] { return tender_->calls; });
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, "cancelPayment");
  // The missing cancel method is passed on as null.
  EXPECT_EQ(calls[0].second,
            (Json{{"salesId", "S-77"}, {"amount", 1500}, {"cancelMethod", nullptr}}));
}

TEST_F(ServerMessagesTest, DownloadCommandsRaiseTheirStateChangeAlsoWhenRefused) {
  open();
  backoffice::Step refused;
  refused.resCode = "99";
  refused.resMessage = "not now";
  // Both download replies are refusals, yet each command must still raise its state change.
  sim_.script(kItemTables, {refused});
  sim_.script(kAllTables, {refused});
  Events events({"STATE_CHANGE"});
  sim_.pushMessage(message("D1", R"({"cmd":"downloadMenus"})"));
  ASSERT_TRUE(eventually([&] { return events.seen().size() == 1; }));
  sim_.pushMessage(message("D2", R"({"cmd":"downloadAll"})"));
  ASSERT_TRUE(eventually([&] { return events.seen().size() == 2; }));
  EXPECT_EQ(events.seen()[0].second, (Json{{"state", "menuDownload"}}));
  EXPECT_EQ(events.seen()[1].second, (Json{{"state", "allDownload"}}));
  // Each refused download was asked for exactly once.
  EXPECT_EQ(sim_.received(kItemTables).size(), 1u);
  EXPECT_EQ(sim_.received(kAllTables).size(), 1u);

  // A download that throws (the server fails the call) raises nothing: only an error line.
  backoffice::Step broken;
  // A gRPC status error fails the call itself, unlike a refusal code inside a normal reply.
  broken.status = grpc::StatusCode::FAILED_PRECONDITION;
  broken.message = "store closed";
  sim_.script(kAllTables, {broken});
  sim_.script(kItemTables, {broken});
  LogCapture log;
  sim_.pushMessage(message("D3", R"({"cmd":"downloadAll"})"));
  sim_.pushMessage(message("D4", R"({"cmd":"downloadMenus"})"));
  ASSERT_TRUE(eventually([&] {
    return countIn(log, "E:[gRPC]Download all tables: ") == 1 &&
           countIn(log, "E:[gRPC]Download menus: ") == 1;
  }));
  // After draining, the count is still 2: the downloads that threw raised no event.
  for (int i = 0; i < 3; ++i) drainEngine();
  EXPECT_EQ(events.seen().size(), 2u);
}

TEST_F(ServerMessagesTest, ThePingRepeatsTheOpeningMessageWhileTheStreamIsOpen) {
  open();
  LogCapture log;
  ASSERT_TRUE(eventually([&] { return onEngine([&] { return ping_->pending(); }) == 1; }));
  // Releasing the one pending ping sleep makes the loop send its opening message again.
  EXPECT_EQ(onEngine([&] { return ping_->release(); }), 1);
  ASSERT_TRUE(eventually([&] { return sim_.received(kListen).size() == 2; }));
  const auto messages = sim_.received(kListen);
  EXPECT_EQ(messages[0].bytes, messages[1].bytes);  // same header, stamp and number
  // Two sleeps are recorded: the one released and the next one the loop began.
  EXPECT_EQ(onEngine([&] { return ping_->sleeps.size(); }), 2u);

  // After the stream is stopped a sleep is still pending; releasing it must send nothing.
  onEngine([&] { client().stopListening(); });
  ASSERT_TRUE(eventually([&] { return sim_.openStreams() == 0; }));
  ASSERT_TRUE(eventually([&] { return onEngine([&] { return ping_->pending(); }) == 1; }));
  EXPECT_EQ(onEngine([&] { return ping_->release(); }), 1);
  drainEngine();
  EXPECT_EQ(sim_.received(kListen).size(), 2u);  // a tick after the close sends nothing
}

TEST_F(ServerMessagesTest, AnEndedStreamReopensByTheThirtySecondRule) {
  open();
  // Ended after 10 s: the next attempt waits 30 s.
  onEngine([&] { reconnect_->advance(10s); });
  EXPECT_EQ(sim_.endStreams(), 1);
  ASSERT_TRUE(eventually([&] { return onEngine([&] { return reconnect_->pending(); }) == 1; }));
  EXPECT_EQ(sim_.openStreams(), 0);
  // A stream that lasted 10 s waits 30 s before it reopens.
  EXPECT_EQ(onEngine([&] { return reconnect_->sleeps; }), std::vector<std::chrono::seconds>{30s});
  onEngine([&] { reconnect_->release(); });
  ASSERT_TRUE(eventually([&] { return sim_.openStreams() == 1; }));

  // Ended after 45 s: at once.
  onEngine([&] { reconnect_->advance(45s); });
  EXPECT_EQ(sim_.endStreams(), 1);
  ASSERT_TRUE(eventually([&] { return sim_.received(kListen).size() == 3; }));
  // No new sleep was added: the stream that lasted 45 s reopened without waiting.
  EXPECT_EQ(onEngine([&] { return reconnect_->sleeps.size(); }), 1u);

  // Status 16: a new login first, then the stream again.
  const auto logins = sim_.authRequests().size();
  onEngine([&] { reconnect_->advance(45s); });
  // UNAUTHENTICATED ends the stream; the client logs in again before reopening, which shows as one
  // more auth request.
  EXPECT_EQ(sim_.endStreams(grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "expired")), 1);
  ASSERT_TRUE(eventually([&] { return sim_.received(kListen).size() == 4; }));
  EXPECT_EQ(relogins_, 1);
  EXPECT_EQ(sim_.authRequests().size(), logins + 1);
}

TEST_F(ServerMessagesTest, SendMessageNeedsAnAddresseeAndReportsTheServersVerdict) {
  ASSERT_TRUE(login());
  // Without a "to" field the command fails with 400 and sends nothing.
  const Json noTo = invoke("sync.sendMessage", {{"title", "hi"}});
  EXPECT_EQ(Pelmo::resCode(noTo), 400);
  EXPECT_EQ(Pelmo::resMessage(noTo), "To field required");
  // A non-boolean urgent fails with 500 and a message naming the field; neither bad call reaches
  // the server.
  const Json wrongKind = invoke("sync.sendMessage", {{"to", "HQ"}, {"urgent", "yes"}});
  EXPECT_EQ(Pelmo::resCode(wrongKind), 500);
  EXPECT_NE(Pelmo::resMessage(wrongKind).find("urgent"), std::string::npos);
  EXPECT_TRUE(sim_.received(kSend).empty());

  const Json ok = invoke("sync.sendMessage", {{"to", "HQ"}, {"title", "Paper"}, {"urgent", true}});
  EXPECT_EQ(Pelmo::resCode(ok), 200);
  EXPECT_EQ(Pelmo::resMessage(ok), "success");
  const auto sentMessages = sent<Notification>(kSend);
  ASSERT_EQ(sentMessages.size(), 1u);
  EXPECT_EQ(sentMessages[0].content().to(), "HQ");
  EXPECT_EQ(sentMessages[0].content().title(), "Paper");
  // Fields left out of the command go out empty, and so does the id.
  EXPECT_EQ(sentMessages[0].content().content(), "");
  EXPECT_TRUE(sentMessages[0].content().urgent());
  EXPECT_EQ(sentMessages[0].content().id(), "");

  backoffice::Step refused;
  refused.resCode = "01";
  // A refusal code from the server turns into 500 "fail".
  sim_.script(kSend, {refused});
  const Json fail = invoke("sync.sendMessage", {{"to", "HQ"}});
  EXPECT_EQ(Pelmo::resCode(fail), 500);
  EXPECT_EQ(Pelmo::resMessage(fail), "fail");
}

}  // namespace
}  // namespace pelmo::testing
