// RULE: prints nothing.
#pragma once

#include "device/serviceprint/template/cmd/ConvertTxt.h"

namespace pelmo::serviceprint {

// A stateless converter that holds no members, so one shared instance serves every caller.
class RULECvt : public ConvertTxt {
 public:
  // The object is built on the first call as a function-local static, so its construction is
  // thread-safe.
  static const RULECvt& instance() {
    static const RULECvt shared;
    return shared;
  }
  // Ignores its map, attributes and chunks, and returns an empty text rather than an empty
  // optional.
  std::optional<std::string> convert(const Json& map, const Attributes& attributes,
                                     ChunkIterator& chunks) const override;
};

}  // namespace pelmo::serviceprint
