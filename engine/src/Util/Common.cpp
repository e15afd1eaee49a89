/*
 * Builds the image folder from the storage folder; an empty folder gives "/images/" on a '/'
 * platform.
 */
#include "Util/Common.h"

#include <filesystem>

#include "Util/ProcessValues.h"

namespace pelmo {

std::string Common::imageDir() {
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  return storageFolder + separator + "images" + separator;
}

}  // namespace pelmo
