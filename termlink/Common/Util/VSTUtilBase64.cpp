/*
 * Base64 with '=' padding: encoding maps each group of three bytes to four characters, and
 * decoding checks the whole text before writing any byte.
 */
#include "VSTUtil.h"

namespace vst {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

int CVSTUtil::Base64Encode(const unsigned char* data, std::size_t count, char* output) const {
  std::size_t o = 0;
  for (std::size_t i = 0; i < count; i += 3) {
    // A short last group pads with '='; 16 bytes make five full groups and one single-byte group,
    // 24 characters ending in "==".
    const std::size_t left = count - i;
    const unsigned v = (static_cast<unsigned>(data[i]) << 16) |
                       (left > 1 ? static_cast<unsigned>(data[i + 1]) << 8 : 0u) |
                       (left > 2 ? static_cast<unsigned>(data[i + 2]) : 0u);
    output[o++] = kAlphabet[(v >> 18) & 63];
    output[o++] = kAlphabet[(v >> 12) & 63];
    output[o++] = left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    output[o++] = left > 2 ? kAlphabet[v & 63] : '=';
  }
  output[o] = '\0';
  return static_cast<int>(o);
}

int CVSTUtil::Base64Decode(const char* text, std::size_t length, unsigned char* output,
                           std::size_t capacity) const {
  // First pass: validate and size, so nothing is written for a text that is refused.
  std::size_t chars = 0;
  while (chars < length && text[chars] != '\0' && text[chars] != '=') {
    if (Sextet(text[chars]) < 0) return kErrBase64;
    ++chars;
  }
  // Leftover characters after whole quads: two give one byte, three give two, and a single one
  // gives none.
  static constexpr std::size_t kTail[4] = {0, 0, 1, 2};
  const std::size_t bytes = chars / 4 * 3 + kTail[chars % 4];
  // The extra byte holds the terminating zero.
  if (output == nullptr || bytes + 1 > capacity) return kErrBase64;

  std::size_t o = 0;
  unsigned acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < chars; ++i) {
    acc = (acc << 6) | static_cast<unsigned>(Sextet(text[i]));
    bits += 6;
    // Once eight bits are pending, the top eight are emitted; bits stays below 8, so only the low
    // bits of acc matter and bits shifted out at the top are dropped.
    if (bits >= 8) {
      bits -= 8;
      output[o++] = static_cast<unsigned char>((acc >> bits) & 0xFF);
    }
  }
  output[o] = '\0';
  return static_cast<int>(o);
}

}  // namespace vst
