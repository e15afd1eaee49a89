/*
 * Tests Security's cipher, padding, hex, Base64-digest and MD5 results against known values and
 * its error messages, checks that cipher calls write nothing to the log, and tests SecureRandom's
 * UUID layout, bounds and behaviour across fork.
 */
#include "Util/Security.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Util/Log.h"
#include "Util/SecureRandom.h"

namespace pelmo {
namespace {

// The vectors are written in hex, so key and plain text reach encrypt as raw bytes, not as hex
// text.
std::string bytesOf(std::string_view hex) {
  return Security::hexDecode(hex);
}

// Returns the CipherError message, or "no error" when decrypt succeeds; other exception types
// propagate.
std::string decryptError(std::string_view cipherText, std::string_view key) {
  try {
    Security::decrypt(cipherText, key);
  } catch (const CipherError& e) {
    return e.what();
  }
  return "no error";
}

TEST(SecurityTest, BlowfishMatchesPublishedVectorsForEveryKeyLength) {
  struct Vector {
    std::string key, plain, cipher;
  };
  const std::vector<Vector> vectors = {
      {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
      {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
      {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
      // the key length is set before the key: a 1-byte and a 24-byte key differ from
      // OpenSSL's default 16-byte schedule
      {"f0", "fedcba9876543210", "f9ad597c49db005e"},
      {"f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677", "fedcba9876543210", "05044b62fa52d080"},
  };
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.key);
    // the first block of the padded text is the raw block
    const std::string out = Security::encrypt(bytesOf(v.plain), bytesOf(v.key));
    EXPECT_EQ(out.substr(0, 16), v.cipher);
  }
}

TEST(SecurityTest, EnciphersPaddedTextAsLowerCaseHex) {
  const std::string key = "0123456789abcdef";
  EXPECT_EQ(Security::encrypt("hello, world", key), "10abb9ef777b99e60afbe0ba97046378");
  EXPECT_EQ(Security::encrypt("12345678", key), "988f43f55aa48749f5f8ae2e2e433b92");
  // Empty text pads to one block of eight 8s, which gives 16 hex digits.
  const std::string empty = Security::encrypt("", key);
  EXPECT_EQ(empty.size(), 16u);
  EXPECT_EQ(Security::decrypt(empty, key), "");

  for (std::string text : {"a", "비밀번호 1234", "exactly8", "ünïcödé text longer than a block"}) {
    const std::string enciphered = Security::encrypt(text, "login-id");
    // Counts bytes, not characters: n UTF-8 bytes pad to 8 × (n / 8 + 1) bytes, two hex digits
    // each. Example: "exactly8" gives 16 bytes, 32 digits.
    EXPECT_EQ(enciphered.size(), 16 * (text.size() / 8 + 1));
    EXPECT_EQ(Security::decrypt(enciphered, "login-id"), text);
  }
  // upper case and spaces between the digits are accepted
  EXPECT_EQ(Security::decrypt("10AB B9EF 777B 99E6 0AFB E0BA 9704 6378", key), "hello, world");
  EXPECT_EQ(Security::padPKCS5(""), std::string(8, '\x08'));
  EXPECT_EQ(Security::hexDecode("abc"), std::string("\x0a\xbc", 2));
}

TEST(SecurityTest, DecipheringFailsWithItsOwnMessages) {
  const std::string key = "0123456789abcdef";
  // Six digits, so no zero is inserted, and 'g' is at index 4.
  EXPECT_EQ(decryptError("10abg9", key), "Non-hex character detected at position 4");  // never the text
  // 14 digits decode to 7 bytes, not a whole block.
  EXPECT_EQ(decryptError("00112233445566", key), "Block size is invalid!");
  // Zero bytes pass the block check and fail at the padding check.
  EXPECT_EQ(decryptError("", key), "Padding is not valid PKCS5 padding!");
  // blocks whose deciphered padding is 0, above 8, or uneven
  const std::string pad0 = Security::encrypt("1234567", key).substr(0, 16);  // "1234567\x01"
  EXPECT_EQ(Security::decrypt(pad0, key), "1234567");
  for (std::string_view raw : {std::string_view("1234567\x00", 8), std::string_view("1234567\x09"),
                               std::string_view("123456\x01\x02")}) {
    // raw is exactly one block, so its first cipher block deciphers back to raw and raw's last
    // byte is read as the padding: 0, 9, and a 2 preceded by 1.
    const std::string block = Security::encrypt(raw, key).substr(0, 16);  // raw block only
    EXPECT_EQ(decryptError(block, key), "Padding is not valid PKCS5 padding!");
  }
  // deciphered bytes that are not UTF-8
  const std::string latin1 = Security::encrypt("caf\xe9", key);
  // 0xE9 starts a three-byte sequence but is the last byte.
  EXPECT_NE(decryptError(latin1, key), "no error");
  // key lengths outside Blowfish's 1..56 bytes
  EXPECT_THROW(Security::encrypt("x", ""), CipherError);
  EXPECT_THROW(Security::encrypt("x", std::string(57, 'k')), CipherError);
  EXPECT_NO_THROW(Security::encrypt("x", std::string(56, 'k')));
  // decrypt rejects the empty key as well.
  EXPECT_THROW(Security::decrypt(Security::encrypt("x", "k"), ""), CipherError);
}

// Every log line is captured, so any line from encrypt, decrypt or the bad-hex path fails the
// test.
TEST(SecurityTest, CipherOperationsLogNothing) {
  std::vector<std::string> lines;
  auto old = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
  const std::string out = Security::encrypt("secret-password", "login-key");
  Security::decrypt(out, "login-key");
  decryptError("zz", "login-key");
  Log::setSink(old);
  EXPECT_TRUE(lines.empty());
}

TEST(SecurityTest, DigestsMatchKnownValues) {
  EXPECT_EQ(Security::digestSHA256(""), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
  EXPECT_EQ(Security::digestSHA256("abc"), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");

  // A random folder name keeps runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("md5-" + SecureRandom::uuidV4());
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "empty").close();
  std::ofstream(dir / "abc") << "abc";
  EXPECT_EQ(Security::md5File(dir / "empty"), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Security::md5File(dir / "abc"), "900150983cd24fb0d6963f7d28e17f72");

  std::vector<std::string> lines;
  auto old = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_EQ(Security::md5File(dir / "missing"), std::nullopt);
  // Both the missing file and the directory must log, which is why two lines are expected.
  EXPECT_EQ(Security::md5File(dir), std::nullopt);
  Log::setSink(old);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("md5File(" + (dir / "missing").string() + "): "), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(SecureRandomTest, DrawsUuidsAndBoundedNumbers) {
  const std::string a = SecureRandom::uuidV4(), b = SecureRandom::uuidV4();
  EXPECT_NE(a, b);
  ASSERT_EQ(a.size(), 36u);
  // Index 14 is the first digit of byte 6, after 12 digits and 2 hyphens: the version nibble.
  EXPECT_EQ(a[14], '4');
  // Index 19 is the first digit of byte 8, whose top bits 10 allow only 8, 9, a or b.
  EXPECT_NE(std::string("89ab").find(a[19]), std::string::npos);
  for (int i = 0; i < 100; ++i) EXPECT_LT(SecureRandom::below(3), 3u);
  EXPECT_THROW(SecureRandom::below(0), std::invalid_argument);
}

TEST(SecureRandomTest, AForkedChildDrawsOtherUuidsThanItsParent) {
  // Fills the store and takes bytes from it before the fork, so the child inherits unused bytes.
  SecureRandom::uuidV4();  // the parent's store now holds bytes the child inherits
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string drawn = SecureRandom::uuidV4();
    const ssize_t written = write(pipeEnds[1], drawn.data(), drawn.size());
    _exit(written == static_cast<ssize_t>(drawn.size()) ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::string fromChild(36, '\0');
  EXPECT_EQ(read(pipeEnds[0], fromChild.data(), fromChild.size()), 36);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Without the child's refill, this next parent draw would repeat the child's bytes.
  EXPECT_NE(fromChild, SecureRandom::uuidV4());
}

}  // namespace
}  // namespace pelmo
