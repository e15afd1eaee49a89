/*
 * Enciphers and deciphers text with Blowfish through OpenSSL, and computes hex, Base64, SHA-256
 * and file MD5 encodings. encrypt pads the bytes to whole 8-byte blocks, runs blowfishBlocks and
 * hex-encodes the result. decrypt reverses that: it hex-decodes, checks the block size, deciphers,
 * strips and checks the padding, then accepts only valid UTF-8. Buffers that held plain text are
 * wiped with OPENSSL_cleanse before they are released, on error paths too. The cipher is fetched
 * once into a library context of its own and shared by every call.
 */
#include "Util/Security.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "Util/Log.h"

namespace pelmo {
namespace {

constexpr std::size_t kBlock = 8;
// blowfishBlocks rejects longer keys, so 56 bytes pass and 57 throw.
constexpr std::size_t kMaxKeyBytes = 56;  // Blowfish's 448-bit limit
constexpr char kHexDigits[] = "0123456789abcdef";

// Blowfish lives in OpenSSL's legacy provider. It is loaded, with the default provider
// beside it, into a library context of our own so nothing else in the process sees it;
// both stay loaded for the life of the process.
EVP_CIPHER* blowfish() {
  // The static initializer runs once; if loading fails, cipher stays null and every later call
  // throws rather than trying again.
  static EVP_CIPHER* const cipher = [] {
    OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
    if (ctx == nullptr) return static_cast<EVP_CIPHER*>(nullptr);
    if (OSSL_PROVIDER_load(ctx, "legacy") == nullptr ||
        OSSL_PROVIDER_load(ctx, "default") == nullptr) {
      return static_cast<EVP_CIPHER*>(nullptr);
    }
    return EVP_CIPHER_fetch(ctx, "BF-ECB", nullptr);
  }();
  if (cipher == nullptr) throw CipherError("Blowfish is not available");
  return cipher;
}

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Enciphers or deciphers whole blocks; the caller pads.
std::string blowfishBlocks(std::string_view input, std::string_view key, bool encipher) {
  // Checked before any OpenSSL call, so an empty key fails with this message and not a set-up
  // failure.
  if (key.empty() || key.size() > kMaxKeyBytes) {
    throw CipherError("Key must be 1 to 56 bytes long");
  }
  // The context is freed on every return and throw.
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  const int mode = encipher ? 1 : 0;
  // The key length goes in before the key, or OpenSSL schedules a 16-byte key.
  if (!ctx || EVP_CipherInit_ex2(ctx.get(), blowfish(), nullptr, nullptr, mode, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_key_length(ctx.get(), static_cast<int>(key.size())) != 1 ||
      EVP_CipherInit_ex2(ctx.get(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                         nullptr, mode, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
    throw CipherError("Blowfish set-up failed");
  }
  // One spare block of room. With padding off, the final step writes nothing for whole blocks and
  // fails on a partial one, so callers must pass a multiple of 8 bytes.
  std::string out(input.size() + kBlock, '\0');
  int written = 0;
  int finalWritten = 0;
  auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), outBytes, &written,
                       reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), outBytes + written, &finalWritten) != 1) {
    // Partial output may hold deciphered bytes, so it is wiped before the throw.
    OPENSSL_cleanse(out.data(), out.size());
    throw CipherError("Blowfish failed");
  }
  // Shrinks to what was written, which equals the input size for whole blocks.
  out.resize(static_cast<std::size_t>(written + finalWritten));
  return out;
}

// Accepts 1- to 4-byte sequences and rejects truncated, overlong, surrogate and above-U+10FFFF
// ones. Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80, so it is valid; C0
// 80 gives 0 and is rejected as overlong.
bool isValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte, at i + extra, must lie inside the text.
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest code point each length may encode, indexed by extra; entry 0 is never reached
    // because ASCII continues earlier.
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::string Security::padPKCS5(std::string_view bytes) {
  // Always 1 to 8 bytes, never 0. Example: 12 bytes get 4 bytes of value 4, and 8 bytes get a
  // whole extra block of eight 8s, so the padding can always be read back.
  const std::size_t pad = kBlock - bytes.size() % kBlock;
  std::string out(bytes);
  out.append(pad, static_cast<char>(pad));
  return out;
}

std::size_t Security::getPKCS5PadCount(std::string_view bytes) {
  if (bytes.empty()) throw CipherError("Padding is not valid PKCS5 padding!");
  const auto pad = static_cast<unsigned char>(bytes.back());
  // The count must be 1 to 8 and no longer than the input.
  if (pad < 1 || pad > kBlock || pad > bytes.size()) {
    throw CipherError("Padding is not valid PKCS5 padding!");
  }
  // Every padding byte must equal the count.
  for (std::size_t i = bytes.size() - pad; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) != pad) {
      throw CipherError("Padding is not valid PKCS5 padding!");
    }
  }
  return pad;
}

