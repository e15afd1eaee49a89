/*
 * Checks CVSTUtil against fixed answers: Base64 in both directions, single DES blocks, MD5 fed in
 * pieces, and the run-length packing of the signature pad. FromHex and ToHex turn the expected
 * byte strings into and out of uppercase hex, and Encode wraps the encoder so that each case is a
 * single string comparison. Base64Decode is checked for its result count, for the zero byte it
 * writes after the decoded bytes, and for output space that is one byte too small.
 */
#include "Common/Util/VSTUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vst {
namespace {

// Takes two hex digits at a time, so an odd final digit is dropped ("ABC" gives one byte, 0xAB),
// and std::stoi throws on a pair that is not hex.
std::vector<unsigned char> FromHex(const std::string& hex) {
  std::vector<unsigned char> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Writes two uppercase digits per byte, high nibble first, which is the form of every expected
// string in these tests.
std::string ToHex(const unsigned char* p, std::size_t n) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += kHex[p[i] >> 4];
    s += kHex[p[i] & 15];
  }
  return s;
}

// The buffer is one byte longer than Base64EncodedSize and is filled with '?', so the check below
// only passes if the encoder itself wrote a zero right after the n characters it reports.
std::string Encode(const std::string& bytes) {
  CVSTUtil util;
  std::string out(CVSTUtil::Base64EncodedSize(bytes.size()) + 1, '?');
  const int n = util.Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size(), out.data());
  EXPECT_EQ(out[static_cast<std::size_t>(n)], '\0');
  out.resize(static_cast<std::size_t>(n));
  return out;
}

TEST(Base64, EncodesTheRfc4648Vectors) {
  // The last case is built with an explicit length so that its embedded zero byte is part of the
  // input and is encoded as "//4A".
  const std::pair<std::string, std::string> cases[] = {{"", ""},
                                                       {"f", "Zg=="},
                                                       {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},
                                                       {"foob", "Zm9vYg=="},
                                                       {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"},
                                                       {"abc", "YWJj"},
                                                       {std::string("\xff\xfe\x00", 3), "//4A"}};
  // The plain text is streamed into the failure message so that a failing case can be identified.
  for (const auto& [plain, text] : cases) EXPECT_EQ(Encode(plain), text) << plain;
}

TEST(Base64, DecodesWithPaddingStopsAndRefusals) {
  CVSTUtil util;
  struct Case {
    std::string text;
    int result;
    std::string bytes;
  };
  // Per these cases, a space, a line break or a character outside the alphabet gives -1, "=" ends
  // decoding and any text after it is ignored, and empty input gives 0.
  const Case cases[] = {
      {"YWJj", 3, "abc"},        {"YQ==", 1, "a"},    {"YWI=", 2, "ab"},
      {"Zm9vYmFy", 6, "foobar"}, {"YWJjZ", 3, "abc"},  // a lone final character gives nothing
      {"YW Jj", -1, ""},         {"YWJj\n", -1, ""},  {"YW*j", -1, ""},
      {"YQ==garbage", 1, "a"},   {"", 0, ""},
  };
  for (const auto& c : cases) {
    unsigned char out[64] = {};
    const int n = util.Base64Decode(c.text.data(), c.text.size(), out, sizeof out);
    EXPECT_EQ(n, c.result) << c.text;
    if (n >= 0) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(n)), c.bytes);
      // Each successful decode must also leave a zero byte just after the decoded bytes.
      EXPECT_EQ(out[n], 0);
    }
  }
}

TEST(Base64, DecodingRefusesOutputThatWouldNotFitAndReadsOnlyTheGivenLength) {
  CVSTUtil util;
  unsigned char out[4] = {9, 9, 9, 9};
  EXPECT_EQ(util.Base64Decode("YWJj", 4, out, 4), 3);       // 3 bytes and the zero fit
  // Four decoded bytes plus the trailing zero need five bytes, one more than the capacity of 4, so
  // the whole call is refused rather than cut short.
  EXPECT_EQ(util.Base64Decode("YWJjYQ==", 8, out, 4), -1);  // 4 bytes and the zero do not
  EXPECT_EQ(util.Base64Decode("YWJjYWJj", 4, out, 4), 3);   // only the first 4 characters
  const char text[] = {'Y', 'W', 'J', 'j', '\0', 'Y', 'W'};
  // Seven characters are passed, but the zero at index 4 ends the input, so the "YW" after it is
  // never decoded.
  EXPECT_EQ(util.Base64Decode(text, sizeof text, out, 4), 3);  // stops at the zero byte
}

