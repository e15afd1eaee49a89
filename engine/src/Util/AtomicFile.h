// Replaces a small file whole and durably: the new content goes to a temporary file
// beside it (owner read/write only), is flushed to disk, renamed over the old file,
// and the folder entry is flushed too. A crash leaves either the old or the new file,
// never a mix. Thread-safe for different paths. Throws std::system_error on failure,
// after removing the temporary file. `writeLater` does the same on a background thread,
// after the background work queued before it, and reports the outcome to `done` there.
// `waitForLaterWrites` waits until the background work queued before it is done: a process
// that ends without running its exit-time code calls it first.
//
// `read` gives a small file whole. Only a file that does not exist counts as absent:
// one that exists but cannot be opened or read (no permission, an I/O error, a folder
// in its place) throws std::system_error, so that no caller mistakes it for a new file
// and replaces what it holds.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelmo {

class AtomicFile {
 public:
  static void write(const std::filesystem::path& path, std::string_view content);
  static void writeLater(std::filesystem::path path, std::string content,
                         std::function<void(std::exception_ptr)> done);
  static void waitForLaterWrites();
  // The content; none when there is no such file.
  static std::optional<std::string> read(const std::filesystem::path& path);

  // The seam where tests make reads fail as they fail for a user without the right
  // (the tests run as root, whom file modes do not stop): the error number a read of
  // the path meets, or 0 to read it normally. Returns the previous one.
  using ReadFault = std::function<int(const std::filesystem::path&)>;
  static ReadFault setReadFault(ReadFault fault);
};

}  // namespace pelmo