std::string Security::hexEncode(std::string_view bytes) {
  return _bin2hex(bytes);
}

// High nibble first, lower-case digits.
std::string Security::_bin2hex(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
  }
  return out;
}

std::string Security::hexDecode(std::string_view text) {
  std::string digits;
  digits.reserve(text.size() + 1);
  // Other characters are kept so that nibble reports their position.
  for (char c : text) {
    if (c == ' ') continue;
    digits += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // Example: "abc" becomes "0abc", which decodes to 0x0a 0xbc. Error positions count the digits
  // after spaces are dropped and this zero is inserted.
  if (digits.size() % 2 != 0) digits.insert(0, 1, '0');
  std::string out;
  out.reserve(digits.size() / 2);
  // The text may be a secret (a stored password that is not what it should be): the
  // error names only where the fault is, never the text.
  auto nibble = [&](std::size_t at) -> int {
    const char c = digits[at];
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw CipherError("Non-hex character detected at position " + std::to_string(at));
  };
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    out += static_cast<char>(nibble(i) << 4 | nibble(i + 1));
  }
  return out;
}

std::string Security::encrypt(std::string_view plainText, std::string_view key) {
  std::string padded = padPKCS5(plainText);
  const std::string cipher = blowfishBlocks(padded, key, true);
  // Wipes the padded copy of the plain text.
  OPENSSL_cleanse(padded.data(), padded.size());
  return hexEncode(cipher);
}

std::string Security::decrypt(std::string_view cipherText, std::string_view key) {
  const std::string bytes = hexDecode(cipherText);
  // Checked before deciphering so a partial block gets this message and not the generic cipher
  // failure. Empty input passes here and fails at the padding check.
  if (bytes.size() % kBlock != 0) throw CipherError("Block size is invalid!");
  std::string plain = blowfishBlocks(bytes, key, false);
  // Wipes the deciphered buffer on every exit, including a throw from the padding check.
  struct Cleanse {
    std::string& s;
    ~Cleanse() { OPENSSL_cleanse(s.data(), s.size()); }
  } cleanse{plain};
  const std::size_t pad = getPKCS5PadCount(plain);
  // A second copy of the plain text, wiped too when it is rejected.
  std::string text = plain.substr(0, plain.size() - pad);
  if (!isValidUtf8(text)) {
    OPENSSL_cleanse(text.data(), text.size());
    throw CipherError("Deciphered text is not valid UTF-8");
  }
  return text;
}

std::string Security::base64Encode(std::string_view bytes) {
  // Four characters for every three bytes rounded up, plus one for the NUL that EVP_EncodeBlock
  // writes; the resize drops it. Example: a 32-byte digest needs 4 × 11 = 44 characters.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

bool Security::digestEquals(std::string_view a, std::string_view b) {
  // Differing lengths return at once, so only the lengths affect timing. Two empty texts are equal
  // without calling CRYPTO_memcmp.
  if (a.size() != b.size()) return false;
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Security::digestSHA256(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw CipherError("SHA-256 failed");
  }
  return base64Encode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::optional<std::string> Security::md5File(const std::filesystem::path& path) {
  // Logs the path and reason and returns none; I/O trouble never throws.
  auto fail = [&](const std::string& error) -> std::optional<std::string> {
    Log::e("Security", "md5File(" + path.string() + "): " + error);
    return std::nullopt;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(std::strerror(errno));
  // A directory can open without error, so it is rejected here.
  if (std::filesystem::is_directory(path)) return fail("is a directory");
  struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
  };
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return fail("MD5 failed");
  char buffer[64 * 1024];
  // Reads in 64 KiB chunks. The last short read sets eof and fail, but gcount still counts its
  // bytes, so the tail is hashed.
  while (in) {
    in.read(buffer, sizeof buffer);
    if (in.gcount() > 0) EVP_DigestUpdate(ctx.get(), buffer, static_cast<std::size_t>(in.gcount()));
  }
  // Only bad() marks a read error; eof and fail are the normal end.
  if (in.bad()) return fail("read error");
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return fail("MD5 failed");
  return _bin2hex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

}  // namespace pelmo
