// Folders and files that hold what only this program may read: databases with employee
// password and PIN digests, preferences, keys. Folders this code creates get mode 0700
// and files mode 0600, whatever the process's umask; folders that already exist (the
// user's home, /tmp) are left as they are. Throws std::system_error (std::filesystem's
// errors) when the folder or file cannot be made. Any thread, for different paths.
#pragma once

#include <filesystem>

namespace pelmo {

class PrivateFiles {
 public:
  // Creates the folder and its missing parents, each of them owner-only.
  static void createFolder(const std::filesystem::path& folder);
  // Creates the folder like createFolder and narrows it to owner-only when it already
  // existed open to group or others (as older versions made it); true when it narrowed it,
  // for the caller's warning.
  static bool keepFolderPrivate(const std::filesystem::path& folder);
  // Narrows an existing file that is open to group or others (as an installer's umask may
  // leave it) to at most owner read and write (0600); true when it narrowed it, for the
  // caller's warning. A missing file stays missing; a symbolic link's target is narrowed.
  static bool keepFilePrivate(const std::filesystem::path& file);
  // Makes sure the file exists and only its owner can read or write it: created empty
  // when missing, narrowed when it was open to others (as older versions left it).
  static void prepareFile(const std::filesystem::path& file);
};

}  // namespace pelmo
