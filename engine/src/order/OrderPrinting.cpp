/*
 * Holds the process-wide order printing. `current` answers the installed object or, when none is
 * installed, a built-in one that prints nothing and only logs on `nextPrint`. `install` swaps the
 * pointer and returns the previous one so a caller can put it back.
 */
#include "order/OrderPrinting.h"

#include "Util/TLog.h"

namespace pelmo {
namespace {

class NoOrderPrinting final : public OrderPrinting {
 public:
  void createBindOrderData(const OrderCheck&, const std::vector<OrderCheck::LinePtr>&,
                           bool) override {}
  std::optional<Json> makeOrderBill() override { return std::nullopt; }
  std::optional<Json> makeOrderSummary() override { return std::nullopt; }
  void receiptPrint(const Json&, std::optional<bool>) override {}
  void kitchenPrint(const Json&) override {}
  void nextPrint(bool, bool) override { TLog::d("Order", "no print service installed"); }
};

NoOrderPrinting none;
OrderPrinting* installed = nullptr;

}  // namespace

OrderPrinting& OrderPrinting::current() {
  // A null pointer falls back to the do-nothing default, so callers never check for one.
  return installed ? *installed : none;
}

OrderPrinting* OrderPrinting::install(OrderPrinting* printing) {
  OrderPrinting* previous = installed;
  installed = printing;
  return previous;
}

}  // namespace pelmo
