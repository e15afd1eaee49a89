/*
 * Turns the RULE command into an empty text, reading nothing from its inputs.
 */
#include "device/serviceprint/template/cmd/RULECvt.h"

namespace pelmo::serviceprint {

std::optional<std::string> RULECvt::convert(const Json&, const Attributes&, ChunkIterator&) const {
  return std::string();
}

}  // namespace pelmo::serviceprint
