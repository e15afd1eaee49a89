/*
 * Returns the installation key from its file, or makes a fresh random key and writes it when the
 * file is absent or its content is not 56 lower-case hex digits.
 */
#include "Util/InstallationKey.h"

#include "Util/AtomicFile.h"
#include "Util/Log.h"
#include "Util/SecureRandom.h"
#include "Util/Security.h"

namespace pelmo {
namespace {

// 28 random bytes hex-encode to 56 digits, the exact length wellFormed accepts.
constexpr std::size_t kKeyBytes = 28;

bool wellFormed(const std::string& key) {
  return key.size() == kKeyBytes * 2 &&
         key.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

std::string InstallationKey::loadOrCreate(const std::filesystem::path& folder) {
  const auto path = folder / kFileName;
  if (const auto key = AtomicFile::read(path)) {  // throws when it exists and cannot be read
    if (wellFormed(*key)) return *key;
    Log::e("InstallationKey", "the installation key file is damaged; a new key is made");
  }
  const std::string key = Security::hexEncode(SecureRandom::bytes(kKeyBytes));
  AtomicFile::write(path, key);
  return key;
}

}  // namespace pelmo
