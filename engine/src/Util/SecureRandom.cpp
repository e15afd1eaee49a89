#include "Util/SecureRandom.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace pelmo {

std::string SecureRandom::bytes(std::size_t count) {
  std::string out(count, '\0');
  if (count > 0 &&
      RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("The secure random generator failed");
  }
  return out;
}

std::uint64_t SecureRandom::below(std::uint64_t bound) {
  if (bound == 0) throw std::invalid_argument("SecureRandom::below needs a positive bound");
  // Rejection sampling: drop draws from the incomplete last run so every value is equally
  // likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  for (;;) {
    const std::string raw = bytes(sizeof(std::uint64_t));
    std::uint64_t draw = 0;
    for (unsigned char c : raw) draw = (draw << 8) | c;
    if (draw < limit) return draw % bound;
  }
}

std::string SecureRandom::uuidV4() {
  std::string raw = bytes(16);
  raw[6] = static_cast<char>((static_cast<unsigned char>(raw[6]) & 0x0F) | 0x40);  // version 4
  raw[8] = static_cast<char>((static_cast<unsigned char>(raw[8]) & 0x3F) | 0x80);  // RFC 4122
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    const auto b = static_cast<unsigned char>(raw[i]);
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
  return out;
}

}  // namespace pelmo
