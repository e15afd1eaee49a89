// Random values for identifiers, keys and starting counters, from OpenSSL's
// cryptographically secure generator (never a time-seeded one).
//
// Thread-safe; identifiers come from a small per-thread store of generator bytes. Throws std::runtime_error when the generator fails
// (it is never silently replaced by a weaker source).
#pragma once

#include <cstdint>
#include <string>

namespace pelmo {

class SecureRandom {
 public:
  // `count` random bytes.
  static std::string bytes(std::size_t count);
  // A uniformly drawn whole number in [0, bound); bound must be positive.
  static std::uint64_t below(std::uint64_t bound);
  // A version-4 UUID in its 36-character lower-case text form.
  static std::string uuidV4();
};

}  // namespace pelmo
