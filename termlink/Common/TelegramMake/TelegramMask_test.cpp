/*
 * Checks the log masking through its two entry points: whole byte chunks go through
 * MaskTelegramForLog, and single key/value pairs go through MaskFieldForLog. Frames are written as
 * readable patterns that Frame turns into control bytes, so each test can compare masked output
 * with an expected pattern of the same length. The cases cover an aligned reply and request,
 * frames that cannot be matched to a layout, control bytes around several frames, and lookups by
 * field code and by name.
 */
#include "Common/TelegramMake/TelegramMask.h"

#include <gtest/gtest.h>

#include <string>

#include "Common/TelegramMake/TelegramFrame.h"

namespace vst {
namespace {

// Maps '^' to STX, '|' to FS and '$' to ETX, and keeps every other character; for example, "^0|$"
// becomes STX, '0', FS, ETX.
std::string Frame(std::string_view pattern) {
  std::string out;
  for (char c : pattern) out += c == '^' ? kStx : c == '|' ? kFs : c == '$' ? kEtx : c;
  return out;
}

// A 0102 reply: card number 4111111111111111, working key FEDCBA9876543210, and an
// expiry-free layout; the password and the key sit in known positions.
const std::string kReply =
    Frame(
        "^01200102|01|4111111111111111|1000|91|0|00|30001234|20221025|101010|123456789012|"
        "M1|T1|ISS|ACQ|1|00|OK|TITLE|MSG|3|FEDCBA9876543210|SIGN01|||$") +
    "x";

// The length must stay the same because masking writes '*' over each byte in place; the untouched
// neighbouring fields show that only the secret segments changed.
TEST(TelegramMask, HidesCardNumberAndKeysAndKeepsTheRest) {
  const std::string masked = MaskTelegramForLog(kReply);
  EXPECT_EQ(masked.size(), kReply.size());
  EXPECT_EQ(masked.find("4111111111111111"), std::string::npos);
  EXPECT_EQ(masked.find("FEDCBA9876543210"), std::string::npos);
  EXPECT_NE(masked.find(Frame("|01|****************|1000|")), std::string::npos);
  EXPECT_NE(masked.find(Frame("|3|****************|SIGN01|")), std::string::npos);
}

TEST(TelegramMask, PasswordOfARequestIsHidden) {
  // The byte after ETX is skipped as the check byte, so only the four-digit password segment turns
  // into stars.
  const std::string request = Frame("^00350101|01|1000|||00|4321|ITEM|2||$x");
  EXPECT_EQ(MaskTelegramForLog(request), Frame("^00350101|01|1000|||00|****|ITEM|2||$x"));
}

// Each input breaks one alignment condition, so every segment after the frame's STX is masked,
// whatever field it holds.
TEST(TelegramMask, FramesThatCannotBeAlignedHaveEveryValueHidden) {
  const std::string cases[] = {
      kReply.substr(0, 40),                            // partial frame
      Frame("^00300000|01|4111111111111111||$x"),      // unknown service code
      Frame("^01000102|01|4111111111111111|1000|$x"),  // too few fields
      Frame("^0|2|4111111111111111|$x"),               // garbled header
  };
  for (const auto& bytes : cases) {
    const std::string masked = MaskTelegramForLog(bytes);
    // Only the card digits are probed, because an unaligned frame may also have its header digits
    // masked.
    EXPECT_EQ(masked.find("4111"), std::string::npos) << masked;
    EXPECT_EQ(masked.size(), bytes.size());
  }
}

// ACK and DLE bytes lie outside any frame, so the STX search passes over them; each frame ends two
// bytes past its ETX, and the search resumes there.
TEST(TelegramMask, ControlBytesAndSeveralFramesInOneChunk) {
  const std::string chunk = std::string(3, kAck) + kReply + kReply + std::string(3, kDle);
  const std::string masked = MaskTelegramForLog(chunk);
  EXPECT_EQ(masked.substr(0, 3), std::string(3, kAck));
  EXPECT_EQ(masked.find("4111"), std::string::npos);
  EXPECT_EQ(masked.substr(masked.size() - 3), std::string(3, kDle));
}

// A secret field matches either its code or its table name; the last two calls are expected to
// return the value unchanged.
TEST(TelegramMask, FieldValuesByCodeOrName) {
  EXPECT_EQ(MaskFieldForLog("0053", "1234"), "****");
  EXPECT_EQ(MaskFieldForLog("0012", "ABCD"), "****");
  EXPECT_EQ(MaskFieldForLog("0091", "4111111111111111"), std::string(16, '*'));
  EXPECT_EQ(MaskFieldForLog("\xC4\xAB\xB5\xE5\xB9\xF8\xC8\xA3", "4111"), "****");  // 카드번호
  EXPECT_EQ(MaskFieldForLog("0064", "1000"), "1000");
  EXPECT_EQ(MaskFieldForLog("", "1000"), "1000");
}

}  // namespace
}  // namespace vst
