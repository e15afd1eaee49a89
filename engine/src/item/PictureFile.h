// Writes a downloaded picture into the local image folder so that a reader only ever sees
// the old picture or the new one whole.
//
// The bytes go to a temporary file of a name of its own beside the target (so writers of
// the same picture on different threads never share one), are flushed, and the file is
// renamed over the target. Missing parent folders are created. On failure the temporary
// file is removed and std::system_error (or std::filesystem::filesystem_error) is thrown;
// the old picture stays. Thread-safe; blocks on file I/O (run it on the worker pool).
#pragma once

#include <filesystem>
#include <string_view>

namespace pelmo::item {

class PictureFile {
 public:
  static void replace(const std::filesystem::path& path, std::string_view bytes);
};

}  // namespace pelmo::item
