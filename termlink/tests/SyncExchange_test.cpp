// The synchronous exchange through the C exports, against the terminal simulator.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <type_traits>

#include "LinkLibrary.h"
#include "TermSim.h"

namespace vst::test {
namespace {

// The exports carry the types of the interface the kiosk binds.
static_assert(std::is_same_v<decltype(&::InitData), int32_t (*)()>);
// Each assertion fails the build if the header's declaration of an export drifts from the
// signature the kiosk binds, so a changed parameter or return type is caught before any test runs.
static_assert(std::is_same_v<decltype(&::VSTSetData), int32_t (*)(const char*, const char*)>);
static_assert(std::is_same_v<decltype(&::VSTGetDataRet), const char* (*)(int32_t, const char*)>);
static_assert(std::is_same_v<decltype(&::VSTTcpSendRcv),
                             int32_t (*)(int32_t, const char*, int32_t, int32_t)>);
static_assert(std::is_same_v<decltype(&::DecodeBASE64), int32_t (*)(const char*, int32_t, char*)>);

// Three ACK bytes are the library's acknowledgement of a reply, and three EOT bytes are its answer
// to a NAK; the table compares Session.received against these.
const std::string kAck3 = "\x06\x06\x06";
const std::string kEot3 = "\x04\x04\x04";

// The kiosk's approval request.
void SetApproval(const LinkLibrary& lib) {
  // InitData runs first so that fields left in the send map by an earlier test do not travel in
  // this request; otherwise the map survives between exchanges (see SendMap).
  lib.InitData();
  lib.VSTSetData("0062", "0101");
  lib.VSTSetData("0021", "01");
  lib.VSTSetData("0064", "1100");
  lib.VSTSetData("0094", "00");
  lib.VSTSetData("0058", "2");
}

// Repeat("reply read ", 11) builds the script text for eleven rounds of reply and acknowledgement.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// One row of the table: the script for the single connection, and what the library must return,
// send back and leave in its receive maps afterwards.
struct ExchangeCase {
  const char* name;
  std::string script;
  int result;
  std::string sentBack;      // what the library sends after its request
  const char* responseCode;  // field 0073 of receive map 1 ("" when none)
  const char* state;         // the status code ("" when none)
};

// Lets gtest print the case name instead of the struct's bytes in test names and failure messages.
void PrintTo(const ExchangeCase& c, std::ostream* os) {
  *os << c.name;
}

class SyncExchange : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(SyncExchange, GivesTheResultAndTheReplyFields) {
  const auto& c = GetParam();
  const auto& lib = Lib();
  termsim::TermSim sim;
  sim.QueueScript(c.script);
  SetApproval(lib);
  EXPECT_EQ(lib.VSTTcpSendRcv(1, "127.0.0.1", sim.Port(), 30), c.result);
  // Sessions() lists only finished sessions, so the server is stopped before the one session is
  // compared.
  sim.Stop();
  const auto sessions = sim.Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].received, c.sentBack);
  EXPECT_STREQ(lib.VSTGetDataRet(1, "0073"), c.responseCode);
  EXPECT_STREQ(lib.VSTStateGetDataRet(), c.state);
}

