// The sales business logic. For now only the tracking-info writer that order lines share
// with sale lines; the payment-line and sales-history operations join it later.
// Engine thread only.
#pragma once

#include <string>

#include "Database/BusinessLogic/BaseBL.h"
#include "pelmo/Json.h"

namespace pelmo {

class SaleBL : public BaseBL {
 public:
  static SaleBL& instance();

  // The JSON text {"mark": m}: a missing mark (null) or the text "null" gives the empty
  // text; any other value is kept as it is.
  std::string toJsonTrackingInfoMark(const Json& mark) const;

 private:
  SaleBL() = default;
};

}  // namespace pelmo
