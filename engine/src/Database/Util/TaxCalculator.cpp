/*
 * Fills TaxCalculator's figures for an order line or for a plain item. The line form of init
 * copies the line, loads its item through setItem and runs _calcTaxWithMenuDc, which starts from
 * _calcMenuDiscountAmt. A rate discount there runs a second calculator in item form, whose calcTax
 * yields the unit's gross price. Both paths choose a Treatment from the item's flag, forced in
 * Kazakhstan regions, and split tax-included amounts with includedSplit, which rounds the net part
 * and takes the tax as the rounded remainder.
 */
#include "Database/Util/TaxCalculator.h"

#include <cmath>

#include "Database/Util/MonetaryCalculator.h"
#include "Util/CommonUtil.h"
#include "Util/ProcessValues.h"
#include "pelmo/ApiException.h"

namespace pelmo {
namespace {

enum class Treatment { kFree, kIncluded, kAdded, kUnknown };

Treatment byFlag(const std::optional<std::string>& flag) {
  if (!flag || flag->empty() || *flag == "0") return Treatment::kFree;
  if (*flag == "2") return Treatment::kIncluded;
  if (*flag == "1") return Treatment::kAdded;
  // Any other flag is kUnknown; the callers then write no tax figures rather than throw.
  return Treatment::kUnknown;
}

// 1 + r/100 formed as a double, so a rate of 10 gives exactly 1.1 once read as a decimal.
MoneyOperand grossFactor(double rate) {
  return MoneyOperand(1.0 + rate / 100.0);
}

}  // namespace

bool TaxCalculator::isKazakhstanRegion() {
  // Matches are exact, so any other region, empty included, keeps the item's flag.
  return serverRegion == "KZ" || serverRegion == "DEV_KZ";
}

std::pair<double, double> TaxCalculator::includedSplit(double e, double rate) {
  // At rate 10 and scale 0, 10000 / 1.1 = 9090.909… rounds to 9091 and the tax is 10000 - 9091 =
  // 909; 11000 splits into 10000 and 1000.
  const double net = MonetaryCalculator(e).divide(grossFactor(rate)).getValue();
  const double tax = MonetaryCalculator(e).subtract(net).getValue();
  return {net, tax};
}

void TaxCalculator::init(const entity::OrderHistoryItem& line) {
  // The line is stored first because _calcMenuDiscountAmt reads orderItem, and setItem must run
  // before the figures because both calculations read item.
  orderItem = line;
  setItem(line);
  _calcTaxWithMenuDc();
}

void TaxCalculator::init(const entity::Item& itemRecord) {
  item = itemRecord;
  // Clearing the line makes any later _calcMenuDiscountAmt on this calculator return 0.
  orderItem.reset();
  calcTax();
}

void TaxCalculator::setItem(const entity::OrderHistoryItem& line) {
  // This is checked before the lookup and answered with 400, so a line that never named an item is
  // told apart from one whose item is gone.
  if (!line.itemId) throw ApiException(400, "An order line without an item id cannot be taxed");
  item = lookups_->getItemById(*line.itemId);
  if (!item)
    throw ApiException(404, "The item " + *line.itemId + " of an order line no longer exists");
  // The loaded copy takes the flag the line is sold under, so the treatment chosen later sees that
  // flag.
  item->applyTax0Yn = lineTax0Flag(*item);
}

std::string TaxCalculator::lineTax0Flag(const entity::Item& item) {
  if (item.priceTypeCode == "O") return "0";
  return item.applyTax0Yn.value_or("0");
}

void TaxCalculator::calcTax() {
  const double rate = getTaxRatio0(*lookups_);
  // Without an item the price is 0, so every treatment yields zeros.
  const double price = item ? item->sellingPrice.value_or(0) : 0;
  Treatment treatment = byFlag(item ? item->applyTax0Yn : std::nullopt);
  if (isKazakhstanRegion())
    treatment = lookups_->getIsTaxFree() ? Treatment::kFree : Treatment::kIncluded;
  switch (treatment) {
    case Treatment::kIncluded: {
      auto [net, tax] = includedSplit(price, rate);
      supplyValue = net;
      taxAmount0 = tax;
      break;
    }
    case Treatment::kAdded:
      supplyValue = price;
      // Added tax is price × rate / 100, rounded once; 11000 at rate 10 gives 1100, and the supply
      // value is the price itself.
      taxAmount0 = MonetaryCalculator(price).multiply(rate / 100.0).getValue();
      break;
    case Treatment::kFree:
      supplyValue = price;
      taxAmount0 = 0;
      break;
    case Treatment::kUnknown:
      // An unknown flag leaves supplyValue and taxAmount0 as they were.
      break;
  }
}

void TaxCalculator::_calcTaxWithMenuDc() {
  const double rate = getTaxRatio0(*lookups_);
  // The discount is worked out before the treatment test, so even an unknown flag records it.
  double discount = _calcMenuDiscountAmt();
  Treatment treatment = byFlag(item ? item->applyTax0Yn : std::nullopt);
  if (isKazakhstanRegion())
    treatment = lookups_->getIsTaxFree() ? Treatment::kFree : Treatment::kIncluded;
  if (treatment == Treatment::kUnknown) {
    menuDiscountAmount = discount;
    return;
  }
  const MoneyOperand quantity(orderItem->quantity);
  const MoneyOperand price(orderItem->price);
  MonetaryCalculator amount(price);
  amount.multiply(quantity);
  // An added-tax line is grossed up first (10000 × 2 × 1.1 = 22000) and then split like an
  // included line below, giving 20000 and 2000.
  if (treatment == Treatment::kAdded) amount.multiply(grossFactor(rate));
  lineAmount = amount.getValue();

  // The discount never exceeds a non-negative line (50000 on an 11000 line becomes 11000), and a
  // negative, returned line gets no discount.
  if (lineAmount >= 0 && lineAmount < discount) discount = lineAmount;
  if (lineAmount < 0) discount = 0;
  menuDiscountAmount = discount;

  if (treatment == Treatment::kFree) {
    taxAmount0 = 0;
    supplyValue = MonetaryCalculator(lineAmount).subtract(discount).getValue();
    return;
  }
  // Tax comes from the payable amount, and the supply value is derived from the rounded tax, so
  // supplyValue + taxAmount0 equals lineAmount - discount.
  const double payable = MonetaryCalculator(lineAmount).subtract(discount).getValue();
  taxAmount0 = includedSplit(payable, rate).second;
  supplyValue = MonetaryCalculator(lineAmount).subtract(taxAmount0).subtract(discount).getValue();
}

double TaxCalculator::_calcMenuDiscountAmt() {
  if (!orderItem) return 0;
  const entity::OrderHistoryItem& line = *orderItem;
  // No discount section, or a storno of a discount, means no menu discount.
  if (!line.discountSectionCode ||
      line.orderOptionCode == entity::OrderHistoryItem::kDiscountStornoLine)
    return 0;
  const double quantity = line.quantity.value_or(0);
  const std::string typeCode = line.discountTypeCode.value_or("");

  bool isRate = false;
  double value = 0;
  // DT100 takes the discount from the line itself: a rate when discountRate is set, otherwise the
  // amount. Other codes read the code table, where data3 "0" means a rate in data1 and anything
  // else an amount in data2; an unknown code gives 0.
  if (*line.discountSectionCode == "DT100") {
    isRate = line.discountRate.has_value();
    value = isRate ? *line.discountRate : line.discountAmount.value_or(0);
  } else {
    auto entry = lookups_->getBasicDataItemById(*line.discountSectionCode);
    if (!entry) return 0;
    isRate = entry->data3 == "0";
    value = CommonUtil::stringToDouble(isRate ? entry->data1 : entry->data2);
  }

  if (!isRate) {
    const int sign = quantity < 0 ? -1 : 1;
    MonetaryCalculator discount(value);
    discount.multiply(sign);
    // Type 0 is a per-unit amount and scales with the quantity (500 × 2 = 1000); any other type is
    // one amount for the whole line.
    if (typeCode == "0") discount.multiply(quantity);
    return discount.getValue();
  }

  // Rates apply to the gross unit price, taken from the item form of a fresh calculator as
  // supplyValue plus all tax, for example 10000 + 1000 = 11000.
  TaxCalculator unit(*lookups_);
  if (item) unit.init(*item);
  const double unitPrice = MonetaryCalculator(unit.supplyValue).add(unit._getTaxAll()).getValue();
  double discount = 0;
  // Type 0 takes the rate of one unit (11000 × 10 / 100 = 1100) and type 1 the rate of the whole
  // line (11000 × 2 × 10 / 100 = 2200); other types give 0.
  if (typeCode == "0") {
    discount = MonetaryCalculator(unitPrice).multiply(value).divide(100).getValue();
  } else if (typeCode == "1") {
    const double whole = MonetaryCalculator(unitPrice).multiply(quantity).getValue();
    discount = MonetaryCalculator(whole).multiply(value).divide(100).getValue();
  }
  if (lookups_->getCurrencyName() == "KRW") {
    // The discounted unit price is kept whole in won.
    const Decimal rest =
        MonetaryCalculator(unitPrice).subtract(discount).decimal().round(0, Decimal::kHalfUp);
    // rest was rounded at scale 0 with half up whatever the statics say, and the discount becomes
    // the gap: 11000 - 1100.4 = 9899.6 rounds to 9900, so the discount is 1100.
    discount = MonetaryCalculator(unitPrice).subtract(rest).getValue();
  }
  return discount;
}

double TaxCalculator::_getTaxAll() const {
  return MonetaryCalculator(taxAmount0).add(taxAmount1).add(taxAmount2).getValue();
}

double TaxCalculator::getTaxRatio0(OrderLookups& lookups) {
  return _getTaxRatio("CF101", lookups);
}

double TaxCalculator::getTaxRatio4(OrderLookups& lookups) {
  return _getTaxRatio("CF105", lookups);
}

double TaxCalculator::_getTaxRatio(const std::string& codeName, OrderLookups& lookups) {
  auto entry = lookups.getBasicDataItemById(codeName);
  // Without the entry the rate is 0, so grossFactor is 1 and nothing is taxed.
  return entry ? CommonUtil::stringToDouble(entry->data2) : 0;
}

std::map<std::string, double> TaxCalculator::getIncludeTax(double a, double b,
                                                           OrderLookups& lookups) {
  // Only a carries tax, and b joins the supply value: 10000 and 500 give a tax of 909 and a supply
  // value of 9591.
  const double tax = includedSplit(a, getTaxRatio0(lookups)).second;
  return {{"supplyValue", MonetaryCalculator(a).add(b).subtract(tax).getValue()}, {"tax", tax}};
}

double TaxCalculator::getDcTaxAmt0(double x, OrderLookups& lookups) {
  const double net = MonetaryCalculator(x).divide(grossFactor(getTaxRatio0(lookups))).getValue();
  // The subtraction is done in double with no further MonetaryCalculator rounding: 10000 gives
  // 10000 - 9091 = 909.
  return x - net;
}

}  // namespace pelmo