// Worked case: EleventhReplyIsAcknowledgedAndDropped sends 11 replies, each read after its ACK.
// The library therefore sends 11 times ACK ACK ACK, yet it returns 10 and keeps only that many.
// Silence and PeerClosesAtOnce both end with -104, whether nothing arrives or the connection
// closes at once.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SyncExchange,
    ::testing::Values(
        ExchangeCase{"Approval", "ack reply read dle hold", 1, kAck3, "00", ""},
        ExchangeCase{"AckAndReplyInOneChunk", "ack+reply read close", 1, kAck3, "00", ""},
        ExchangeCase{"ReplySplitOverTwoReads",
                     "ack pause:150 cut:20 pause:150 from:20 read dle hold", 1, kAck3, "00", ""},
        ExchangeCase{"StillIncompleteAfterJoin", "ack pause:150 cut:10 pause:150 cut:10 hold", -102,
                     "", "", ""},
        ExchangeCase{"PeerClosesMidFrame", "ack pause:150 cut:20 pause:150 close", -104, "", "",
                     ""},
        ExchangeCase{"JoinedFrameLargerThanTheBuffer",
                     "ack pause:150 long:3000 pause:150 long:2000 hold", -102, "", "", ""},
        ExchangeCase{"Nak", "nak read hold", -100, kEot3, "", ""},
        ExchangeCase{"UserCancelThenDle", "ff pause:150 dle hold", -101, "", "", ""},
        ExchangeCase{"UserCancelWithDle", "ffdle hold", -101, "", "", ""},
        ExchangeCase{"SingleAckByteIsWrongData", "ack1 hold", -103, "", "", ""},
        ExchangeCase{"WrongData", "wrong hold", -103, "", "", ""},
        ExchangeCase{"DleFirst", "dle hold", -1, "", "", ""},
        ExchangeCase{"AckThenDle", "ack pause:150 dle hold", 0, "", "", ""},
        ExchangeCase{"AckAndDleChunkThenDle", "ackdle pause:150 dle hold", 4, "", "", ""},
        ExchangeCase{"StatusEventThenDle", "ack pause:150 evt:07 pause:150 dle hold", 50, "", "",
                     "07"},
        ExchangeCase{"StatusEventBeforeReply", "ack pause:150 evt:07 pause:150 reply read dle hold",
                     1, kAck3, "00", "07"},
        ExchangeCase{"TrailingEotAfterReply", "ack+reply read eot hold", 1, kAck3, "00", ""},
        ExchangeCase{"UnknownReplyLayoutIsCountedButEmpty", "ack reply:7777 read dle hold", 1,
                     kAck3, "", ""},
        ExchangeCase{"Silence", "hold", -104, "", "", ""},
        ExchangeCase{"PeerClosesAtOnce", "close", -104, "", "", ""},
        ExchangeCase{"EleventhReplyIsAcknowledgedAndDropped",
                     "ack " + Repeat("reply read ", 11) + "dle hold", 10, Repeat(kAck3, 11), "00",
                     ""},
        // TCP keeps no message bounds: however the bytes are cut or joined, the
        // exchange ends as it does for the reply in one read.
        ExchangeCase{"ReplySplitInsideTheHeader",
                     "ack pause:150 cut:3 pause:150 from:3 read dle hold", 1, kAck3, "00", ""},
        ExchangeCase{"ReplySplitInsideAField",
                     "ack pause:150 cut:47 pause:150 from:47 read dle hold", 1, kAck3, "00", ""},
        ExchangeCase{"ReplySplitBeforeEtx",
                     "ack pause:150 cut:-2 pause:150 from:-2 read dle hold", 1, kAck3, "00", ""},
        ExchangeCase{"ReplySplitBeforeTheCheckByte",
                     "ack pause:150 cut:-1 pause:150 from:-1 read dle hold", 1, kAck3, "00", ""},
        ExchangeCase{"ReplyAndDleInOneWrite", "ack pause:150 reply+dle read hold", 1, kAck3, "00",
                     ""},
        ExchangeCase{"AckReplyAndEotInOneWrite", "ack+reply+eot read hold", 1, kAck3, "00", ""},
        ExchangeCase{"SplitReplyWhoseRestCarriesTheDle",
                     "ack pause:150 cut:30 pause:150 from:30+dle read hold", 1, kAck3, "00", ""},
        ExchangeCase{"TwoRepliesInOneWrite", "ack pause:150 reply+reply read read dle hold", 2,
                     kAck3 + kAck3, "00", ""},
        ExchangeCase{"SecondOfTwoRepliesSplit",
                     "ack pause:150 reply+cut:50 pause:150 from:50 read read dle hold", 2,
                     kAck3 + kAck3, "00", ""},
        ExchangeCase{"StatusEventAndDleInOneWrite", "ack pause:150 evt:07+dle hold", 50, "", "",
                     "07"},
        // Closing EOTs in the read of the terminal's last ACK end the exchange as they do
        // in a read of their own: nothing sent after them is read.
        ExchangeCase{"AckAndEotInOneWrite", "ack pause:150 ack+eot pause:300 reply hold", -103, "",
                     "", ""},
        ExchangeCase{"ReplyAckAndEotInOneWrite",
                     "ack pause:150 reply+ack+eot pause:300 reply hold", 1, kAck3, "00", ""}),
    [](const ::testing::TestParamInfo<ExchangeCase>& p) { return p.param.name; });

