/*
 * Implements the order header's id, stamp, money getters and the loaders of the rows that hang off
 * it. Each money getter returns its amount rounded at MonetaryCalculator's current decimal places
 * and mode, so results change when those settings change. Each row loader builds the order's
 * date-and-serial key first, throwing std::logic_error if either part is unset. Only then does it
 * take the open database from its slot, so a missing key is reported ahead of a closed database.
 * The two working discount totals are plain doubles and are rounded by MonetaryCalculator::value
 * instead of money.
 */
#include "Database/Entity/OrderHistory.h"

#include "Database/Dao/OrderHistoryDiscountDao.h"
#include "Database/Dao/OrderHistoryItemDao.h"
#include "Database/Dao/OrderHistoryKitchenMemoDao.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/TableDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Entity/IdParts.h"
#include "Database/PosDatabase.h"

namespace pelmo::entity {

namespace {

// The order's key for the finders of its lines, discounts and memos.
struct OrderKey {
  // Refers to the order's own date string instead of copying it, so a key is only usable while its
  // order lives; each loader uses it within the same call.
  const std::string& date;
  std::int64_t serial;
};

// Both parts are required here, unlike createId, which only requires the date.
OrderKey keyOf(const OrderHistory& order) {
  if (!order.commonDate || !order.commonSerialNumber)
    throw std::logic_error("An order needs its business date and serial to load its rows");
  return {*order.commonDate, *order.commonSerialNumber};
}

}  // namespace

// Only the date is checked; the serial is turned into text as it stands. Date "d" with serial 12
// gives "d_12".
void OrderHistory::createId() {
  const std::string& date = ids::required(commonDate, "An order", "its business date");
  id = RecordId::join(date, ids::text(commonSerialNumber));
}

void OrderHistory::updateTime() {
  entity::updateTime(*this);
}

// An unset amount reads as 0, as a new order's totals show; a set one is rounded, so 1234.5 gives
// 1235 at 0 places with half-up rounding.
double OrderHistory::getSupplyValue() const {
  return money(supplyValue);
}
double OrderHistory::getSupplyAmount() const {
  return money(supplyAmount);
}
double OrderHistory::getTaxAmount0() const {
  return money(taxAmount0);
}
double OrderHistory::getTaxAmount1() const {
  return money(taxAmount1);
}
double OrderHistory::getTaxAmount2() const {
  return money(taxAmount2);
}
double OrderHistory::getOrderDiscountTotalAmount() const {
  return money(orderDiscountTotalAmount);
}
double OrderHistory::getOrderTotalAmount() const {
  return money(orderTotalAmount);
}
double OrderHistory::getPreTipTotalAmount() const {
  return money(preTipTotalAmount);
}
double OrderHistory::getPreTipAmount() const {
  return money(preTipAmount);
}
double OrderHistory::getPreTipTaxAmount() const {
  return money(preTipTaxAmount);
}
double OrderHistory::getPaymentTipTotalAmount() const {
  return money(paymentTipTotalAmount);
}
double OrderHistory::getPaymentTipAmount() const {
  return money(paymentTipAmount);
}
double OrderHistory::getPaymentTipTaxAmount() const {
  return money(paymentTipTaxAmount);
}
double OrderHistory::getOrderDcAmt() const {
  return MonetaryCalculator::value(orderDcAmt);
}
double OrderHistory::getMenuDcAmt() const {
  return MonetaryCalculator::value(menuDcAmt);
}

// Taxes 100.4, unset and 0.4 round to 100, 0 and 0, giving 100 at 0 places, not the 101 that
// rounding the raw 100.8 would give. At 2 places the result is 100.8.
double OrderHistory::getTaxes() const {
  return MonetaryCalculator()
      .add(getTaxAmount0())
      .add(getTaxAmount1())
      .add(getTaxAmount2())
      .getValue();
}

std::vector<OrderHistoryItem> OrderHistory::getOrderHistoryItems() const {
  OrderKey key = keyOf(*this);
  return posDatabaseSlot.get().orderHistoryItemDao().findAllByOrder(key.date, key.serial);
}

// The same key as the full list; a line with quantity -1 is left out here but kept by
// getOrderHistoryItems.
std::vector<OrderHistoryItem> OrderHistory::getOrderHistoryItemsForPayment() const {
  OrderKey key = keyOf(*this);
  return posDatabaseSlot.get().orderHistoryItemDao().findAllForPayment(key.date, key.serial);
}

std::vector<OrderHistoryDiscount> OrderHistory::getOrderHistoryDiscounts() const {
  OrderKey key = keyOf(*this);
  return posDatabaseSlot.get().orderHistoryDiscountDao().findAllByOrder(key.date, key.serial);
}

std::vector<OrderHistoryKitchenMemo> OrderHistory::getOrderHistoryKitchenMemos() const {
  OrderKey key = keyOf(*this);
  return posDatabaseSlot.get().orderHistoryKitchenMemoDao().findAllByOrder(key.date, key.serial);
}

// Matches on the day and the sale serial, so another order's payments on the same day stay out.
std::vector<SalesAccountHistory> OrderHistory::getSalesAccountHistories() const {
  OrderKey key = keyOf(*this);
  return posDatabaseSlot.get().salesAccountHistoryDao().findAllBySale(key.date, key.serial);
}

// The table id is checked before the slot is touched, so an order without one throws
// std::logic_error even while the database is closed.
std::optional<Table> OrderHistory::getTable() const {
  if (!tableId) throw std::logic_error("An order needs its table id to load its table");
  return posDatabaseSlot.get().tableDao().findById(*tableId);
}

}  // namespace pelmo::entity
