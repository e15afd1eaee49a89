// The cashier-out printout of the report domain through the binding-map builder and the
// print service: the report's totals become the builder's source, the "FinishBusinessMsg"
// group is rendered and printed at once on the receipt printer. A refused page fails the
// print with the printer's message. Engine thread only.
#pragma once

#include "store/Report.h"

namespace pelmo::serviceprint {

class CashierOutPrinting final : public store::CashierOutPrinter {
 public:
  asio::awaitable<void> printFinishBusiness(Json printMap) override;
};

}  // namespace pelmo::serviceprint