// The simulator is stopped, so nothing listens on its port. A reachable but refused address gives
// -603, as do an over-long address and a non-numeric one, while an empty or null address gives
// -617.
TEST(SyncExchangeConnect, RefusedAddressesGiveTheirCodes) {
  const auto& lib = Lib();
  termsim::TermSim sim;
  const auto port = sim.Port();
  sim.Stop();  // nothing listens there any more
  SetApproval(lib);
  EXPECT_EQ(lib.VSTTcpSendRcv(1, "127.0.0.1", port, 30), -603);
  EXPECT_EQ(lib.VSTTcpSendRcv(1, "", port, 30), -617);
  EXPECT_EQ(lib.VSTTcpSendRcv(1, nullptr, port, 30), -617);
  EXPECT_EQ(lib.VSTTcpSendRcv(1, "127.000.000.0001", port, 30), -603);  // 16 characters
  EXPECT_EQ(lib.VSTTcpSendRcv(1, "not-an-address", port, 30), -603);
}

// With the default script set to hold, any connection would be recorded. Each recorded request
// must be empty, so a refused request never reaches the terminal.
TEST(SyncExchangeRequest, BadRequestsAreRefusedBeforeSending) {
  const auto& lib = Lib();
  termsim::TermSim sim;
  sim.SetDefaultScript("hold");
  lib.InitData();
  EXPECT_EQ(lib.VSTTcpSendRcv(1, "127.0.0.1", sim.Port(), 30), -52);  // no service type
  lib.VSTSetData("0062", "0000");
  EXPECT_EQ(lib.VSTTcpSendRcv(1, "127.0.0.1", sim.Port(), 30), -52);  // no layout
  sim.Stop();
  for (const auto& s : sim.Sessions()) EXPECT_EQ(s.request, "");
}

