/*
 * Tests the payment side against an order stored through the fixture and payments recorded
 * straight into the sales account table. A split is recorded with the same fields the payment
 * logic writes, so later reads of received amounts, balance and paid shares see it. The tests
 * trace single, partial and settling payments, the tax cap, tip and discount shares, the pay
 * ratio's rounding, failures to read payment lines, and the masking helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Model/OrderCheck.h"
#include "Database/Model/testing/OrderFixture.h"
#include "Database/Model/testing/StoredOrder.h"
#include "Util/Log.h"

namespace pelmo {
namespace {

using entity::SalesAccountHistory;

class OrderCheckPaymentTest : public testing::OrderFixture {
 protected:
  // A stored order of one tax-included line of `total`, loaded and recalculated.
  OrderCheck order(double total) {
    // One tax-included "TI" line at price `total` and quantity 1, as order 1.
    auto header = testing::storeOrder(*db_, 1, {*testing::orderLine("TI", total, 1)});
    OrderCheck check(header, lookups_);
    check.setCurrentOrderItemList();
    check.recalcOrder();
    return check;
  }

  // A recorded split of `total` with `tax`, every other share 0.
  static OrderCheck::Amounts split(double total, double tax = 0) {
    // record reads every key here with at(), so a split given to it needs them all; taxationAmt is
    // not recorded.
    return {{"Tamt", total}, {"amount", 0}, {"tax", tax},     {"exemptAmt", 0}, {"tip", 0},
            {"tipTax", 0},   {"stip", 0},   {"menuDcAmt", 0}, {"orderDcAmt", 0}};
  }

  // Records a payment of the split `pay` against order 1, as the payment logic does.
  void record(const OrderCheck::Amounts& pay, std::string type = "1", std::string cancel = "") {
    SalesAccountHistory line;
    line.commonDate = "D1";
    line.saleSerialNumber = 1;
    // Numbers payments 1, 2 and so on within order 1 of D1.
    line.salesAccountSerialNumber = ++payments_;
    line.id = "D1_1_" + std::to_string(payments_);
    line.approvalTypeCode = type;
    line.cancelSerialNumber = cancel;
    line.stateCode = "00";
    line.totalAmount = pay.at("Tamt");
    line.supplyValue = pay.at("amount");
    line.taxAmount = pay.at("tax");
    line.taxAmount2 = pay.at("exemptAmt");
    line.paymentTipAmount = pay.at("tip");
    line.paymentTipTaxAmount = pay.at("tipTax");
    line.paymentTipTotalAmount = pay.at("stip");
    line.menuDiscountAmount = pay.at("menuDcAmt");
    line.orderDiscountAmount = pay.at("orderDcAmt");
    db_->salesAccountHistoryDao().insertOne(line);
  }

  std::int64_t payments_ = 0;
};

TEST_F(OrderCheckPaymentTest, OnePaymentSettlesTheOrder) {
  OrderCheck check = order(11000);
  EXPECT_EQ(check.getTotalReceived(), 0);
  EXPECT_EQ(check.getBalance(), 11000);
  auto paid = check._getPaidAmount();
  for (const auto& [key, value] : paid) EXPECT_EQ(value, 0) << key;
  // Nothing is received yet, so the balance is the whole due and a payment of 11000 is the
  // settling one.
  auto pay = check.calcAmtTaxTipToPay(11000, 0);
  EXPECT_EQ(pay["Tamt"], 11000);
  EXPECT_EQ(pay["taxationAmt"], 11000);
  EXPECT_EQ(pay["exemptAmt"], 0);
  // The tax part of 11000 is 1000, leaving 10000.
  EXPECT_EQ(pay["tax"], 1000);
  EXPECT_EQ(pay["amount"], 10000);
  EXPECT_EQ(pay["tip"], 0);
  EXPECT_EQ(pay["stip"], 0);
  // All 11 keys are present.
  EXPECT_EQ(pay.size(), 11u);
}

TEST_F(OrderCheckPaymentTest, PartPaymentsShareTaxAndTheLastTakesTheRest) {
  OrderCheck check = order(11000);
  // 5000 of 11000 is 45.45 percent.
  EXPECT_EQ(check._getPayRatio(5000), 45.45);
  auto first = check.calcAmtTaxTipToPay(5000, 0);
  // 5000 is below the 11000 balance, so shares go by ratio; its tax is 455 of the 1000.
  EXPECT_EQ(first["tax"], 455);
  EXPECT_EQ(first["amount"], 4545);
  record(first);
  record(split(999), "1", "1");  // a cancelled payment does not count
  record(split(999), "2");       // nor does another approval type
  EXPECT_EQ(check.getTotalReceived(), 5000);
  EXPECT_EQ(check.getBalance(), 6000);
  // 6000 equals the 6000 balance, so this payment settles, and its tax of 545 is exactly what is
  // still open.
  auto second = check.calcAmtTaxTipToPay(6000, 0);
  EXPECT_EQ(second["tax"], 545);
  EXPECT_EQ(second["amount"], 5455);
  record(second);
  EXPECT_EQ(check.getBalance(), 0);
  // 455 + 545.
  EXPECT_EQ(check._getPaidAmount()["paidTax"], 1000);
}

TEST_F(OrderCheckPaymentTest, TaxNeverExceedsWhatIsStillOpen) {
  OrderCheck check = order(11000);
  // 900 of the 1000 tax already paid leaves 100 open.
  record(split(1000, 900));
  auto pay = check.calcAmtTaxTipToPay(5500, 0);
  EXPECT_EQ(pay["tax"], 100);
  EXPECT_EQ(pay["amount"], 5400);
}

TEST_F(OrderCheckPaymentTest, TipsAndDiscountsAreSharedByRatio) {
  OrderCheck check = order(11000);
  // A 50 percent payment halves every share; the 1001 order discount shows the rounding to 501.
  check.orderHistory->paymentTipAmount = 1100;
  check.orderHistory->menuDcAmt = 300;
  check.orderHistory->orderDcAmt = 1001;
  auto pay = check.calcAmtTaxTipToPay(5500, 0);
  EXPECT_EQ(pay["stip"], 550);
  EXPECT_EQ(pay["tip"], 500);
  EXPECT_EQ(pay["tipTax"], 50);
  EXPECT_EQ(pay["tax"], 500);
  EXPECT_EQ(pay["amount"], 4450);
  EXPECT_EQ(pay["menuDcAmt"], 150);
  EXPECT_EQ(pay["orderDcAmt"], 501);
  EXPECT_EQ(pay["dcAmt"], 651);
}

TEST_F(OrderCheckPaymentTest, SettlingPaymentTakesTheRemainingTipsAndDiscounts) {
  OrderCheck check = order(11000);
  auto& header = *check.orderHistory;
  header.paymentTipAmount = 1000;
  header.paymentTipTaxAmount = 100;
  header.paymentTipTotalAmount = 1100;
  header.orderDcAmt = 1001;
  record({{"Tamt", 5500},
          {"amount", 4450},
          {"tax", 500},
          {"exemptAmt", 200},
          {"tip", 500},
          {"tipTax", 50},
          {"stip", 550},
          {"menuDcAmt", 0},
          {"orderDcAmt", 501}});
  EXPECT_EQ(check.getTaxExemptReceived(), 200);
  // total due 11,000 + tips 1,100 = 12,100, of which 5,500 received
  auto pay = check.calcAmtTaxTipToPay(6000, 600);
  // 6600 is exactly the balance, so the rest of each tip and discount is taken, and the tax is
  // capped at the 500 still open.
  EXPECT_EQ(pay["Tamt"], 6600);
  EXPECT_EQ(pay["tip"], 500);
  EXPECT_EQ(pay["tipTax"], 50);
  EXPECT_EQ(pay["stip"], 550);
  EXPECT_EQ(pay["tax"], 500);
  // 1001 minus the 501 already recorded.
  EXPECT_EQ(pay["orderDcAmt"], 500);
  EXPECT_EQ(pay["amount"], 6600 - 500 - 500);
}

TEST_F(OrderCheckPaymentTest, PayRatioOfAFreeOrder) {
  OrderCheck check(nullptr, lookups_);
  // A free order: the due counts as 1, so 3 gives 300.
  EXPECT_EQ(check._getPayRatio(3), 300);
  // Not a number: the split fails rather than paying no tip or discount share.
  EXPECT_ANY_THROW(check._getPayRatio(std::nan("")));
  EXPECT_ANY_THROW(check.calcAmtTaxTipToPay(std::nan(""), 0));
}

TEST_F(OrderCheckPaymentTest, ThirdsAndTwoDecimals) {
  OrderCheck check = order(30000);
  // 10000 of 30000 is 3333.33 basis points, rounded to 33.33 percent.
  EXPECT_EQ(check._getPayRatio(10000), 33.33);
}

// A payment split from unreadable payment lines would be stored as if nothing had been
// paid: the failure has to reach the payment logic instead.
TEST_F(OrderCheckPaymentTest, UnreadablePaymentLinesFailTheSplit) {
  OrderCheck check = order(11000);
  // Closes the database, so every read of payment lines throws.
  posDatabaseSlot.set(nullptr);
  EXPECT_THROW(check.getTotalReceived(), DatabaseNotOpen);
  EXPECT_THROW(check.getTaxExemptReceived(), DatabaseNotOpen);
  EXPECT_THROW(check.getBalance(), DatabaseNotOpen);
  EXPECT_THROW(check.calcAmtTaxTipToPay(11000, 0), DatabaseNotOpen);

}

// An order not stored yet has received nothing: its balance is what it owes.
TEST_F(OrderCheckPaymentTest, AnUnnumberedOrderHasReceivedNothing) {
  OrderCheck unnumbered = order(11000);
  // Without a number nothing is read from the store.
  unnumbered.orderHistory->commonDate.reset();
  unnumbered.orderHistory->commonSerialNumber.reset();
  EXPECT_EQ(unnumbered.getTotalReceived(), 0);
  EXPECT_EQ(unnumbered.getTaxExemptReceived(), 0);
  EXPECT_EQ(unnumbered.getBalance(), unnumbered.getTotalDue());
  EXPECT_EQ(unnumbered.calcAmtTaxTipToPay(11000, 0).at("Tamt"), 11000);
}

TEST_F(OrderCheckPaymentTest, LogsTheBalance) {
  OrderCheck check = order(11000);
  std::vector<std::string> lines;
  // Captures log lines and restores the previous sink before asserting, so a failed assertion does
  // not leave the capture in place.
  auto previous = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
  check.getBalance();
  Log::setSink(previous);
  ASSERT_FALSE(lines.empty());
  // The tag is prefixed in brackets; the text is balanceOf's, two spaces included.
  EXPECT_NE(lines.front().find("[OrderCheck]getBalance :  11000"), std::string::npos)
      << lines.front();
}

TEST(OrderCheckMaskTest, CardAndTelephoneNumbers) {
  EXPECT_EQ(OrderCheck::maskCreditCard("1234567890123456"), "123456******3456");
  // Only 11 characters once trimmed, so it comes back trimmed and unmasked.
  EXPECT_EQ(OrderCheck::maskCreditCard(" 12345678901 "), "12345678901");
  EXPECT_EQ(OrderCheck::maskCreditCard(std::nullopt), "");
  EXPECT_EQ(OrderCheck::maskTelNo("01012345678"), "010****5678");
  // Seven characters: nothing is left after the asterisks.
  EXPECT_EQ(OrderCheck::maskTelNo("0101234"), "010****");
  EXPECT_EQ(OrderCheck::maskTelNo("01"), "01****");
  EXPECT_EQ(OrderCheck::maskTelNo(std::nullopt), "");
}

}  // namespace
}  // namespace pelmo
