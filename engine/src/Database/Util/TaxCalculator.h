// The tax figures of one order line or one item: line amount, menu discount, supply value
// (the amount without tax) and tax.
//
// Only tax 0 is charged, at the rate of the code-table entry "CF101" (the tip tax is
// "CF105"); taxAmount1 and taxAmount2 stay 0. An item's tax flag "1" adds the tax on top of
// the price, "2" includes it, "0", empty or none is tax-free; any other flag leaves every
// figure at 0. In the Kazakhstan server regions the flag is ignored: a tax-free store
// charges no tax, any other store includes it. Every amount is rounded through
// MonetaryCalculator at the points the algorithms name; intermediate sums stay exact.
//
// One calculator per calculation: fill it with `init`, read its fields, drop it. Rates,
// the item (with the flag its lines are sold under) and the store's tax section are read
// afresh through `lookups` (which must outlive the calculator) on every `init`. A line whose
// item no longer exists throws ApiException 404; lookup failures (no open database) pass
// through. Engine thread only.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "Database/Entity/Item.h"
#include "Database/Entity/OrderHistoryItem.h"
#include "Database/Model/OrderLookups.h"

namespace pelmo {

class TaxCalculator {
 public:
  explicit TaxCalculator(OrderLookups& lookups = OrderLookups::standard()) : lookups_(&lookups) {}

  std::optional<entity::Item> item;
  std::optional<entity::OrderHistoryItem> orderItem;
  double taxAmount0 = 0;
  double taxAmount1 = 0;
  double taxAmount2 = 0;
  double supplyValue = 0;
  double menuDiscountAmount = 0;
  double lineAmount = 0;

  // Line form: keeps a copy of the line, loads its item and works out the line's figures
  // with its menu discount.
  void init(const entity::OrderHistoryItem& line);
  // Item form: keeps the item, clears the line and works out the item's plain tax.
  void init(const entity::Item& itemRecord);

  // Loads `item` by the line's itemId, with the tax flag a line of it is sold under
  // (`lineTax0Flag`); throws ApiException 404 when it is gone.
  void setItem(const entity::OrderHistoryItem& line);
  void calcTax();
  void _calcTaxWithMenuDc();
  double _calcMenuDiscountAmt();
  // taxAmount0 + taxAmount1 + taxAmount2, rounded.
  double _getTaxAll() const;

  static double getTaxRatio0(OrderLookups& lookups = OrderLookups::standard());
  static double getTaxRatio4(OrderLookups& lookups = OrderLookups::standard());
  // data2 of the entry with that code name as a number; 0 without an entry.
  static double _getTaxRatio(const std::string& codeName,
                             OrderLookups& lookups = OrderLookups::standard());
  // Splits a tax-included part a and a tax-free part b of one amount into
  // {"supplyValue", "tax"}.
  static std::map<std::string, double> getIncludeTax(
      double a, double b, OrderLookups& lookups = OrderLookups::standard());
  // The tax contained in the tax-included amount x, not rounded again.
  static double getDcTaxAmt0(double x, OrderLookups& lookups = OrderLookups::standard());

  // The included split of e at rate r: {net, tax}, each rounded.
  static std::pair<double, double> includedSplit(double e, double rate);
  // The tax-0 flag a line of this item is sold under: the item's own ("0" when unset),
  // except that an open-price item (price type "O") is sold tax-free at the price entered,
  // whatever its stored flag says.
  static std::string lineTax0Flag(const entity::Item& item);
  // Whether the engine serves a Kazakhstan region, where the item's flag is ignored.
  static bool isKazakhstanRegion();

 private:
  OrderLookups* lookups_;
};

}  // namespace pelmo