// VSTGetData copies a field of receive map 1 and returns its length. Map numbers 0 and 11, the
// unfilled map 2, absent keys and null keys are refused with -51. VSTGetDataRet answers those same
// cases with an empty string, never null.
TEST(ReceiveMaps, AnswerTheGetExportsAsTheInterfaceSays) {
  const auto& lib = Lib();
  termsim::TermSim sim;
  SetApproval(lib);
  // With nothing received yet and a null buffer, the status export gives -51.
  EXPECT_EQ(lib.VSTStateGetData(nullptr), -51);
  ASSERT_EQ(lib.VSTTcpSendRcv(1, "127.0.0.1", sim.Port(), 30), 1);

  // Filling the buffer with '#' shows how far the copy wrote: the byte after the value stays '#',
  // which proves no terminator is added.
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(lib.VSTGetData(1, "0073", buffer), 2);
  EXPECT_EQ(std::string(buffer, 3), "00#");  // no terminating zero
  EXPECT_EQ(lib.VSTGetData(1, "0064", buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "1100");
  EXPECT_EQ(lib.VSTGetData(0, "0073", buffer), -51);
  EXPECT_EQ(lib.VSTGetData(11, "0073", buffer), -51);
  EXPECT_EQ(lib.VSTGetData(2, "0073", buffer), -51);
  EXPECT_EQ(lib.VSTGetData(1, "0075", buffer), -51);  // not in the reply
  EXPECT_EQ(lib.VSTGetData(1, nullptr, buffer), -51);

  const char* amount = lib.VSTGetDataRet(1, "0064");
  ASSERT_NE(amount, nullptr);
  EXPECT_STREQ(amount, "1100");
  const char* missing = lib.VSTGetDataRet(1, "0075");
  ASSERT_NE(missing, nullptr);
  EXPECT_STREQ(missing, "");
  EXPECT_STREQ(lib.VSTGetDataRet(1, nullptr), "");

  // InitData also empties the receive maps and the status code, so every get export falls back to
  // -51 or an empty string.
  lib.InitData();
  EXPECT_EQ(lib.VSTGetData(1, "0073", buffer), -51);
  EXPECT_STREQ(lib.VSTGetDataRet(1, "0073"), "");
  EXPECT_EQ(lib.VSTStateGetData(buffer), -51);
  EXPECT_STREQ(lib.VSTStateGetDataRet(), "");
}

TEST(ReceiveMaps, StatusCodeIsCopiedWithoutTerminator) {
  const auto& lib = Lib();
  termsim::TermSim sim;
  sim.QueueScript("ack pause:150 evt:42 pause:150 dle hold");
  SetApproval(lib);
  // A status event 42 followed by DLE with no reply ends the exchange with 50 and leaves the code
  // 42 for the status exports.
  ASSERT_EQ(lib.VSTTcpSendRcv(1, "127.0.0.1", sim.Port(), 30), 50);
  char buffer[8] = "#######";
  EXPECT_EQ(lib.VSTStateGetData(buffer), 2);
  EXPECT_EQ(std::string(buffer, 3), "42#");
}

TEST(SendMap, SurvivesUntilInitDataAndEmptyKeysAreRefused) {
  const auto& lib = Lib();
  termsim::TermSim sim;
  SetApproval(lib);
  // VSTSetData returns 0 for an empty or null key and 1 when it stores the value.
  EXPECT_EQ(lib.VSTSetData("", "x"), 0);
  EXPECT_EQ(lib.VSTSetData(nullptr, "x"), 0);
  EXPECT_EQ(lib.VSTSetData("0094", nullptr), 1);  // stored as an empty value
  lib.VSTSetData("0094", "00");
  ASSERT_EQ(lib.VSTTcpSendRcv(1, "127.0.0.1", sim.Port(), 30), 1);
  lib.VSTSetData("0064", "2200");  // the rest of the first request is sent again
  ASSERT_EQ(lib.VSTTcpSendRcv(1, "127.0.0.1", sim.Port(), 30), 1);
  EXPECT_STREQ(lib.VSTGetDataRet(1, "0064"), "2200");
  sim.Stop();
  const auto sessions = sim.Sessions();
  ASSERT_EQ(sessions.size(), 2u);
  // The expected second request is the first one with the amount 1100 replaced by 2200. Every byte
  // except the last, the check byte, must match.
  std::string expected = sessions[0].request;
  const auto at = expected.find("1100");
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, 4, "2200");
  EXPECT_EQ(sessions[1].request.substr(0, sessions[1].request.size() - 1),
            expected.substr(0, expected.size() - 1));  // the check byte differs
}

// DecodeBASE64 writes the decoded bytes as hex and returns the hex length: 4 input characters
// decode to 3 bytes, giving 6 hex digits. A space in the input gives -1, and a null input or
// output gives 0.
TEST(Decoding, Base64ExportsWriteHexAndFiles) {
  const auto& lib = Lib();
  char hex[16] = {};
  EXPECT_EQ(lib.DecodeBASE64("YWJj", 4, hex), 6);
  EXPECT_STREQ(hex, "616263");
  EXPECT_EQ(lib.DecodeBASE64("YW Jj", 5, hex), -1);
  EXPECT_EQ(lib.DecodeBASE64(nullptr, 4, hex), 0);
  EXPECT_EQ(lib.DecodeBASE64("YWJj", 4, nullptr), 0);
  const std::string path = lib.logFolder + "/decoded.bin";
  // DecodeBASE64Bmp writes the decoded bytes to the file and returns their count, 3 here, or -200
  // when the file's folder does not exist.
  EXPECT_EQ(lib.DecodeBASE64Bmp("YWJj", 4, path.c_str()), 3);
  EXPECT_EQ(lib.DecodeBASE64Bmp("YWJj", 4, (lib.logFolder + "/no/such/dir/x").c_str()), -200);
  EXPECT_EQ(lib.BmpToEncSign("0123456789abcdef", "0", nullptr, nullptr, nullptr), -150);
}

}  // namespace
}  // namespace vst::test
