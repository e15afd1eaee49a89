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
  // What keepFilePrivate found, for the caller's warning.
  enum class FileState {
    kMissing,     // no such file
    kPrivate,     // a regular file already closed to group and others
    kNarrowed,    // a regular file that was open to group or others, now at most 0600
    kNotRegular,  // a symbolic link (never followed), folder, device or pipe: left alone
  };
  // Narrows an existing regular file that is open to group or others (as an installer's
  // umask may leave it) to at most owner read and write (0600). Only the file itself: a
  // symbolic link is not followed, so whatever it points to keeps its mode, and the mode is
  // changed on the very file that was opened and checked. Throws std::system_error when the
  // file cannot be opened or changed.
  static FileState keepFilePrivate(const std::filesystem::path& file);
  // Makes sure the file exists and only its owner can read or write it: created empty
  // when missing, narrowed when it was open to others (as older versions left it).
  static void prepareFile(const std::filesystem::path& file);
};

}  // namespace pelmo
