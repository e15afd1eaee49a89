// What the order commands need of printing: the print-map builder's order source and the
// print service's order documents and printers. The print service fills it in; until one is
// installed, orders print nothing (the default does nothing but say so in the debug log).
//
// The calls mirror the builder and the service: `createBindOrderData` makes an order check
// and a list of its lines (negated copies for a cancel) the current print source;
// `makeOrderBill` / `makeOrderSummary` turn the current source into the bill or the kitchen
// ticket, none when there is nothing to print; `receiptPrint` prints on the receipt printer
// (at once when `immediate` is true, queued when false, as the brand decides when none),
// `kitchenPrint` at once on the kitchen printer, and `nextPrint` continues the print queue.
// Any call may throw; the order commands decide what a failure means. `install` swaps the
// process-wide printing; the caller keeps the object alive. Engine thread only.
#pragma once

#include <optional>
#include <vector>

#include "Database/Model/OrderCheck.h"
#include "pelmo/Json.h"

namespace pelmo {

class OrderPrinting {
 public:
  virtual ~OrderPrinting() = default;

  virtual void createBindOrderData(const OrderCheck& check,
                                   const std::vector<OrderCheck::LinePtr>& lines,
                                   bool cancel) = 0;
  virtual std::optional<Json> makeOrderBill() = 0;
  virtual std::optional<Json> makeOrderSummary() = 0;
  virtual void receiptPrint(const Json& document, std::optional<bool> immediate) = 0;
  virtual void kitchenPrint(const Json& document) = 0;
  virtual void nextPrint(bool next = true, bool popup = false) = 0;

  static OrderPrinting& current();
  // nullptr restores the default; returns the previous printing.
  static OrderPrinting* install(OrderPrinting* printing);
};

}  // namespace pelmo
