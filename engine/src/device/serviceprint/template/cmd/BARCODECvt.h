// BARCODE: checks its "<##KEY##>" attributes against the binding map and prints
// nothing (no barcode is printed).
#pragma once

#include "device/serviceprint/template/cmd/ConvertTxt.h"

namespace pelmo::serviceprint {

class BARCODECvt : public ConvertTxt {
 public:
  static const BARCODECvt& instance() {
    static const BARCODECvt shared;
    return shared;
  }
  std::optional<std::string> convert(const Json& map, const Attributes& attributes,
                                     ChunkIterator& chunks) const override;
};

}  // namespace pelmo::serviceprint
