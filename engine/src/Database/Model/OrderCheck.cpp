/*
 * Holds one order while it is built or edited: a header record, the current lines, the lines as
 * loaded from storage, and the order discounts. Lines come from addOrderItem, from addCatItem, or
 * from storage through setCurrentOrderItemList. recalcOrder recomputes each line's tax figures,
 * spreads the order discount over the lines and writes the totals onto the header. The total
 * getters read those totals back from the header. addOrderItem does not recalculate, so
 * recalcOrder (or setCurrOrderItem) must follow it before the totals are read.
 */
#include "Database/Model/OrderCheck.h"

#include <cmath>
#include <stdexcept>

#include "Database/Dao/OrderHistoryKitchenMemoDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Database/Util/TaxCalculator.h"
#include "Util/Clock.h"
#include "Util/CommonUtil.h"
#include "Util/CurrencyFormatter.h"
#include "Util/ProcessValues.h"
#include "Util/TLog.h"

namespace pelmo {
namespace {

constexpr std::string_view kTag = "OrderCheck";

// Brings a running sum to MonetaryCalculator's money value before it is subtracted.
double round(const MoneyOperand& x) {
  return MonetaryCalculator::value(x);
}

// Storno lines are left out of every order total and out of the discount spread.
bool isCancelled(const OrderCheck::Line& line) {
  return line.orderOptionCode == OrderCheck::Line::kStornoLine;
}

// An unset tax flag on the item becomes "0" on the line.
std::string flagOrZero(const std::optional<std::string>& flag) {
  return flag ? *flag : "0";
}

// The figures the tax calculation gives one line, kept until every line has its own.
struct LineFigures {
  double menuDiscountAmount = 0;
  double supplyValue = 0;
  double taxAmount0 = 0;
  double supplyAmount = 0;
};

}  // namespace

// Only a pointer to lookups is kept, so the lookups must outlive this object and every clone of
// it. A null header starts a new order without a commonId; a stored header supplies its number and
// codes and has its discounts loaded.
OrderCheck::OrderCheck(std::shared_ptr<entity::OrderHistory> header, OrderLookups& lookups)
    : lookups_(&lookups) {
  const bool stored = header != nullptr;
  orderHistory = stored ? std::move(header) : std::make_shared<entity::OrderHistory>();
  if (stored) {
    entity::CommonId number;
    number.id = orderHistory->id;
    number.commonDate = orderHistory->commonDate;
    number.commonSerialNumber = orderHistory->commonSerialNumber;
    commonId = number;
    operationTypeCode = orderHistory->operationTypeCode;
    businessSectionCode = orderHistory->businessSectionCode;
    initGetOrderHistoryDiscounts();
  }
  // This runs for stored headers too, overwriting their employees with the current one.
  orderHistory->orderEmployeeId = currentEmployeeId;
  orderHistory->servingEmployeeId = currentEmployeeId;
  orderHistory->conflictYn = false;
}

// A member-wise copy: records held by pointer, such as the header, are shared with the original,
// not duplicated.
OrderCheck OrderCheck::clone() const {
  OrderCheck copy(*this);
  return copy;
}

// Keeps the check's own code and the header's code in step; setBusiSection does the same for the
// business section.
void OrderCheck::setOperationTypeCode(std::string code) {
  operationTypeCode = code;
  orderHistory->operationTypeCode = std::move(code);
}

void OrderCheck::setBusiSection(std::string code) {
  businessSectionCode = code;
  orderHistory->businessSectionCode = std::move(code);
}

// Wraps each stored discount in its own shared record, so that setOrderDiscount and recalcOrder
// can edit it in place.
void OrderCheck::initGetOrderHistoryDiscounts() {
  std::vector<DiscountPtr> loaded;
  for (entity::OrderHistoryDiscount& discount : orderHistory->getOrderHistoryDiscounts())
    loaded.push_back(std::make_shared<entity::OrderHistoryDiscount>(std::move(discount)));
  orderHistoryDiscounts = std::move(loaded);
}

// Rebuilds both lists from the stored payment lines; a line whose item no longer exists is dropped
// without error.
void OrderCheck::setCurrentOrderItemList() {
  std::vector<Line> stored = orderHistory->getOrderHistoryItemsForPayment();
  clearOrderList();
  for (Line& line : stored) {
    if (!line.itemId) throw std::invalid_argument("A stored order line has no item id");
    std::optional<entity::Item> item = lookups_->getItemById(*line.itemId);
    if (!item) continue;
    line.applyTax0Yn = TaxCalculator::lineTax0Flag(*item);
    line.itemName = item->itemName;
    if (line.discountSectionCode) {
      // A DT100 discount with a rate shows the rate truncated, so 12.7 gives "12% D/C"; without a
      // rate it shows the formatted amount. Any other code shows its basic-data name, or none if
      // that entry is missing.
      if (*line.discountSectionCode == "DT100" && line.discountRate) {
        line.discountName =
            std::to_string(static_cast<std::int64_t>(std::trunc(*line.discountRate))) + "% D/C";
      } else if (*line.discountSectionCode == "DT100") {
        line.discountName =
            CurrencyFormatter::currencyFormat(line.discountAmount.value_or(0)) + " D/C";
      } else {
        auto entry = lookups_->getBasicDataItemById(*line.discountSectionCode);
        line.discountName = entry ? entry->basicDataItemName : std::nullopt;
      }
    }
    // The stored line goes to oldOrderHistoryItems and a clone to the current list, so edits to
    // the current line leave the loaded one unchanged.
    auto previous = std::make_shared<Line>(std::move(line));
    oldOrderHistoryItems.push_back(previous);
    currentOrderItemList.push_back(std::make_shared<Line>(previous->clone()));
    if (!previous->commonDate || !previous->commonSerialNumber || !previous->itemSerialNumber)
      throw std::invalid_argument("A stored order line lacks its order number or line serial");
    // Kitchen memos are attached only to the loaded copy; the clone was made before this
    // assignment.
    previous->orderHistoryKitchenMemoList =
        posDatabaseSlot.get().orderHistoryKitchenMemoDao().findAllByOrderItem(
            *previous->commonDate, *previous->commonSerialNumber, *previous->itemSerialNumber);
  }
}

// Reads straight from the header and does not touch either line list.
std::vector<OrderCheck::Line> OrderCheck::getItemsForPayment() const {
  return orderHistory->getOrderHistoryItemsForPayment();
}

void OrderCheck::setCurrOrderItem(std::vector<LinePtr> lines) {
  currentOrderItemList = std::move(lines);
  recalcOrder();
}

void OrderCheck::clearOrderList() {
  oldOrderHistoryItems.clear();
  currentOrderItemList.clear();
}

// The new line's serial is the list size plus 1; with three lines it gets 4. quantity × selling
// price gives supplyValue, so 2 × 4500 = 9000.
OrderCheck::LinePtr OrderCheck::addOrderItem(const entity::Item& item, std::int64_t upper) {
  const double quantity = item.qty.value_or(0);
  auto line = std::make_shared<Line>();
  if (commonId) {
    line->commonDate = commonId->commonDate;
    line->commonSerialNumber = commonId->commonSerialNumber;
  }
  line->upperItemSerialNumber = upper;
  line->itemName = item.itemName;
  line->itemId = item.itemId;
  line->quantity = quantity;
  line->price = item.sellingPrice;
  line->supplyValue = MonetaryCalculator(quantity).multiply(item.sellingPrice).getValue();
  line->applyTax0Yn = TaxCalculator::lineTax0Flag(item);
  line->applyTax1Yn = flagOrZero(item.applyTax1Yn);
  line->applyTax2Yn = flagOrZero(item.applyTax2Yn);
  line->itemSerialNumber = static_cast<std::int64_t>(currentOrderItemList.size()) + 1;

  auto place = currentOrderItemList.end();
  // A child goes after the last line that is its parent or a sibling. With serials 1, 2 (upper 1),
  // 3, a new child of 1 lands between 2 and 3; with no such line found, it is appended.
  if (upper != 0) {
    for (auto it = currentOrderItemList.rbegin(); it != currentOrderItemList.rend(); ++it) {
      if ((*it)->itemSerialNumber == upper || (*it)->upperItemSerialNumber == upper) {
        place = it.base();
        break;
      }
    }
  }
  currentOrderItemList.insert(place, line);
  return line;
}

void OrderCheck::addCatItem(const std::optional<entity::Item>& item, double amount,
                            double taxFreeAmount) {
  // amount includes tax, so only the part that is not tax-free is split: 11000 with 1000 tax-free
  // sends 10000 to getIncludeTax. A missing key in the result counts as 0.
  const double taxed = MonetaryCalculator(amount).subtract(taxFreeAmount).decimal().toDouble();
  Amounts split = TaxCalculator::getIncludeTax(taxed, taxFreeAmount, *lookups_);
  const double tax = split.count("tax") ? split["tax"] : 0;
  const double supplyValue = split.count("supplyValue") ? split["supplyValue"] : 0;
  // The split is computed even when no item is given, but in that case nothing is added and
  // nothing is recalculated.
  if (!item) {
    TLog::d(kTag, "Item is null");
    return;
  }
  auto line = std::make_shared<Line>();
  if (commonId) {
    line->commonDate = commonId->commonDate;
    line->commonSerialNumber = commonId->commonSerialNumber;
  }
  line->itemSerialNumber = static_cast<std::int64_t>(currentOrderItemList.size()) + 1;
  line->upperItemSerialNumber = 0;
  line->itemName = item->itemName;
  line->itemId = item->itemId;
  line->quantity = 1.0;
  line->price = supplyValue + tax;
  line->supplyValue = supplyValue;
  line->taxAmount0 = tax;
  line->supplyAmount = supplyValue + tax;
  line->applyTax0Yn = item->applyTax0Yn;
  line->applyTax1Yn = item->applyTax1Yn;
  line->applyTax2Yn = item->applyTax2Yn;
  // catItem lines are skipped by recalcOrder's tax step, so the figures set here are kept.
  line->catItem = true;
  currentOrderItemList.push_back(line);
  recalcOrder();
}

OrderCheck::LinePtr OrderCheck::getOrderHistoryItem(
    const std::optional<std::string>& id, std::optional<std::int64_t> itemSerialNumber,
    std::optional<std::int64_t> upperItemSerialNumber) const {
  // A line with an id matches on its id alone; a line without one matches on its serial pair, an
  // unset value counting as 0. The first match wins.
  for (const LinePtr& line : currentOrderItemList) {
    if (line->id) {
      if (line->id == id) return line;
    } else if (line->itemSerialNumber.value_or(0) == itemSerialNumber.value_or(0) &&
               line->upperItemSerialNumber.value_or(0) == upperItemSerialNumber.value_or(0)) {
      return line;
    }
  }
  return nullptr;
}

void OrderCheck::setOrderDiscount(DiscountPtr discount) {
  // With exactly one discount, the new one replaces it; with none, or with two or more, it is
  // appended.
  if (orderHistoryDiscounts.size() == 1)
    orderHistoryDiscounts.front() = std::move(discount);
  else
    orderHistoryDiscounts.push_back(std::move(discount));
  recalcOrder();
}

void OrderCheck::recalcOrder() {
  // Every lookup happens before the first write, so a failure leaves the order untouched.
  std::vector<std::optional<LineFigures>> figures;
  figures.reserve(currentOrderItemList.size());
  for (const LinePtr& line : currentOrderItemList) {
    // An empty entry marks a catItem line, so the write-back below leaves its stored figures
    // untouched.
    if (line->catItem.value_or(false)) {
      figures.emplace_back();
      continue;
    }
    TaxCalculator calculator(*lookups_);
    calculator.init(*line);
    // supplyAmount is the supply value plus every tax the calculator reports.
    figures.push_back(LineFigures{calculator.menuDiscountAmount, calculator.supplyValue,
                                  calculator.taxAmount0,
                                  calculator.supplyValue + calculator._getTaxAll()});
  }
  // Only the first discount's rate is considered; it counts when it is above 0.
  const bool rateDiscount =
      !orderHistoryDiscounts.empty() && orderHistoryDiscounts.front()->discountRate.value_or(0) > 0;
  const bool won = rateDiscount && lookups_->getCurrencyName() == "KRW";

  for (std::size_t i = 0; i < currentOrderItemList.size(); ++i) {
    if (!figures[i]) continue;
    Line& line = *currentOrderItemList[i];
    line.menuDiscountAmount = figures[i]->menuDiscountAmount;
    line.supplyValue = figures[i]->supplyValue;
    line.taxAmount0 = figures[i]->taxAmount0;
    line.supplyAmount = figures[i]->supplyAmount;
  }

  // Order-discount spread.
  MonetaryCalculator totalSum;
  for (const LinePtr& line : currentOrderItemList)
    if (!isCancelled(*line)) totalSum.add(line->supplyAmount);
  const double total = totalSum.getValue();
  MonetaryCalculator discountSum;
  for (const DiscountPtr& discount : orderHistoryDiscounts)
    discountSum.add(discount->discountAmount);
  double discountTotal = discountSum.getValue();
  if (rateDiscount) {
    // total × rate × 0.01: 12345 at 10% gives 1234.5. For KRW this becomes 123.45 tens, which
    // rounds half-up to 123, so the discount is 1230.
    discountTotal = MonetaryCalculator(total)
                        .multiply(*orderHistoryDiscounts.front()->discountRate)
                        .multiply("0.01")
                        .getValue();
    if (won) {
      const Decimal tens =
          Decimal::fromDouble(discountTotal).divide(Decimal(10)).round(0, Decimal::kHalfUp);
      discountTotal = (tens * Decimal(10)).toDouble();
    }
    // Written back so that the remainder sum below uses the rate-based amount.
    orderHistoryDiscounts.front()->discountAmount = discountTotal;
  }

  auto takesShare = [](const Line& line) {
    return !isCancelled(line) && line.supplyAmount.value_or(0) != 0;
  };
  // The last line that takes a share takes the remainder, so the shares always add up to
  // the discount, even when the list ends with a cancelled or free line.
  std::size_t remainderLine = currentOrderItemList.size();
  // Scans backwards for the last line that takes a share; if there is none, remainderLine stays
  // past the end and no line takes the remainder.
  for (std::size_t i = currentOrderItemList.size(); i-- > 0;) {
    if (takesShare(*currentOrderItemList[i])) {
      remainderLine = i;
      break;
    }
  }
  MonetaryCalculator given;
  for (std::size_t i = 0; i < currentOrderItemList.size(); ++i) {
    Line& line = *currentOrderItemList[i];
    if (isCancelled(line)) continue;
    if (!takesShare(line)) {
      line.orderDiscountAmount = 0.0;
      continue;
    }
    const double amount = *line.supplyAmount;
    double share = 0;
    if (i == remainderLine) {
      MonetaryCalculator all;
      for (const DiscountPtr& discount : orderHistoryDiscounts) all.add(discount->discountAmount);
      // The remainder line gets the sum of all discounts minus the shares already given, so any
      // rounding in the proportional shares ends up on that line.
      share = MonetaryCalculator(all.getValue()).subtract(round(given.decimal())).getValue();
    } else if (total != 0) {
      // Each share is proportional: a discount of 100 over lines of 600 and 400 gives 60, then a
      // remainder of 40.
      share = MonetaryCalculator(discountTotal).multiply(amount).divide(total).getValue();
    }
    given.add(share);
    line.orderDiscountAmount = share;

    const double taxes = line.taxAmount0.value_or(0) + line.taxAmount1.value_or(0);
    const double reduced = MonetaryCalculator(amount).subtract(share).getValue();
    // Taxes are scaled to the reduced amount and stored as taxAmount0 alone. For example, 1100
    // carrying 100 tax with a share of 110 gives 990, a tax of 90 and a supply value of 900.
    // amount is non-zero here, because takesShare excludes zero lines.
    const double tax0 = MonetaryCalculator(reduced).multiply(taxes / amount).getValue();
    line.supplyAmount = reduced;
    line.taxAmount0 = tax0;
    line.supplyValue = MonetaryCalculator(reduced).subtract(tax0).getValue();
  }

  // Order totals onto the header.
  MonetaryCalculator supplyValue, supplyAmount, tax0, orderDiscount, menuDiscount;
  for (const LinePtr& line : currentOrderItemList) {
    if (isCancelled(*line)) continue;
    supplyValue.add(line->supplyValue);
    supplyAmount.add(line->supplyAmount);
    tax0.add(line->taxAmount0);
    orderDiscount.add(line->orderDiscountAmount);
    // A discount-storno line's menu discount is left out of the header's menu discount total.
    if (line->orderOptionCode != Line::kDiscountStornoLine)
      menuDiscount.add(line->menuDiscountAmount);
  }
  entity::OrderHistory& header = *orderHistory;
  header.supplyValue = supplyValue.getValue();
  header.supplyAmount = supplyAmount.getValue();
  header.taxAmount0 = tax0.getValue();
  header.orderDcAmt = orderDiscount.getValue();
  header.menuDcAmt = menuDiscount.getValue();
  header.orderDiscountTotalAmount = header.orderDcAmt + header.menuDcAmt;
  // getTotalDue reads the header fields written just above, so this assignment must come last.
  header.orderTotalAmount = getTotalDue();
}

// Numbers the discounts from 0 and gives each one the same id, the date and serial joined by "_".
// A date "D" with serial 7 gives "D_7"; an unset serial gives "D_null". The lines are not
// renumbered here.
void OrderCheck::addCommonIdToOrder(const entity::CommonId& number) {
  commonId = number;
  entity::OrderHistory& header = *orderHistory;
  header.commonDate = number.commonDate;
  header.commonSerialNumber = number.commonSerialNumber;
  header.createId();
  header.firstRegistrantId = currentEmployeeId;
  header.firstRegistrationDatetime = CommonUtil::convertDateForm1(Clock::current().now());
  std::int64_t position = 0;
  for (const DiscountPtr& discount : orderHistoryDiscounts) {
    discount->commonDate = number.commonDate;
    discount->commonSerialNumber = number.commonSerialNumber;
    discount->discountSerialNumber = position++;
    discount->id =
        number.commonDate.value_or("") + "_" +
        (number.commonSerialNumber ? std::to_string(*number.commonSerialNumber) : "null");
  }
}

double OrderCheck::getOrderAmount() const {
  return orderHistory->getSupplyValue();
}

double OrderCheck::_getSubTotal() const {
  // The subtotal is the header's supply value rounded to a money value; getTotalAmount then adds
  // taxes 0 to 2 to it.
  return round(getOrderAmount());
}

double OrderCheck::getTotalTax() const {
  const entity::OrderHistory& h = *orderHistory;
  return MonetaryCalculator(h.getTaxAmount0())
      .add(h.getTaxAmount1())
      .add(h.getTaxAmount2())
      .getValue();
}

double OrderCheck::getTotalAmount() const {
  return MonetaryCalculator(_getSubTotal()).add(getTotalTax()).getValue();
}

double OrderCheck::_getTotalTipTax() const {
  const entity::OrderHistory& h = *orderHistory;
  return MonetaryCalculator(h.getPaymentTipTaxAmount()).add(h.getPreTipTaxAmount()).getValue();
}

double OrderCheck::_getSubTotalTip() const {
  const entity::OrderHistory& h = *orderHistory;
  // The tip subtotal removes both tip taxes, which _getTotalTip adds back, so the total tip equals
  // the pre-tip total plus the payment tip total.
  return MonetaryCalculator(h.getPreTipTotalAmount())
      .add(h.getPaymentTipTotalAmount())
      .subtract(h.getPaymentTipTaxAmount())
      .subtract(h.getPreTipTaxAmount())
      .getValue();
}

double OrderCheck::_getTotalTip() const {
  return MonetaryCalculator(_getTotalTipTax()).add(_getSubTotalTip()).getValue();
}

double OrderCheck::getTotalDue() const {
  return MonetaryCalculator(getTotalAmount()).add(_getTotalTip()).getValue();
}

double OrderCheck::getTotalDiscount() const {
  // This value is only current after recalcOrder has written it.
  return orderHistory->getOrderDiscountTotalAmount();
}

double OrderCheck::getTotalOrderDiscountAmt() const {
  MonetaryCalculator sum;
  // This sum includes cancelled lines, unlike the header totals in recalcOrder; getTotalOrderAmt
  // below does the same.
  for (const LinePtr& line : currentOrderItemList) sum.add(line->orderDiscountAmount);
  return sum.getValue();
}

double OrderCheck::getTotalOrderAmt() const {
  MonetaryCalculator sum;
  for (const LinePtr& line : currentOrderItemList) sum.add(line->supplyAmount);
  return sum.getValue();
}

}  // namespace pelmo
