// The renderer the print service calls: a named template filled with a binding map gives
// printer markup. One shared, stateless instance; engine thread.
#pragma once

#include <string>

#include "pelmo/Json.h"

namespace pelmo::serviceprint {

class GeneratePrintData {
 public:
  static GeneratePrintData& instance();

  // Fails with std::runtime_error when the template is missing or malformed.
  std::string parser(const std::string& templateName, const Json& map) const;
};

}  // namespace pelmo::serviceprint
