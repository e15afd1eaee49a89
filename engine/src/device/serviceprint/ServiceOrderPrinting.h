// The order domain's printing through the binding-map builder and the print service. Also
// routes the printer's job events to the job watcher. Engine thread only.
#pragma once

#include "order/OrderPrinting.h"

namespace pelmo::serviceprint {

class ServiceOrderPrinting final : public OrderPrinting {
 public:
  void createBindOrderData(const OrderCheck& check, const std::vector<OrderCheck::LinePtr>& lines,
                           bool cancel) override;
  std::optional<Json> makeOrderBill() override;
  std::optional<Json> makeOrderSummary() override;
  void receiptPrint(const Json& document, std::optional<bool> immediate) override;
  void kitchenPrint(const Json& document) override;
  void nextPrint(bool next = true, bool popup = false) override;
};

// Installs the order printing above, the report domain's cashier-out printing, the
// settings domain's printer set-up and the job-event route, once per process.
void installPrinting();

}  // namespace pelmo::serviceprint
