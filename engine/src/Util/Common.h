// Local folders derived from the storage folder that device start-up records.
#pragma once

#include <string>

namespace pelmo {

class Common {
 public:
  // The storage folder, the path separator, "images" and the separator again.
  static std::string imageDir();
};

}  // namespace pelmo
