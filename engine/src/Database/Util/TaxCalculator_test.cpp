/*
 * Checks TaxCalculator against the data of testing::OrderFixture, building each calculator on the
 * fixture's lookups_. The expectations assume that items TI, TA and TF are flagged included, added
 * and tax-free, and that CF101 and CF105 both give a rate of 10. They also assume that DC10 is a
 * code-table rate of 10 and DC500 an amount of 500, and that the scale is 0 with a mode that
 * rounds 9090.909… to 9091. Most cases also check that the supply value plus tax equals the amount
 * left to pay.
 */
#include "Database/Util/TaxCalculator.h"

#include <gtest/gtest.h>

#include "Database/Model/testing/OrderFixture.h"
#include "pelmo/ApiException.h"

namespace pelmo {
namespace {

using entity::OrderHistoryItem;

class TaxCalculatorTest : public testing::OrderFixture {
 protected:
  // Only the id, price and quantity are set; the discount fields stay empty, so no menu discount
  // applies unless a test adds one.
  OrderHistoryItem line(const std::string& itemId, double price, double quantity) {
    OrderHistoryItem l;
    l.itemId = itemId;
    l.price = price;
    l.quantity = quantity;
    return l;
  }

  // Returns a copy of the filled calculator, which still points at the fixture's lookups_.
  TaxCalculator calculate(const OrderHistoryItem& l) {
    TaxCalculator calculator(lookups_);
    calculator.init(l);
    return calculator;
  }
};

TEST_F(TaxCalculatorTest, LineFiguresByTaxFlag) {
  struct Case {
    std::string itemId;
    double price, quantity;
    double lineAmount, tax, supplyValue;
  };
  // For TA, 10000 × 2 × 1.1 = 22000, split into 20000 + 2000; a quantity of -1 mirrors the
  // included split with negative figures.
  const Case cases[] = {
      {"TI", 11000, 1, 11000, 1000, 10000},      // tax included
      {"TA", 10000, 2, 22000, 2000, 20000},      // tax added on top, one rounding
      {"TF", 5000, 3, 15000, 0, 15000},          // tax-free
      {"TI", 11000, -1, -11000, -1000, -10000},  // a returned unit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.itemId + " x " + std::to_string(c.quantity));
    TaxCalculator calc = calculate(line(c.itemId, c.price, c.quantity));
    EXPECT_EQ(calc.lineAmount, c.lineAmount);
    EXPECT_EQ(calc.taxAmount0, c.tax);
    EXPECT_EQ(calc.supplyValue, c.supplyValue);
    // With no discount, the supply value plus every tax gives back the line amount.
    EXPECT_EQ(calc.supplyValue + calc._getTaxAll(), c.lineAmount);
    EXPECT_EQ(calc.taxAmount1, 0);
    EXPECT_EQ(calc.taxAmount2, 0);
  }
}

TEST_F(TaxCalculatorTest, MenuDiscounts) {
  struct Case {
    const char* name;
    std::string code;
    std::optional<double> rate, amount;
    std::string type;
    double quantity;
    std::optional<std::string> option;
    double discount;
  };
  // Rate cases use the gross unit price of 11000, so 10 percent of one unit is 1100 and of two
  // units 2200. Option 003 is expected to mark a discount storno, and the last case caps 50000 at
  // the 11000 line.
  const Case cases[] = {
      {"amount per unit", "DT100", {}, 500, "0", 2, {}, 1000},
      {"amount per line", "DT100", {}, 500, "1", 2, {}, 500},
      {"rate on the line", "DT100", 10, {}, "1", 2, {}, 2200},
      {"rate on one unit", "DT100", 10, {}, "0", 2, {}, 1100},
      {"code-table rate", "DC10", {}, {}, "1", 2, {}, 2200},
      {"code-table amount", "DC500", {}, {}, "0", 2, {}, 1000},
      {"unknown code", "NOPE", {}, {}, "0", 2, {}, 0},
      {"discount cancelled", "DT100", {}, 500, "0", 2, "003", 0},
      {"returned line gets none", "DT100", {}, 500, "0", -1, {}, 0},
      {"capped at the line amount", "DT100", {}, 50000, "1", 1, {}, 11000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderHistoryItem l = line("TI", 11000, c.quantity);
    l.discountSectionCode = c.code;
    l.discountRate = c.rate;
    l.discountAmount = c.amount;
    l.discountTypeCode = c.type;
    l.orderOptionCode = c.option;
    TaxCalculator calc = calculate(l);
    EXPECT_EQ(calc.menuDiscountAmount, c.discount);
    const double payable = calc.lineAmount - calc.menuDiscountAmount;
    // Whatever the discount, the split covers exactly what is left to pay.
    EXPECT_EQ(calc.supplyValue + calc.taxAmount0, payable);
  }
}

// After the cap the payable amount is 0, so the included split yields neither tax nor supply.
TEST_F(TaxCalculatorTest, DiscountLargerThanTheLineLeavesNothingToTax) {
  OrderHistoryItem l = line("TI", 11000, 1);
  l.discountSectionCode = "DT100";
  l.discountAmount = 20000;
  l.discountTypeCode = "1";
  TaxCalculator calc = calculate(l);
  EXPECT_EQ(calc.menuDiscountAmount, 11000);
  EXPECT_EQ(calc.taxAmount0, 0);
  EXPECT_EQ(calc.supplyValue, 0);
}

TEST_F(TaxCalculatorTest, KazakhstanRegionsIgnoreTheItemFlag) {
  // Section 00 is expected to read as a tax-free store, so even the added-tax and included items
  // carry no tax.
  serverRegion = "KZ";
  setStoreTaxSection("00");
  for (const char* itemId : {"TI", "TA", "TF"}) {
    TaxCalculator calc = calculate(line(itemId, 11000, 1));
    EXPECT_EQ(calc.taxAmount0, 0) << itemId;
    EXPECT_EQ(calc.supplyValue, 11000) << itemId;
  }
  serverRegion = "DEV_KZ";
  // In a taxed store even the tax-free item is split as included, turning 11000 into 10000 and
  // 1000.
  setStoreTaxSection("01");
  TaxCalculator calc = calculate(line("TF", 11000, 1));
  EXPECT_EQ(calc.taxAmount0, 1000);
  EXPECT_EQ(calc.supplyValue, 10000);
}

TEST_F(TaxCalculatorTest, PlainItemTax) {
  struct Case {
    std::optional<std::string> flag;
    double supplyValue, tax;
  };
  // Flag 2 splits 11000 into 10000 and 1000, flag 1 keeps 11000 and adds 1100, no flag or an empty
  // one is tax-free, and 7 leaves both figures at 0.
  const Case cases[] = {{"2", 10000, 1000},       {"1", 11000, 1100}, {"0", 11000, 0},
                        {std::nullopt, 11000, 0}, {"", 11000, 0},     {"7", 0, 0}};
  for (const Case& c : cases) {
    entity::Item record;
    record.sellingPrice = 11000;
    record.applyTax0Yn = c.flag;
    TaxCalculator calc(lookups_);
    calc.init(record);
    EXPECT_EQ(calc.supplyValue, c.supplyValue) << c.flag.value_or("none");
    EXPECT_EQ(calc.taxAmount0, c.tax) << c.flag.value_or("none");
  }
}

TEST_F(TaxCalculatorTest, UnknownFlagKeepsOnlyTheMenuDiscount) {
  // An item with the unknown flag 7: the discount is recorded, then the early return leaves the
  // line amount and tax at 0.
  item("TX", "7", 11000);
  OrderHistoryItem l = line("TX", 11000, 1);
  l.discountSectionCode = "DT100";
  l.discountAmount = 300;
  l.discountTypeCode = "1";
  TaxCalculator calc = calculate(l);
  EXPECT_EQ(calc.menuDiscountAmount, 300);
  EXPECT_EQ(calc.lineAmount, 0);
  EXPECT_EQ(calc.supplyValue, 0);
  EXPECT_EQ(calc.taxAmount0, 0);
}

TEST_F(TaxCalculatorTest, IncludedSplitOfMixedAmounts) {
  auto split = TaxCalculator::getIncludeTax(10000, 0, lookups_);
  EXPECT_EQ(split["tax"], 909);
  EXPECT_EQ(split["supplyValue"], 9091);
  // The 500 tax-free part goes wholly into the supply value: 9091 + 500 = 9591.
  split = TaxCalculator::getIncludeTax(10000, 500, lookups_);
  EXPECT_EQ(split["tax"], 909);
  EXPECT_EQ(split["supplyValue"], 9591);
  EXPECT_EQ(TaxCalculator::getDcTaxAmt0(10000, lookups_), 909);
  EXPECT_EQ(TaxCalculator::getTaxRatio0(lookups_), 10);
  EXPECT_EQ(TaxCalculator::getTaxRatio4(lookups_), 10);
}

TEST_F(TaxCalculatorTest, WithoutTheRateEntryNothingIsTaxed) {
  // Without CF101 the rate is 0, so the included split leaves the whole amount as supply.
  removeCode("CF101");
  TaxCalculator calc = calculate(line("TI", 11000, 1));
  EXPECT_EQ(calc.taxAmount0, 0);
  EXPECT_EQ(calc.supplyValue, 11000);
  EXPECT_EQ(TaxCalculator::getIncludeTax(10000, 0, lookups_)["supplyValue"], 10000);
}

TEST_F(TaxCalculatorTest, TwoDecimalPlaces) {
  // At scale 2, 10 / 1.1 = 9.0909… rounds to 9.09 and the tax is the remaining 0.91; the doubles
  // are compared within a few ulps.
  MonetaryCalculator::decimalPlaces = 2;
  TaxCalculator calc = calculate(line("TI", 10, 1));
  EXPECT_DOUBLE_EQ(calc.supplyValue, 9.09);
  EXPECT_DOUBLE_EQ(calc.taxAmount0, 0.91);
}

TEST_F(TaxCalculatorTest, FailuresReachTheCaller) {
  TaxCalculator calc(lookups_);
  try {
    calc.init(line("GONE", 1000, 1));
    FAIL() << "a missing item must fail";
  } catch (const ApiException& error) {
    // A vanished item is a 404 that names the item id.
    EXPECT_EQ(error.resCode(), 404);
    EXPECT_NE(std::string(error.what()).find("GONE"), std::string::npos);
  }
  // With no database in the slot, the lookups' DatabaseNotOpen passes through init unchanged.
  posDatabaseSlot.set(nullptr);
  EXPECT_THROW(calculate(line("TI", 11000, 1)), DatabaseNotOpen);
}

}  // namespace
}  // namespace pelmo
