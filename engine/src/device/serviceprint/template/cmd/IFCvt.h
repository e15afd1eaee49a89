// IF: keeps one of two branches of the template that follow it, up to its ENDIF.
// HAVE_KEY names the binding; HAVE_VALUE, when given, is "null", "notnull" (any case),
// a list of alternatives "a|b", or a value compared with the bound text after lower-casing
// the attribute. The body is always consumed, so a failing IF never leaks its branches.
#pragma once

#include "device/serviceprint/template/cmd/ConvertTxt.h"

namespace pelmo::serviceprint {

class IFCvt : public ConvertTxt {
 public:
  static const IFCvt& instance() {
    static const IFCvt shared;
    return shared;
  }
  std::optional<std::string> convert(const Json& map, const Attributes& attributes,
                                     ChunkIterator& chunks) const override;
};

}  // namespace pelmo::serviceprint
