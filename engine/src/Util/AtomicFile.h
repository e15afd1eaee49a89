// Replaces a small file whole and durably: the new content goes to a temporary file
// beside it (owner read/write only), is flushed to disk, renamed over the old file,
// and the folder entry is flushed too. A crash leaves either the old or the new file,
// never a mix. Thread-safe for different paths. Throws std::system_error on failure,
// after removing the temporary file.
#pragma once

#include <filesystem>
#include <string_view>

namespace pelmo {

class AtomicFile {
 public:
  static void write(const std::filesystem::path& path, std::string_view content);
};

}  // namespace pelmo
