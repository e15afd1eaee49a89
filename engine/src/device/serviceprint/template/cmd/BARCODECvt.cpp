/*
 * Checks BARCODE attributes and always yields empty text. Each of the four attributes written as
 * "<##KEY##>" names a binding that, when present in an object map, must be null or text.
 */
#include "device/serviceprint/template/cmd/BARCODECvt.h"

#include <stdexcept>

namespace pelmo::serviceprint {

std::optional<std::string> BARCODECvt::convert(const Json& map, const Attributes& attributes,
                                               ChunkIterator&) const {
  for (const char* name : {"CONTENTS", "FORMAT", "WIDTH", "HEIGHT"}) {
    const std::string* value = attribute(attributes, name);
    if (value == nullptr || !value->starts_with("<##") || !value->ends_with("##>") ||
        value->size() < 6) {
      continue;
    }
    // Drops the three-character delimiters on each side; "<##CODE##>" gives key "CODE".
    const std::string key = value->substr(3, value->size() - 6);
    const auto found = map.is_object() ? map.find(key) : map.end();
    if (map.is_object() && found != map.end() && !found->is_null() && !found->is_string()) {
      throw std::runtime_error("BARCODE " + std::string(name) + ": " + key + " is not a text");
    }
  }
  return std::string();
}

}  // namespace pelmo::serviceprint
