// The working model of one open order while a cart becomes order lines, is recalculated,
// stored and paid: the header, the lines as last stored, the lines being edited and the
// order-level discounts.
//
// Recalculation taxes every line (TaxCalculator), spreads the order discount over the
// lines in proportion to their amounts, the last line that takes a share getting the
// remainder, and sums the totals onto the header. It works out every line's figures
// before it writes anything, so a line whose item is gone (ApiException 404) or a failed
// lookup leaves lines and header as they were. The payment operations split one payment
// into amount, tax, tip and discount shares from the payment lines already recorded; a
// failure to read those lines reaches the caller, never a 0 or a half-filled split. The
// change operations compare the stored lines with the edited ones for the kitchen.
//
// Ownership: the check holds its lines and discounts through shared pointers, which
// `clone` shares; a current line loaded from the store points back (previousOrderHistoryItem)
// at the stored line at its position, which `oldOrderHistoryItems` keeps alive. The header
// is shared with whoever gave it. `lookups` must outlive the check. Lists must not change
// while an operation walks them. Engine thread only; nothing is locked.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Database/Entity/CommonId.h"
#include "Database/Entity/Item.h"
#include "Database/Entity/OrderHistory.h"
#include "Database/Entity/OrderHistoryDiscount.h"
#include "Database/Entity/OrderHistoryItem.h"
#include "Database/Model/OrderLookups.h"

namespace pelmo {

class OrderCheck {
 public:
  using Line = entity::OrderHistoryItem;
  using LinePtr = std::shared_ptr<Line>;
  using DiscountPtr = std::shared_ptr<entity::OrderHistoryDiscount>;
  using Amounts = std::map<std::string, double>;

  // The table id that marks a CAT order.
  static constexpr std::string_view kCatTableId = "9999";
  // The UI term that heads a changed-quantity kitchen memo, and that memo's id.
  static constexpr int kQuantityChangeTerm = 6446;
  static constexpr std::string_view kQuantityChangeMemoId = "9999999";

  // A new order without header, or a stored order whose discounts are loaded here (throws
  // what the load throws). Either way the header is stamped with the current employee as
  // order and serving employee and marked as not conflicting.
  explicit OrderCheck(std::shared_ptr<entity::OrderHistory> header = nullptr,
                      OrderLookups& lookups = OrderLookups::standard());

  std::optional<std::string> operationTypeCode;
  std::optional<std::string> businessSectionCode;
  std::optional<entity::CommonId> commonId;
  std::shared_ptr<entity::OrderHistory> orderHistory;
  std::vector<LinePtr> oldOrderHistoryItems;
  std::vector<LinePtr> currentOrderItemList;
  std::vector<DiscountPtr> orderHistoryDiscounts;

  // ---- lines, discounts and recalculation
  // The same header, codes and number; new lists sharing the same lines and discounts.
  OrderCheck clone() const;
  void setOperationTypeCode(std::string code);
  const std::optional<std::string>& getOperationTypeCode() const { return operationTypeCode; }
  void setBusiSection(std::string code);
  void setMemo(std::string memo) { orderHistory->memo = std::move(memo); }
  const std::optional<std::string>& getMemo() const { return orderHistory->memo; }
  void setPagerNumber(std::int64_t number) { orderHistory->pagerNumber = number; }
  const std::optional<std::int64_t>& getPagerNumber() const { return orderHistory->pagerNumber; }
  bool isNotCatOrder() const { return orderHistory->tableId != kCatTableId; }
  void initGetOrderHistoryDiscounts();
  // Loads the stored payable lines: each stored line whose item still exists goes into
  // the previous lines with its kitchen memos, a copy of it into the current lines. On a
  // failure the lists keep the lines arranged so far.
  void setCurrentOrderItemList();
  std::vector<Line> getItemsForPayment() const;
  void setCurrOrderItem(std::vector<LinePtr> lines);
  void clearOrderList();
  // A new line of `item` (its working quantity and selling price) under the line numbered
  // `upper` (0: top level); not recalculated.
  LinePtr addOrderItem(const entity::Item& item, std::int64_t upper = 0);
  // A line whose amounts are given: `amount` with its tax-free part `taxFreeAmount`. Without
  // an item only the debug line "Item is null" is written.
  void addCatItem(const std::optional<entity::Item>& item, double amount, double taxFreeAmount);
  LinePtr getOrderHistoryItem(const std::optional<std::string>& id,
                              std::optional<std::int64_t> itemSerialNumber,
                              std::optional<std::int64_t> upperItemSerialNumber) const;
  // Replaces the only discount, or appends one, then recalculates.
  void setOrderDiscount(DiscountPtr discount);
  void recalcOrder();
  void addCommonIdToOrder(const entity::CommonId& number);

  // ---- order totals (none counts as 0)
  double getOrderAmount() const;
  double _getSubTotal() const;
  double getTotalTax() const;
  double getTotalAmount() const;
  double _getTotalTipTax() const;
  double _getSubTotalTip() const;
  double _getTotalTip() const;
  double getTotalDue() const;
  double getTotalDiscount() const;
  double getTotalOrderDiscountAmt() const;
  double getTotalOrderAmt() const;

  // ---- amounts to pay, tips and received amounts
  double getTotalReceived();
  double getTaxExemptReceived();
  double getBalance();
  // The split of one payment of tax-included part a and tax-free part b: "Tamt",
  // "taxationAmt", "exemptAmt", "tax", "tip", "tipTax", "stip", "amount", "menuDcAmt",
  // "orderDcAmt", "dcAmt".
  Amounts calcAmtTaxTipToPay(double a, double b);
  // x as a share of the total due, in percent with two decimals; throws when x is no number.
  double _getPayRatio(double x) const;
  Amounts _getPaidAmount();
  Amounts _getTip(double x);
  double _getTax(double x);
  static std::string maskCreditCard(const std::optional<std::string>& text);
  static std::string maskTelNo(const std::optional<std::string>& text);

  // ---- change detection
  void setOldOrderHistoryItems(std::vector<LinePtr> lines);
  bool checkChangedOrderItemInList();
  std::vector<LinePtr> getChangedOrderItems();
  // Appends a quantity-change memo to each current line whose quantity differs from the
  // stored line at its position. Throws ApiException 500 before adding any memo when the
  // term map has no heading term.
  void addMemoAboutChangedList();

 private:
  std::vector<entity::SalesAccountHistory> paymentLines();

  OrderLookups* lookups_;
};

}  // namespace pelmo
