// CHANGE: maps the code bound to CHANGE_KEY through CHANGE_VALUE -> CHANGE_DATA (lists
// split at "|"), optionally on to a receipt term (FIND_DB), with DEFAULT_DATA when nothing
// maps.
#pragma once

#include "device/serviceprint/template/cmd/ConvertTxt.h"

namespace pelmo::serviceprint {

class CHANGECvt : public ConvertTxt {
 public:
  static const CHANGECvt& instance() {
    static const CHANGECvt shared;
    return shared;
  }
  std::optional<std::string> convert(const Json& map, const Attributes& attributes,
                                     ChunkIterator& chunks) const override;
};

}  // namespace pelmo::serviceprint