TEST(Des, KnownAnswerVectorsBothWays) {
  // Published single-DES known answers: the textbook example and entries of the NBS
  // validation tables (variable plaintext, variable key, S-box tests).
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
      {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
      {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
      {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
      {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
      {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
      {"07A1133E4A0B2686", "0248D43806F67172", "868EBB51CAB4599A"},
      {"3849674C2602319E", "51454B582DDF440A", "7178876E01F19B2A"},
      {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
  };
  CVSTUtil util;
  for (const auto& c : cases) {
    const auto key = FromHex(c.key);
    const auto plain = FromHex(c.plain);
    unsigned char out[8];
    // A result of 1 means the block was processed; ASSERT stops the case, so its output is never
    // compared after a refusal.
    ASSERT_EQ(util.DesBlock(CVSTUtil::kDesEncrypt, plain.data(), key.data(), out), 1);
    EXPECT_EQ(ToHex(out, 8), c.cipher) << c.key;
    const auto cipher = FromHex(c.cipher);
    // Decrypting the expected cipher with the same key must give the plain text back, which checks
    // both directions of the key schedule.
    ASSERT_EQ(util.DesBlock(CVSTUtil::kDesDecrypt, cipher.data(), key.data(), out), 1);
    EXPECT_EQ(ToHex(out, 8), c.plain) << c.key;
  }
}

TEST(Des, RefusesUnknownModes) {
  CVSTUtil util;
  const unsigned char block[8] = {};
  unsigned char out[8];
  // Only the two mode constants are accepted; 0 and 3 are refused with -1, both below and above
  // them.
  EXPECT_EQ(util.DesBlock(0, block, block, out), -1);
  EXPECT_EQ(util.DesBlock(3, block, block, out), -1);
}

TEST(Md5, Rfc1321TestSuite) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {[] {
         std::string s;
         for (int i = 0; i < 8; ++i) s += "1234567890";
         return s;
       }(),
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const auto& [text, digest] : cases) {
    // Each text is fed in pieces of 1, 7, 64 and 1000 bytes, so updates cross the 64-byte block
    // boundary at different offsets and each digest must still match.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1000}}) {
      Md5Context ctx;
      CVSTUtil::Md5Init(ctx);
      for (std::size_t i = 0; i < text.size(); i += piece) {
        // The last piece takes only what is left: an 80-byte text in pieces of 7 ends with a piece
        // of 3.
        const std::size_t n = std::min(piece, text.size() - i);
        CVSTUtil::Md5Update(ctx, reinterpret_cast<const unsigned char*>(text.data() + i), n);
      }
      unsigned char out[16];
      CVSTUtil::Md5Final(ctx, out);
      EXPECT_EQ(ToHex(out, 16), digest) << text << " in pieces of " << piece;
    }
  }
}

TEST(SignCompress, BlankPadGivesTheDocumentedThirteenBytes) {
  CVSTUtil util;
  // A pad image of kPadImageSize zero bytes.
  const std::vector<unsigned char> pad(CVSTUtil::kPadImageSize, 0);
  unsigned char out[CVSTUtil::kMaxCompressed];
  const int n = util.SignCompress(pad.data(), out);
  EXPECT_EQ(ToHex(out, static_cast<std::size_t>(n)), "0010F600FF00FF00FF00FF0004");
}

// Per these cases, a count byte from 1 to 127 is a run (0x02 0x05 is two 0x05 bytes), and a
// negative count is a literal of that many bytes (0xFE, or -2, then 0x01 0x02).
TEST(SignCompress, RunsLiteralsAndPairs) {
  CVSTUtil util;
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"0505", "0205"},                // a run of two
      {"0102", "FE0102"},              // a literal run
      {"010202", "FD010202"},          // a pair at the end stays literal
      {"0102020301", "FB0102020301"},  // a pair inside a literal run
      // Three equal bytes end a literal run; the run's last byte moves back to the next
      // step, which then starts with a run.
      {"0102030303",
       "FD010203"
       "0203"},
      {"01020202020205",
       "FE0102"
       "0402"
       "FF05"},
  };
  for (const auto& c : cases) {
    const auto in = FromHex(c.in);
    unsigned char out[64];
    const int n = util.SignRunLength(in.data(), static_cast<int>(in.size()), out);
    EXPECT_EQ(ToHex(out, static_cast<std::size_t>(n)), c.out) << c.in;
  }
}

TEST(SignCompress, LongRunsAndLiteralsSplitAt127) {
  CVSTUtil util;
  std::vector<unsigned char> same(300, 0x07);
  unsigned char out[CVSTUtil::kMaxCompressed];
  int n = util.SignRunLength(same.data(), static_cast<int>(same.size()), out);
  // 300 equal bytes split into runs of 127, 127 and 46 (0x2E).
  EXPECT_EQ(ToHex(out, static_cast<std::size_t>(n)), "7F077F072E07");

  std::vector<unsigned char> mixed(200);
  for (std::size_t i = 0; i < mixed.size(); ++i) mixed[i] = static_cast<unsigned char>(i);
  n = util.SignRunLength(mixed.data(), static_cast<int>(mixed.size()), out);
  // 200 distinct bytes give a literal of 127 (count 0x81) and then one of 73, each with its own
  // count byte.
  ASSERT_EQ(n, 1 + 127 + 1 + 73);
  EXPECT_EQ(out[0], 0x81);  // -127
  EXPECT_EQ(out[128], 256 - 73);
  // Index 129 is the first byte of the second literal, which is the input byte 127.
  EXPECT_EQ(out[129], 127);
}

TEST(SignCompress, WorstCaseImageFitsTheOutputBound) {
  CVSTUtil util;
  std::vector<unsigned char> pad(CVSTUtil::kPadImageSize);
  for (std::size_t i = 0; i < pad.size(); ++i)
    pad[i] = i % 2 == 0 ? 0 : static_cast<unsigned char>(i);
  unsigned char out[CVSTUtil::kMaxCompressed];
  const int n = util.SignCompress(pad.data(), out);
  // The packed result must leave at least seven bytes of kMaxCompressed unused.
  EXPECT_LE(static_cast<std::size_t>(n) + 7, CVSTUtil::kMaxCompressed);
  EXPECT_EQ(out[0], 0x15);  // stage 1: 1536 bytes
  EXPECT_EQ(out[1], 0x36);
}

}  // namespace
}  // namespace vst
