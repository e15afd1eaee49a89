// File calls of the log writer: append, rename, delete and list, on narrow paths.
//
// Every call reports failure by its result and never throws; a missing folder is an
// ordinary failure. Paths are byte strings in the system's narrow code page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vst::port {

// Appends the bytes to the file (creating it owner-only where the system has file modes,
// and narrowing one that others could read), closes it, and gives the file's size after
// the write; nothing when the file cannot be opened or the write fails.
std::optional<std::uint64_t> AppendToFile(const std::string& path, std::string_view bytes);

// A file that a writer appends to line after line, kept open between appends where that
// is safe: each append still goes to whatever file the path names at that moment (a file
// removed or moved away is reopened under the path, created owner-only, and one that
// others could read is narrowed), so the bytes and their file are those of `AppendToFile`,
// without opening and closing the file for every line. On Windows, where an open file
// cannot be removed or renamed by others, every append opens and closes the file.
// Not thread-safe: its owner serialises the calls.
class AppendingFile {
 public:
  AppendingFile() = default;
  AppendingFile(const AppendingFile&) = delete;
  AppendingFile& operator=(const AppendingFile&) = delete;
  ~AppendingFile();

  // Appends the bytes and gives the file's size after the write; nothing when the file
  // cannot be opened or the write fails.
  std::optional<std::uint64_t> Append(const std::string& path, std::string_view bytes);
  // Lets go of the file (before it is moved, or when the writer's settings change).
  void Close();

 private:
#ifndef _WIN32
  int m_fd = -1;
  std::string m_path;
  std::uint64_t m_device = 0;
  std::uint64_t m_inode = 0;
#endif
};

// Renames a file; false when the target exists or the move fails.
bool MoveFileTo(const std::string& from, const std::string& to);

bool DeleteFileAt(const std::string& path);

// Whether users other than the owner may read the file (never on Windows, whose folder
// rights this does not judge).
bool ReadableByOthers(const std::string& path);

// Names (without folder) of the regular files in the folder whose names begin with
// `prefix` and end with `suffix`; empty when the folder cannot be read.
std::vector<std::string> ListFiles(const std::string& folder, std::string_view prefix,
                                   std::string_view suffix);

}  // namespace vst::port
