// The asynchronous exchange through the C exports: results arrive at the registered
// receiver, in the order of the receive steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "Common/Port/PortTypes.h"
#include "Common/TelegramMake/TelegramMake.h"
#include "LinkLibrary.h"
#include "TermSim.h"

namespace vst::test {
namespace {

// Collects the delivered results; `WaitFor` blocks until a final one (1000-1002).
class Results {
 public:
  Results() : m_receiver{&Results::Deliver, this} {}
  VstResultReceiver* Handle() { return &m_receiver; }

  std::vector<long long> WaitForEnd(std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(m_mutex);
    m_cv.wait_for(lock, limit, [this] { return m_ended; });
    return m_values;
  }
  std::vector<long long> WaitForCount(std::size_t n) {
    std::unique_lock lock(m_mutex);
    m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_values.size() >= n; });
    return m_values;
  }
  std::vector<long long> Values() {
    std::lock_guard lock(m_mutex);
    return m_values;
  }

 private:
  static void Deliver(void* context, unsigned message, intptr_t wParam, intptr_t lParam) {
    auto* self = static_cast<Results*>(context);
    std::lock_guard lock(self->m_mutex);
    EXPECT_EQ(message, 0x412u);
    EXPECT_EQ(wParam, 1);
    self->m_values.push_back(lParam);
    if (lParam >= 1000 && lParam <= 1002) self->m_ended = true;
    self->m_cv.notify_all();
  }

  VstResultReceiver m_receiver;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<long long> m_values;
  bool m_ended = false;
};

void SetApproval(const LinkLibrary& lib) {
  lib.InitData();
  lib.VSTSetData("0062", "0101");
  lib.VSTSetData("0064", "1100");
}

CStringMap ParseRequest(const std::string& frame) {
  CTelegramMake make;
  TelegramItems items;
  CStringMap map;
  if (make.MessageRcvParser(frame.data(), frame.size(), items) >= 0)
    make.MessageMapRcvMake(kKeyTypeCode, items, map);
  return map;
}

TEST(AsyncExchange, ApprovalReportsAckTelegramAndEnd) {
  const auto& lib = Lib();
  termsim::TermSim sim;
  sim.QueueScript("ack gate reply read pause:150 dle hold");
  SetApproval(lib);
  Results results;
  const int sent = lib.VSTTcpSend(1, "127.0.0.1", sim.Port(), 30, results.Handle());
  EXPECT_GT(sent, 0);
  // The reply follows once the acknowledgement was read on its own, however slow the reader.
  EXPECT_EQ(results.WaitForCount(1), (std::vector<long long>{0}));
  sim.OpenGate();
  // 0: acknowledgement; 1: the row of reply layout 0102; 1000: ended after a reply.
  EXPECT_EQ(results.WaitForEnd(), (std::vector<long long>{0, 1, 1000}));
  EXPECT_STREQ(lib.VSTGetDataRet(1, "0073"), "00");
  EXPECT_EQ(lib.GetExitErrorCode(), 1);
  sim.Stop();  // returns only once the library closed the connection
  const auto sessions = sim.Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].received, "\x06\x06\x06");
  // The receive wait travels in FILLER1: at least 45 s, as digit count and value.
  EXPECT_EQ(ParseRequest(sessions[0].request)["0004"], "9900245");
}

TEST(AsyncExchange, NakIsAnsweredWithEotAndEndsTheThread) {
  const auto& lib = Lib();
  termsim::TermSim sim;
  sim.QueueScript("nak read hold");
  SetApproval(lib);
  Results results;
  ASSERT_GT(lib.VSTTcpSend(1, "127.0.0.1", sim.Port(), 60, results.Handle()), 0);
  EXPECT_EQ(results.WaitForEnd(), (std::vector<long long>{1002}));
  EXPECT_EQ(lib.GetExitErrorCode(), -100);
  sim.Stop();
  EXPECT_EQ(sim.Sessions().at(0).received, "\x04\x04\x04");
  EXPECT_EQ(ParseRequest(sim.Sessions().at(0).request)["0004"], "9900260");
}

