/*
 * Checks the telegram builder and parser end to end. Requests are built the controller's way and
 * compared byte for byte, while replies are built from readable patterns and split into maps. A
 * table restates every layout's data fields, so the field order of each service code is pinned.
 * Boundary tests cover the buffer limit, field maxima, truncated input and bytes past a frame. The
 * frame check is exercised case by case.
 */
#include "Common/TelegramMake/TelegramMake.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Common/TelegramMake/TelegramFrame.h"
#include "Common/TelegramMake/TelegramTables.h"

namespace vst {
namespace {

// Frames are written with "^" for STX, "|" for FS and "$" for ETX.
std::string Frame(std::string_view pattern) {
  std::string out;
  // Every other character passes through, so digits and letters read as themselves.
  for (char c : pattern) out += c == '^' ? kStx : c == '|' ? kFs : c == '$' ? kEtx : c;
  return out;
}

// Restates MessageMake's rule: the XOR of every byte after STX up to the end of the argument, with
// bit 5 set.
char CheckByte(const std::string& frameWithoutCheck) {
  unsigned char x = 0;
  for (std::size_t i = 1; i < frameWithoutCheck.size(); ++i)
    x ^= static_cast<unsigned char>(frameWithoutCheck[i]);
  return static_cast<char>(x | 0x20);
}

// Builds a request the way the controller does: defaults, caller values, frame.
int Build(const std::string& code, const CStringMap& send, std::string& frame, int keyType = 1,
          std::size_t capacity = CTelegramMake::kMaxRequestFrame) {
  CTelegramMake make;
  TelegramItems items;
  // An unknown code stops here with -51, before any values are set.
  const int layout = make.MessageMapInit(code, items);
  if (layout < 0) return layout;
  EXPECT_EQ(make.MessageMapSetData(keyType, send, items), 1);
  std::vector<char> buffer(capacity);
  const int n = make.MessageMake(items, buffer.data(), buffer.size());
  // `frame` is written only on success; on failure it keeps what it held.
  if (n > 0) frame.assign(buffer.data(), static_cast<std::size_t>(n));
  return n;
}

// Returns the parser's layout through `result`. The map is filled only when a layout was found, so
// a refused frame yields an empty map.
CStringMap Parse(const std::string& frame, int keyType, int* result = nullptr) {
  CTelegramMake make;
  TelegramItems items;
  CStringMap rcv;
  const int layout = make.MessageRcvParser(frame.data(), frame.size(), items);
  if (result != nullptr) *result = layout;
  if (layout >= 0) make.MessageMapRcvMake(keyType, items, rcv);
  return rcv;
}

// Field names as CP949 bytes, which are the keys under key types other than 1.
const std::string kApprovalAmountName = "\xBD\xC2\xC0\xCE\xB1\xDD\xBE\xD7";        // 승인금액
const std::string kResponseCodeName = "\xC0\xC0\xB4\xE4\xC4\xDA\xB5\xE5";          // 응답코드
const std::string kServiceTypeName = "\xBC\xAD\xBA\xF1\xBD\xBA \xC0\xAF\xC7\xFC";  // 서비스 유형

// The frame counts 29 bytes up to ETX, plus the check byte, making 30. The empty slots are 0063,
// 0051, 0053, 0093 and the two fillers, in layout order.
TEST(TelegramRequest, ApprovalRequestIsFramedByteForByte) {
  std::string frame;
  const int n =
      Build("0101", {{"0021", "01"}, {"0064", "1000"}, {"0094", "00"}, {"0058", "2"}}, frame);
  ASSERT_EQ(n, 30);
  EXPECT_EQ(frame, Frame("^00300101|01|1000|||00|||2||$2"));
}

TEST(TelegramRequest, CancelRequestIsFramedByteForByte) {
  std::string frame;
  const CStringMap send = {{"0021", "01"}, {"0064", "1000"},     {"0063", "91"},
                           {"0094", "00"}, {"0065", "12345678"}, {"0071", "20221025"},
                           {"0058", "2"},  {"0090", "1"},        {"0091", "not in this layout"}};
  // Layout 2101 has no 0091 slot, so that value is dropped. 51 bytes through ETX plus the check
  // byte make 52.
  ASSERT_EQ(Build("2101", send, frame), 52);
  EXPECT_EQ(frame, Frame("^00522101|01|1000|91||00|12345678|20221025|||2|1||$="));
}

TEST(TelegramRequest, FieldNamesAreTheKeysUnderOtherKeyTypes) {
  std::string byName;
  // Under key type 0 only the name key is looked up, so the code key "0064" is ignored and the
  // amount is 5000. The check byte is computed here rather than spelled out.
  ASSERT_EQ(Build("0101", {{kApprovalAmountName, "5000"}, {"0064", "1"}}, byName, 0), 25);
  EXPECT_EQ(byName,
            Frame("^00250101||5000||||||||$") + CheckByte(Frame("^00250101||5000||||||||$")));
  EXPECT_EQ(CTelegramMake::KeyOf(1, field::kServiceType), "0062");
  EXPECT_EQ(CTelegramMake::KeyOf(0, field::kServiceType), kServiceTypeName);
  EXPECT_EQ(CTelegramMake::KeyOf(1, 63), "0064");
  EXPECT_EQ(CTelegramMake::KeyOf(0, 63), kApprovalAmountName);
}

// One layout's table row, service code and data fields. The framing items and the two fillers are
// left out and added by the test.
struct LayoutRow {
  int row;
  const char* code;
  const char* fields;  // the data fields in telegram order
};

const LayoutRow kLayouts[] = {
    {0, "0101", "0021 0064 0063 0051 0094 0053 0093 0058"},
    {1, "0102",
     "0021 0091 0064 0063 0051 0094 0065 0036 0035 0019 0015 0029 0039 0033 0002 0073 0101 0080 "
     "0089 0007 0012 0059 0055"},
    {2, "0111", "0021 0064 0063 0051 0094 0053 0093 0058 0055 0096"},
    {3, "0121", "0021 0064 0063 0051 0094 0053 0093 0058 0055 0096"},
    {4, "2101", "0021 0064 0063 0051 0094 0065 0071 0053 0093 0058 0090"},
    {5, "2102",
     "0021 0091 0064 0063 0051 0094 0065 0036 0035 0019 0015 0029 0039 0033 0002 0073 0101 0080 "
     "0089 0007 0012 0059 0055"},
    {6, "2111", "0021 0064 0063 0051 0094 0065 0071 0053 0093 0058 0055 0096 0090"},
    {7, "2121", "0021 0064 0063 0051 0094 0065 0071 0053 0093 0058 0055 0096 0090"},
    {8, "0301", "0049"},
    {9, "0302", "0091 0036 0035 0019 0015 0029 0073 0041 0018 0028 0101 0080 0089"},
    {10, "0303", "0021 0064 0065 0071 0049 0053 0093"},
    {11, "0304",
     "0021 0091 0064 0065 0036 0035 0019 0015 0029 0039 0033 0002 0073 0041 0018 0028 0101 0080 "
     "0089"},
    {12, "0305", "0021 0064 0065 0071 0049 0044 0093"},
    {13, "0306",
     "0021 0091 0064 0065 0036 0035 0019 0015 0029 0039 0033 0002 0073 0041 0018 0028 0101 0080 "
     "0089 0048"},
    {14, "0401", "0104 0105 0106 0107 0108"},
    {15, "0402", "0029 0022 0073 0085 0101 0080 0089"},
    {16, "0910", "0109 0110 0111 0112 0113 0114 0115"},
    {17, "0911", "0073"},
    {18, "4101", "0021 0064 0063 0051 0094 0053 0093 0058 0116 0117 0118"},
    {19, "4102",
     "0021 0091 0064 0063 0051 0094 0065 0036 0035 0019 0015 0029 0039 0033 0002 0073 0101 0080 "
     "0089 0007 0012 0059 0055"},
    {20, "4201", "0021 0064 0063 0051 0094 0065 0071 0053 0093 0058 0090 0116 0117 0118"},
    {21, "4202",
     "0021 0091 0064 0063 0051 0094 0065 0036 0035 0019 0015 0029 0039 0033 0002 0073 0101 0080 "
     "0089 0007 0012 0059 0055"},
    {22, "5201", ""},
    {23, "5202", "0029 0054 0014 0032 0016 0017 0030"},
    {24, "5301", ""},
    {25, "5302", "0073 0101 0119 0120 0121 0122 0123 0124 0125 0126 0127 0128"},
    {26, "9001", ""},
    {27, "9002", "0073 0101"},
    {28, "9901", ""},
    {29, "9902", "0073 0101"},
    {30, "0407", "0021 0129 0130 0131 0132 0065 0071 0133 0134 0135 0136 0137 0053"},
    {31, "0408", "0021 0091 0065 0036 0035 0019 0015 0029 0131 0138 0039 0033 0073 0101 0080 0089"},
};

TEST(TelegramRequest, EveryLayoutFramesItsFieldsInOrder) {
  // With 32 layouts and rows 0 to 31 listed in kLayouts, every layout is covered.
  ASSERT_EQ(LayoutCount(), 32);
  for (const auto& layout : kLayouts) {
    SCOPED_TRACE(layout.code);
    EXPECT_EQ(FindLayout(layout.code), layout.row);
    // Each field carries its own code as value, so the frame shows the order.
    CStringMap send;
    // LLLL is a placeholder for the length, replaced once the full size is known.
    std::string expected = std::string(1, kStx) + "LLLL" + layout.code + kFs;
    std::istringstream fields(layout.fields);
    for (std::string code; fields >> code;) {
      send[code] = "v" + code;
      expected += "v" + code + kFs;
    }
    // 0004 and 0005 fill the two filler slots between the last data field and ETX.
    send["0004"] = "F1";
    send["0005"] = "F2";
    expected += std::string("F1") + kFs + "F2" + kEtx;
    // Adding 10000 and dropping the first digit zero-pads to four digits: 29 bytes plus the check
    // byte give 10030, then "0030".
    const std::string length = std::to_string(expected.size() + 1 + 10000).substr(1);
    expected.replace(1, 4, length);
    expected += CheckByte(expected);
    std::string frame;
    EXPECT_EQ(Build(layout.code, send, frame), static_cast<int>(expected.size()));
    EXPECT_EQ(frame, expected);
  }
}

TEST(TelegramRequest, LayoutsWithoutDataFieldsCarryOnlyTheFillers) {
  for (const char* code : {"5201", "5301", "9001", "9901"}) {
    std::string frame;
    // 13 bytes: STX, four length digits, four code bytes, two FS, ETX and the check byte, which is
    // the kMinFrame size.
    ASSERT_EQ(Build(code, {}, frame), 13);
    const std::string body = Frame(std::string("^0013") + code + "||$");
    EXPECT_EQ(frame, body + CheckByte(body));
  }
}

TEST(TelegramRequest, UnknownServiceCodesHaveNoLayout) {
  std::string frame;
  // Codes of the wrong length and codes absent from the table alike give -51.
  for (const char* code : {"0000", "5401", "010", "01011", "", "END"})
    EXPECT_EQ(Build(code, {}, frame), kErrNoLayout) << code;
}

TEST(TelegramRequest, FramingFieldsKeepTheirValuesWhateverTheCallerSets) {
  std::string frame;
  // Values under the framing items' codes, 0079 and 0062 among them, are dropped. Only 0064
  // reaches the frame, which comes out as if no other key were set.
  ASSERT_EQ(Build("0101",
                  {{"0079", "9999"},
                   {"0062", "2101"},
                   {"0008", "x"},
                   {"0006", "y"},
                   {"0003", "z"},
                   {"0001", "w"},
                   {"0064", "1000"}},
                  frame),
            25);
  const std::string body = Frame("^00250101||1000||||||||$");
  EXPECT_EQ(frame, body + CheckByte(body));
}

TEST(TelegramRequest, RefusesValuesThatWouldBreakTheFraming) {
  // Each value holds FS, STX or ETX, and both a data field and a filler must refuse it.
  for (const std::string& bad : {std::string("10\x1c"
                                             "00"),
                                 std::string("\x02"), std::string("1\x03"), std::string("\x1c")}) {
    std::string frame;
    EXPECT_EQ(Build("0101", {{"0064", bad}}, frame), kErrNotBuilt);
    EXPECT_EQ(Build("0101", {{"0004", bad}}, frame), kErrNotBuilt);
  }
}

TEST(TelegramRequest, RefusesFramesPastTheBuffer) {
  std::string frame;
  // 13 bytes of frame with the fillers empty; 5120 in all is the most that fits.
  EXPECT_EQ(Build("9001", {{"0004", std::string(5120 - 13, 'a')}}, frame), 5120);
  EXPECT_EQ(Build("9001", {{"0004", std::string(5120 - 12, 'a')}}, frame), kErrNotBuilt);
  // 100000 bytes exceed both the capacity and the 9999 limit of the length digits.
  EXPECT_EQ(Build("9001", {{"0004", std::string(100000, 'a')}}, frame), kErrNotBuilt);
  // A 12-byte buffer is one byte short of the smallest frame.
  EXPECT_EQ(Build("9001", {}, frame, 1, 12), kErrNotBuilt);
}

TEST(TelegramRequest, SetIndexNamesFollowTheSetIndexTable) {
  EXPECT_EQ(CTelegramMake::GetIndexName(10), "FILLER1");
  EXPECT_EQ(CTelegramMake::GetIndexName(3), kApprovalAmountName);
  // Indexes missing from the set-index table, negative ones included, give an empty name.
  EXPECT_EQ(CTelegramMake::GetIndexName(0), "");
  EXPECT_EQ(CTelegramMake::GetIndexName(73), "");
  EXPECT_EQ(CTelegramMake::GetIndexName(-1), "");
}

// A 0102 approval reply with every field set.
std::string ApprovalReply(const std::string& cardNo = "1234560000001234",
                          const std::string& sign = "") {
  std::string body = Frame("^LLLL0102|01|") + cardNo +
                     Frame(
                         "|1000|91|0|00|30001234|20221025|"
                         "101010|123456789012|M1234|T1|ISS|ACQ|"
                         "1|00|APPROVED|TITLE|MSG|3|") +
                     "0123456789ABCDEF" + Frame("|SIGN01|") + sign + Frame("||$");
  // The length placeholder is replaced by the real size, check byte included, zero-padded to four
  // digits.
  body.replace(1, 4, std::to_string(body.size() + 1 + 10000).substr(1));
  return body + CheckByte(body);
}

TEST(TelegramReply, SplitsEveryFieldUnderItsCode) {
  int layout = -1;
  const CStringMap rcv = Parse(ApprovalReply(), 1, &layout);
  EXPECT_EQ(layout, 1);
  // The length value is expected as the frame size with one leading zero, which assumes a
  // three-digit size.
  const CStringMap expected = {{"0062", "0102"},
                               {"0079", std::to_string(ApprovalReply().size()).insert(0, 1, '0')},
                               {"0021", "01"},
                               {"0091", "1234560000001234"},
                               {"0064", "1000"},
                               {"0063", "91"},
                               {"0051", "0"},
                               {"0094", "00"},
                               {"0065", "30001234"},
                               {"0036", "20221025"},
                               {"0035", "101010"},
                               {"0019", "123456789012"},
                               {"0015", "M1234"},
                               {"0029", "T1"},
                               {"0039", "ISS"},
                               {"0033", "ACQ"},
                               {"0002", "1"},
                               {"0073", "00"},
                               {"0101", "APPROVED"},
                               {"0080", "TITLE"},
                               {"0089", "MSG"},
                               {"0007", "3"},
                               {"0012", "0123456789ABCDEF"},
                               {"0059", "SIGN01"},
                               {"0055", ""},
                               {"0004", ""},
                               {"0005", ""}};
  // Length and service type are stored, but separators and the check byte are not. 0055 and the
  // fillers come out empty because the reply leaves them so.
  EXPECT_EQ(rcv, expected);
}

TEST(TelegramReply, StoresFieldsUnderTheirNamesForOtherKeyTypes) {
  const CStringMap rcv = Parse(ApprovalReply(), 0);
  EXPECT_EQ(rcv.at(kResponseCodeName), "00");
  EXPECT_EQ(rcv.at(kApprovalAmountName), "1000");
  EXPECT_EQ(rcv.at(kServiceTypeName), "0102");
  // The code key is absent because key type 0 stores names only.
  EXPECT_EQ(rcv.count("0073"), 0u);
}

TEST(TelegramReply, FieldsAtTheirMaximumAreKeptOneByteMoreIsNot) {
  // 0091 holds at most 24 bytes.
  CStringMap rcv = Parse(ApprovalReply(std::string(24, '9')), 1);
  EXPECT_EQ(rcv.at("0091"), std::string(24, '9'));
  EXPECT_EQ(rcv.at("0073"), "00");

  // With no separator within 25 bytes, 0091 stays empty and pos does not move.
  rcv = Parse(ApprovalReply(std::string(25, '9')), 1);
  EXPECT_EQ(rcv.at("0091"), "");
  // The later fields are read from the same place and come out empty or wrong, but
  // nothing is read past the frame.
  EXPECT_NE(rcv.at("0073"), "00");
}

TEST(TelegramReply, SignatureDataIsCutToItsOwnLength) {
  // The value is cut to four digits plus 3 bytes, and one exactly that long is kept. Four bytes
  // alone are not over 4 and stay as they are. A non-digit in the count leaves the value whole.
  EXPECT_EQ(Parse(ApprovalReply("1", "0003ABCDEFG"), 1).at("0055"), "0003ABC");
  EXPECT_EQ(Parse(ApprovalReply("1", "0003ABC"), 1).at("0055"), "0003ABC");
  EXPECT_EQ(Parse(ApprovalReply("1", "0003"), 1).at("0055"), "0003");
  EXPECT_EQ(Parse(ApprovalReply("1", "00x3ABCDEFG"), 1).at("0055"), "00x3ABCDEFG");
}

TEST(TelegramReply, UnknownOrMissingServiceCodesAreRefused) {
  int result = 0;
  // Service code 9999 has no layout.
  EXPECT_TRUE(Parse(Frame("^00139999||$x"), 1, &result).empty());
  EXPECT_EQ(result, kErrNoLayout);
  // With fewer than 9 bytes, the service code cannot be read.
  for (std::size_t n = 0; n < 9; ++n) {
    CTelegramMake make;
    TelegramItems items;
    EXPECT_EQ(make.MessageRcvParser(ApprovalReply().data(), n, items), kErrNoLayout) << n;
  }
}

TEST(TelegramReply, TruncatedFramesNeverReadPastTheirBytes) {
  // Every prefix of a reply is parsed from a buffer of exactly its size, so the
  // sanitizers see any read past the end.
  const std::string reply = ApprovalReply();
  // From 9 bytes on the code is present, so layout 1 is returned even though later fields stay
  // empty.
  for (std::size_t n = 9; n <= reply.size(); ++n) {
    std::vector<char> exact(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(n));
    CTelegramMake make;
    TelegramItems items;
    EXPECT_EQ(make.MessageRcvParser(exact.data(), exact.size(), items), 1);
  }
}

TEST(TelegramReply, BytesAfterAFrameAreNotItsFields) {
  // The frame ends at L = 13, after ETX and the check byte x. The bytes after it would fill 0073
  // and 0101 if they were read.
  const std::string reply = Frame("^00139002||$") + "x";
  CStringMap rcv = Parse(reply + Frame("00|message|||$"), 1);
  EXPECT_EQ(rcv.at("0073"), "");
  EXPECT_EQ(rcv.at("0101"), "");
}

TEST(ReplyFrame, ChecksLengthDigitsAndEtx) {
  const std::string reply = ApprovalReply();
  struct Case {
    std::string bytes;
    FrameCheck check;
  };
  // "^0012" is under kMinFrame and "^9999" is over kMaxReplyFrame. "^00130101||x$" has x at L-2 =
  // 11, and "^00200101||$x" claims 20 bytes but holds 13. Three bytes stop inside the length
  // digits.
  const Case cases[] = {
      {reply, FrameCheck::kComplete},
      {reply + "trailing", FrameCheck::kComplete},
      {reply.substr(0, reply.size() - 1), FrameCheck::kIncomplete},
      {reply.substr(0, 3), FrameCheck::kIncomplete},
      {Frame("^9999"), FrameCheck::kMalformed},  // can never be held
      {Frame("^0012"), FrameCheck::kMalformed},  // shorter than any telegram
      {Frame("^00x30101||$x"), FrameCheck::kMalformed},
      {Frame("^ 0130101||$x"), FrameCheck::kMalformed},
      {Frame("^-0130101||$x"), FrameCheck::kMalformed},
      {Frame("^00130101||x$"), FrameCheck::kIncomplete},  // ETX not where the length says
      {Frame("^00200101||$x"), FrameCheck::kIncomplete},
      {"", FrameCheck::kMalformed},
      {"x0013", FrameCheck::kMalformed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckReplyFrame(c.bytes.data(), c.bytes.size()).check, c.check) << c.bytes;
  }
  EXPECT_EQ(CheckReplyFrame(reply.data(), reply.size()).length, static_cast<int>(reply.size()));
}

}  // namespace
}  // namespace vst
