#include "Util/SecureRandom.h"

#include <openssl/rand.h>
#include <unistd.h>

#include <array>
#include <cstring>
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

namespace {

// Each call into the generator costs about as much as a whole identifier's other work, and
// an order takes several: identifiers draw from a small per-thread store, refilled a few
// hundred bytes at a time. Identifiers only; keys and secrets take their bytes directly. A
// forked child drops what it inherited, so parent and child never hand out the same bytes.
struct IdentifierBytes {
  std::array<unsigned char, 256> store{};
  std::size_t used = sizeof store;
  pid_t owner = 0;

  void take(unsigned char* out, std::size_t count) {
    const pid_t self = getpid();
    if (self != owner || used + count > store.size()) {
      if (RAND_bytes(store.data(), static_cast<int>(store.size())) != 1)
        throw std::runtime_error("The secure random generator failed");
      used = 0;
      owner = self;
    }
    std::memcpy(out, store.data() + used, count);
    std::memset(store.data() + used, 0, count);
    used += count;
  }
};

}  // namespace

std::string SecureRandom::uuidV4() {
  thread_local IdentifierBytes pool;
  std::string raw(16, '\0');
  pool.take(reinterpret_cast<unsigned char*>(raw.data()), raw.size());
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