TEST(AsyncExchange, StatusEventIsReportedWithoutAnAnswer) {
  const auto& lib = Lib();
  termsim::TermSim sim;
  sim.QueueScript("ack gate evt:07 gate reply read pause:150 dle hold");
  SetApproval(lib);
  Results results;
  ASSERT_GT(lib.VSTTcpSend(1, "127.0.0.1", sim.Port(), 30, results.Handle()), 0);
  EXPECT_EQ(results.WaitForCount(1), (std::vector<long long>{0}));
  sim.OpenGate();
  EXPECT_EQ(results.WaitForCount(2), (std::vector<long long>{0, 1003}));
  sim.OpenGate();
  EXPECT_EQ(results.WaitForEnd(), (std::vector<long long>{0, 1003, 1, 1000}));
  EXPECT_STREQ(lib.VSTStateGetDataRet(), "07");
  sim.Stop();
  EXPECT_EQ(sim.Sessions().at(0).received, "\x06\x06\x06");
}

TEST(AsyncExchange, SilenceEndsWithTheReceiveFailure) {
  const auto& lib = Lib();
  termsim::TermSim sim;
  sim.QueueScript("hold");
  SetApproval(lib);
  Results results;
  ASSERT_GT(lib.VSTTcpSend(1, "127.0.0.1", sim.Port(), 30, results.Handle()), 0);
  EXPECT_EQ(results.WaitForEnd(), (std::vector<long long>{1002}));
  EXPECT_EQ(lib.GetExitErrorCode(), -612);
}

TEST(AsyncExchange, SecondRequestRidesTheRunningThread) {
  const auto& lib = Lib();
  termsim::TermSim sim;
  // One connection: the first request is acknowledged, the second one is read as
  // bytes of the session, then the reply ends the exchange.
  sim.QueueScript("ack read pause:150 reply read pause:150 dle hold");
  SetApproval(lib);
  Results results;
  ASSERT_GT(lib.VSTTcpSend(1, "127.0.0.1", sim.Port(), 30, results.Handle()), 0);
  results.WaitForCount(1);
  ASSERT_GT(lib.VSTTcpSend(1, "127.0.0.1", sim.Port(), 30, results.Handle()), 0);
  EXPECT_EQ(results.WaitForEnd(), (std::vector<long long>{0, 1, 1000}));
  sim.Stop();
  EXPECT_EQ(sim.Connections(), 1);
}

TEST(AsyncExchange, NoReceiverMeansNoThreadWork) {
  const auto& lib = Lib();
  termsim::TermSim sim;
  sim.QueueScript("ack hold");
  SetApproval(lib);
  ASSERT_GT(lib.VSTTcpSend(1, "127.0.0.1", sim.Port(), 30, nullptr), 0);
  // The request went out; a synchronous exchange afterwards takes over cleanly.
  sim.QueueScript("ack reply read dle hold");
  EXPECT_EQ(lib.VSTTcpSendRcv(1, "127.0.0.1", sim.Port(), 30), 1);
}

TEST(AsyncExchange, SynchronousExchangeStopsAWaitingThreadWithoutDelivery) {
  const auto& lib = Lib();
  termsim::TermSim sim;
  sim.QueueScript("hold");
  SetApproval(lib);
  Results results;
  ASSERT_GT(lib.VSTTcpSend(1, "127.0.0.1", sim.Port(), 30, results.Handle()), 0);
  sim.QueueScript("ack+reply read dle hold");
  EXPECT_EQ(lib.VSTTcpSendRcv(1, "127.0.0.1", sim.Port(), 30), 1);
  EXPECT_TRUE(results.Values().empty());
  lib.InitData();
}

TEST(AsyncExchange, ConnectFailuresComeBackAtOnce) {
  const auto& lib = Lib();
  Results results;
  termsim::TermSim sim;
  const auto port = sim.Port();
  sim.Stop();
  SetApproval(lib);
  EXPECT_EQ(lib.VSTTcpSend(1, "127.0.0.1", port, 30, results.Handle()), -603);
  EXPECT_EQ(lib.VSTTcpSend(1, "", port, 30, results.Handle()), -617);
  EXPECT_TRUE(results.Values().empty());
}

