/*
 * Checks BmpToEncSign end to end. The fixture fills every master key with random bytes, makes a
 * random 16-digit hex working key and writes a bitmap to a temporary file. Each test runs the
 * call, then undoes the hash, base64 and DES itself to compare the plain compressed image. Other
 * tests check the refusal codes and their order, and which configuration entries CMasterKeys
 * accepts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Common/Util/MasterKeys.h"
#include "Common/Util/VSTUtil.h"

namespace vst {
namespace {

namespace fs = std::filesystem;

// A 128 x 64 one-bit bitmap file: header bytes (not read), then rows bottom-up.
class SignatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rng(std::random_device{}());
    for (int i = 0; i < CMasterKeys::kCount; ++i) {
      CMasterKeys::Key key;
      for (auto& b : key) b = static_cast<unsigned char>(rng());
      m_keys.Set(i, key);
    }
    for (auto& c : m_workingKey) c = "0123456789abcdef"[rng() % 16];
    m_workingKey[16] = '\0';
    m_path = (fs::temp_directory_path() / ("vst-sign-" + std::to_string(rng()) + ".bmp")).string();
    m_pixels.assign(64 * CVSTUtil::kBmpRowBytes, 0xFF);  // palette entry 1: no ink
  }
  void TearDown() override { fs::remove(m_path); }

  // A zero bit is ink, so inking clears it; row y lies at (63 − y) × 16 because rows are stored
  // bottom-up.
  void Ink(int x, int y) {
    m_pixels[static_cast<std::size_t>((63 - y) * 16 + x / 8)] &=
        static_cast<unsigned char>(~(0x80u >> (x % 8)));
  }
  // The header stays zero because it is never read; truncateTo cuts the file short to exercise the
  // length check.
  void WriteBitmap(std::size_t truncateTo = SIZE_MAX) {
    std::vector<unsigned char> file(CVSTUtil::kBmpPixelOffset, 0);
    file.insert(file.end(), m_pixels.begin(), m_pixels.end());
    file.resize(std::min(file.size(), truncateTo));
    std::ofstream(m_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  int Run(const char* workingKey, char index) {
    // BmpToEncSign writes no terminating zero, so both outputs are prefilled and the signature is
    // cut to the returned length.
    m_hash.assign(CVSTUtil::kHashText, '?');
    m_sign.assign(CVSTUtil::kMaxSignatureText, '?');
    const int n = m_util.BmpToEncSign(m_keys, workingKey, index, m_path.c_str(), m_hash.data(),
                                      m_sign.data());
    if (n > 0) m_sign.resize(static_cast<std::size_t>(n));
    return n;
  }
  // The plain compressed image, recovered the way the terminal side does it.
  std::vector<unsigned char> Decrypt(int keyIndex) {
    // Recovers the signature key as BmpToEncSign does: the working key's hex becomes 8 bytes,
    // decrypted with the chosen master key.
    unsigned char wrapped[8];
    for (int i = 0; i < 8; ++i)
      wrapped[i] =
          static_cast<unsigned char>(std::stoi(std::string(m_workingKey + 2 * i, 2), nullptr, 16));
    unsigned char signKey[8];
    m_util.DesBlock(CVSTUtil::kDesDecrypt, wrapped, m_keys.Get(keyIndex)->data(), signKey);
    std::vector<unsigned char> data(m_sign.size());
    const int n = m_util.Base64Decode(m_sign.data(), m_sign.size(), data.data(), data.size());
    EXPECT_GT(n, 0);
    data.resize(static_cast<std::size_t>(n));
    // The hash must be MD5 of the signature key followed by the ciphertext, in uppercase hex.
    Md5Context md5;
    CVSTUtil::Md5Init(md5);
    CVSTUtil::Md5Update(md5, signKey, 8);
    CVSTUtil::Md5Update(md5, data.data(), data.size());
    unsigned char digest[16];
    CVSTUtil::Md5Final(md5, digest);
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02X", digest[i]);
    EXPECT_EQ(m_hash, std::string(hex, 32));
    for (std::size_t i = 0; i < data.size(); i += 8)
      m_util.DesBlock(CVSTUtil::kDesDecrypt, data.data() + i, signKey, data.data() + i);
    return data;
  }

  CVSTUtil m_util;
  CMasterKeys m_keys;
  char m_workingKey[17];
  std::string m_path;
  std::vector<unsigned char> m_pixels;
  std::string m_hash, m_sign;
};

TEST_F(SignatureTest, BlankBitmapGivesTheBlankPadPaddedToTwoBlocks) {
  WriteBitmap();
  // 16 bytes of ciphertext give 24 base64 characters.
  ASSERT_EQ(Run(m_workingKey, '7'), 24);
  // 1024 zeros become four 00 FF pairs and 00 04 (4 × 255 + 4), ten bytes; 00 10 is 10 in BCD; F6
  // is 256 − 10, one ten-byte literal; four 0xFF bytes pad those 12 bytes to 16.
  const std::vector<unsigned char> expected = {0x00, 0x10, 0xF6, 0x00, 0xFF, 0x00, 0xFF, 0x00,
                                               0xFF, 0x00, 0xFF, 0x00, 0x04, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Decrypt(7), expected);
}

TEST_F(SignatureTest, InkedPixelsLandInTheirPadBands) {
  // Pixel (x, y) sets bit y % 8 of pad byte (y / 8) × 128 + x: here bit 0 of byte 0, bit 7 of byte
  // 1023 and bit 1 of byte 133.
  Ink(0, 0);
  Ink(127, 63);
  Ink(5, 9);
  WriteBitmap();
  ASSERT_GT(Run(m_workingKey, '\0'), 0);  // an empty index text selects key 0
  std::vector<unsigned char> pad(CVSTUtil::kPadImageSize, 0);
  pad[0] = 0x01;
  pad[7 * 128 + 127] = 0x80;
  pad[1 * 128 + 5] = 0x02;
  unsigned char compressed[CVSTUtil::kMaxCompressed];
  const int n = m_util.SignCompress(pad.data(), compressed);
  std::vector<unsigned char> expected(compressed, compressed + n);
  while (expected.size() % 8 != 0) expected.push_back(0xFF);
  EXPECT_EQ(Decrypt(0), expected);
}

TEST_F(SignatureTest, RefusalsAndTheirOrder) {
  // The file is read first, then the index, then the key.
  EXPECT_EQ(Run(m_workingKey, '1'), CVSTUtil::kErrBitmapOpen);  // no file yet
  EXPECT_EQ(Run("short", 'A'), CVSTUtil::kErrBitmapOpen);
  // 62 + 1023 bytes is one short of the 1086 the reader needs.
  WriteBitmap(CVSTUtil::kBmpPixelOffset + 1023);  // one byte short of the pixels
  EXPECT_EQ(Run(m_workingKey, '1'), CVSTUtil::kErrBitmapOpen);
  WriteBitmap();
  EXPECT_EQ(Run(m_workingKey, 'A'), CVSTUtil::kErrKeyIndex);
  EXPECT_EQ(Run("short", 'A'), CVSTUtil::kErrKeyIndex);
  // Code 10 is neither a digit character nor a value 0..9.
  EXPECT_EQ(Run(m_workingKey, 10), CVSTUtil::kErrKeyIndex);
  EXPECT_EQ(Run("0123456789ABCDE", '1'), CVSTUtil::kErrWorkingKey);
  EXPECT_EQ(Run("0123456789ABCDEF0", '1'), CVSTUtil::kErrWorkingKey);
  EXPECT_EQ(Run("0123456789ABCDEG", '1'), CVSTUtil::kErrWorkingKey);
  EXPECT_EQ(Run(nullptr, '1'), CVSTUtil::kErrWorkingKey);
  EXPECT_EQ(Run(m_workingKey, 3), 24);  // a character code 0..9 is the index itself
}

TEST_F(SignatureTest, UnconfiguredMasterKeysAreRefused) {
  WriteBitmap();
  CMasterKeys none;
  // A default CMasterKeys has every key unset.
  m_keys = none;
  EXPECT_EQ(Run(m_workingKey, '7'), CVSTUtil::kErrKeyIndex);
}

TEST(MasterKeys, LoadsOnlyWellFormedKeysFromConfiguration) {
  const auto path = fs::temp_directory_path() / "vst-master-keys-test.ini";
  // KEY3 is too short and KEY5 has a non-hex character, so only KEY0 and KEY9 count; lowercase
  // digits are accepted.
  std::ofstream(path) << "[MASTER_KEY]\nKEY0=0123456789abcdef\nKEY3=0123\nKEY9=FEDCBA9876543210\n"
                         "KEY5=0123456789ABCDEX\n";
  CMasterKeys keys;
  EXPECT_EQ(keys.Load(path.string()), 2);
  EXPECT_EQ(keys.Get(0), (CMasterKeys::Key{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));
  EXPECT_TRUE(keys.Get(9).has_value());
  EXPECT_FALSE(keys.Get(3).has_value());
  EXPECT_FALSE(keys.Get(5).has_value());
  EXPECT_FALSE(keys.Get(10).has_value());
  EXPECT_FALSE(keys.Get(-1).has_value());
  fs::remove(path);
}

}  // namespace
}  // namespace vst
