// The folder where the engine keeps its files (databases, images, preferences): one value
// per process, set by the program's start-up before the first engine command and read by
// whoever stores files. Not guarded: set it before the engine thread uses it.
#pragma once

#include <filesystem>

namespace pelmo {

class DataFolder {
 public:
  static void set(std::filesystem::path folder);
  // Empty until set.
  static const std::filesystem::path& path();
};

}  // namespace pelmo