struct SplitCase {
  const char* name;
  std::string script;
  std::vector<long long> results;
  int exitCode;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.name;
}

// Closing EOTs in the read of the terminal's last ACK end the exchange at once, as they
// do in a read of their own: a reply sent after them is neither read nor acknowledged.
TEST(AsyncExchange, EotsJoinedToAnAckEndTheExchangeAtOnce) {
  struct Case {
    const char* script;
    std::string acks;  // what the library sends back
    long long replies;
  } cases[] = {
      {"ack pause:150 ack+eot pause:300 reply hold", "", 0},
      {"ack pause:150 reply+ack+eot pause:300 reply hold", "\x06\x06\x06", 1},
      {"ack+reply+ack+eot pause:300 reply hold", "\x06\x06\x06", 1},
  };
  const auto& lib = Lib();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    termsim::TermSim sim;
    sim.QueueScript(c.script);
    SetApproval(lib);
    Results results;
    ASSERT_GT(lib.VSTTcpSend(1, "127.0.0.1", sim.Port(), 30, results.Handle()), 0);
    const std::vector<long long> values = results.WaitForEnd();
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 1002);
    EXPECT_EQ(std::count(values.begin(), values.end(), 1), c.replies);
    sim.Stop();
    const auto sessions = sim.Sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].received, c.acks);
  }
}

class AsyncSplitReply : public ::testing::TestWithParam<SplitCase> {};

// However TCP cuts or joins the terminal's bytes, the approval is acknowledged, kept
// and reported, and the end mark ends the exchange at once.
TEST_P(AsyncSplitReply, EndsAsTheReplyInOneRead) {
  const auto& c = GetParam();
  const auto& lib = Lib();
  termsim::TermSim sim;
  sim.QueueScript(c.script);
  SetApproval(lib);
  Results results;
  ASSERT_GT(lib.VSTTcpSend(1, "127.0.0.1", sim.Port(), 30, results.Handle()), 0);
  // Where the acknowledgement comes apart, the reply's bytes follow once it was read.
  if (c.script.find(" gate ") != std::string::npos) {
    EXPECT_EQ(results.WaitForCount(1), (std::vector<long long>{0}));
    sim.OpenGate();
  }
  EXPECT_EQ(results.WaitForEnd(), c.results);
  EXPECT_EQ(lib.GetExitErrorCode(), c.exitCode);
  EXPECT_STREQ(lib.VSTGetDataRet(c.exitCode, "0073"), "00");
  sim.Stop();
  const auto sessions = sim.Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  std::string acks;
  for (int i = 0; i < c.exitCode; ++i) acks += "\x06\x06\x06";
  EXPECT_EQ(sessions[0].received, acks);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, AsyncSplitReply,
    ::testing::Values(
        SplitCase{"InsideTheHeader", "ack gate cut:3 pause:150 from:3 read pause:150 dle hold",
                  {0, 1, 1000}, 1},
        SplitCase{"InsideAField", "ack gate cut:47 pause:150 from:47 read pause:150 dle hold",
                  {0, 1, 1000}, 1},
        SplitCase{"BeforeEtx", "ack gate cut:-2 pause:150 from:-2 read pause:150 dle hold",
                  {0, 1, 1000}, 1},
        SplitCase{"BeforeTheCheckByte",
                  "ack gate cut:-1 pause:150 from:-1 read pause:150 dle hold", {0, 1, 1000},
                  1},
        SplitCase{"ReplyAndDleInOneWrite", "ack gate reply+dle read hold", {0, 1, 1000}, 1},
        SplitCase{"AckReplyAndDleInOneWrite", "ack+reply+dle read hold", {1, 1000}, 1},
        SplitCase{"SplitReplyWhoseRestCarriesTheDle",
                  "ack gate cut:30 pause:150 from:30+dle read hold", {0, 1, 1000}, 1},
        SplitCase{"TwoRepliesInOneWrite", "ack gate reply+reply read read pause:150 dle hold",
                  {0, 1, 1, 1000}, 2}),
    [](const ::testing::TestParamInfo<SplitCase>& p) { return p.param.name; });

}  // namespace
}  // namespace vst::test
