// A random secret of this installation, kept in its own owner-only file, that keys the
// secrets stored in the preference boxes. It never leaves the machine and is never
// logged. Created from the secure random source on first use; a file that does not hold
// a well-formed key is replaced (what was enciphered under the old key is then lost and
// must be entered again). A file that exists but cannot be opened or read is never
// replaced: the error reaches the caller (std::system_error), since a new key would make
// every stored secret unreadable for good. Throws std::runtime_error when it can be
// neither read nor made.
#pragma once

#include <filesystem>
#include <string>

namespace pelmo {

class InstallationKey {
 public:
  static constexpr const char* kFileName = "installation.key";

  // The key text (56 lower-case hex digits: Blowfish's longest key) from
  // `folder`/installation.key, created when absent.
  static std::string loadOrCreate(const std::filesystem::path& folder);
};

}  // namespace pelmo
