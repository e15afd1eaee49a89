/*
 * Renders a named template by handing its name and the binding map to BuildText::buildTemplate,
 * behind one function-local static instance.
 */
#include "device/serviceprint/template/GeneratePrintData.h"

#include "device/serviceprint/template/BuildText.h"

namespace pelmo::serviceprint {

GeneratePrintData& GeneratePrintData::instance() {
  static GeneratePrintData shared;
  return shared;
}

std::string GeneratePrintData::parser(const std::string& templateName, const Json& map) const {
  return BuildText::buildTemplate(templateName, map);
}

}  // namespace pelmo::serviceprint
