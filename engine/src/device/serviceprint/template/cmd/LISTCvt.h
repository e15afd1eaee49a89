// LIST: renders the TEMPLATE once per row of the list bound to DATA_KEY, each row alone as
// the sub-template's binding map; with FILTER_KEY / FILTER_VALUE the first row that does
// not match ends the list.
#pragma once

#include "device/serviceprint/template/cmd/ConvertTxt.h"

namespace pelmo::serviceprint {

class LISTCvt : public ConvertTxt {
 public:
  static const LISTCvt& instance() {
    static const LISTCvt shared;
    return shared;
  }
  std::optional<std::string> convert(const Json& map, const Attributes& attributes,
                                     ChunkIterator& chunks) const override;
};

}  // namespace pelmo::serviceprint
