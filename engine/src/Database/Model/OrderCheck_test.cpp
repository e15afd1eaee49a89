/*
 * Tests of OrderCheck, the in-memory order whose line and header figures are worked out from its
 * lines, its order discount and the lookups the fixture provides. Each test fills
 * currentOrderItemList directly or through addOrderItem/addCatItem, then calls setOrderDiscount or
 * recalcOrder, which spread the discount over the lines and rebuild the header. The expectations
 * treat the fixture's items as tax-inclusive, with 909 of tax in 10,000 and 1,000 in 11,000, and
 * "TF" as tax-free. Some tests change process-wide state, such as the currency scale, the currency
 * name, the current employee and the database slot, before building a check.
 */
#include "Database/Model/OrderCheck.h"

#include <gtest/gtest.h>

#include "Database/Model/testing/OrderFixture.h"
#include "Database/Model/testing/StoredOrder.h"
#include "Util/ProcessValues.h"
#include "pelmo/ApiException.h"

namespace pelmo {
namespace {

using entity::OrderHistoryDiscount;
using testing::orderLine;

// Builds an order discount of a fixed amount, with the rate left unset.
std::shared_ptr<OrderHistoryDiscount> amountDiscount(double amount) {
  auto discount = std::make_shared<OrderHistoryDiscount>();
  discount->discountAmount = amount;
  return discount;
}

// Builds an order discount of a rate in percent, with the amount left unset: 10 takes a tenth of
// the total, as the won cases below show.
std::shared_ptr<OrderHistoryDiscount> rateDiscount(double rate) {
  auto discount = std::make_shared<OrderHistoryDiscount>();
  discount->discountRate = rate;
  return discount;
}

class OrderCheckTest : public testing::OrderFixture {
 protected:
  // A null header makes a new, unsaved order; the tests dereference check.orderHistory at once, so
  // construction without a header still leaves one in place.
  OrderCheck check{nullptr, lookups_};

  // Replaces the lines without recalculating; figures change only at the next setOrderDiscount or
  // recalcOrder.
  void lines(std::initializer_list<OrderCheck::LinePtr> list) {
    check.currentOrderItemList.assign(list.begin(), list.end());
  }
  // Dereferences the line's share, so call it only after a recalculation has set one, or after the
  // test has set it.
  double share(std::size_t i) const { return *check.currentOrderItemList[i]->orderDiscountAmount; }
};

// Shares are proportional and rounded: 1000 × 10000 / 30000 ≈ 333.3 gives 333, and the last line
// takes 1000 − 333 = 667, so the shares add up to the discount exactly. A line's tax is 9667 / 11
// ≈ 878.8 → 879, while the last line's 1757 is the header's 2636 less 879. Supply value is amount
// less tax.
TEST_F(OrderCheckTest, OrderDiscountIsSpreadByAmountAndTheLastLineTakesTheRemainder) {
  lines({orderLine("TI", 10000, 1), orderLine("TI", 20000, 1)});
  check.setOrderDiscount(amountDiscount(1000));
  const auto& first = *check.currentOrderItemList[0];
  const auto& second = *check.currentOrderItemList[1];
  EXPECT_EQ(first.orderDiscountAmount, 333);
  EXPECT_EQ(second.orderDiscountAmount, 667);
  EXPECT_EQ(first.supplyAmount, 9667);
  EXPECT_EQ(second.supplyAmount, 19333);
  EXPECT_EQ(first.taxAmount0, 879);
  EXPECT_EQ(second.taxAmount0, 1757);
  EXPECT_EQ(first.supplyValue, 8788);
  EXPECT_EQ(second.supplyValue, 17576);
  const auto& header = *check.orderHistory;
  EXPECT_EQ(header.orderDcAmt, 1000);
  EXPECT_EQ(header.orderDiscountTotalAmount, 1000);
  EXPECT_EQ(header.supplyAmount, 29000);
  // The header tax matches the discounted total: 29000 / 11 ≈ 2636.4 → 2636, and 29000 − 2636 =
  // 26364.
  EXPECT_EQ(header.taxAmount0, 2636);
  EXPECT_EQ(header.supplyValue, 26364);
  EXPECT_EQ(header.orderTotalAmount, 29000);
  EXPECT_EQ(check.getTotalDue(), 29000);
  EXPECT_EQ(check.getTotalOrderDiscountAmt(), 1000);
}

// At two decimal places, 1 × 10 / 30 ≈ 0.333 rounds to 0.33 and the last line takes 0.67, the
// integer split scaled down.
TEST_F(OrderCheckTest, AmountsAreRoundedAtTheCurrencyScale) {
  MonetaryCalculator::decimalPlaces = 2;
  lines({orderLine("TI", 10, 1), orderLine("TI", 20, 1)});
  check.setOrderDiscount(amountDiscount(1));
  EXPECT_DOUBLE_EQ(share(0), 0.33);
  EXPECT_DOUBLE_EQ(share(1), 0.67);
  const auto& first = *check.currentOrderItemList[0];
  EXPECT_DOUBLE_EQ(*first.supplyAmount, 9.67);
  EXPECT_DOUBLE_EQ(*first.taxAmount0, 0.88);  // 9.67 x 0.91 / 10
  EXPECT_DOUBLE_EQ(*first.supplyValue, 8.79);
  EXPECT_DOUBLE_EQ(*check.orderHistory->supplyAmount, 29);
  EXPECT_DOUBLE_EQ(check.getTotalDue(), 29);
}

// A rate discount in won is rounded to tens. 10% of 12350 is 1235, which becomes 1240, and 10% of
// 12340 is 1234, which becomes 1230. The rounded amount is written back into the discount record
// as well as into the header.
TEST_F(OrderCheckTest, RateDiscountInWonIsKeptToTens) {
  setCurrencyName("KRW");
  struct Case {
    double total, rate, discount;
  };
  for (const Case& c : {Case{30000, 10, 3000}, Case{12350, 10, 1240}, Case{12340, 10, 1230}}) {
    // A fresh check for each case, so each one starts from a single line and no earlier discount.
    OrderCheck order(nullptr, lookups_);
    order.currentOrderItemList = {orderLine("TI", c.total, 1)};
    order.setOrderDiscount(rateDiscount(c.rate));
    EXPECT_EQ(order.orderHistoryDiscounts.front()->discountAmount, c.discount) << c.total;
    EXPECT_EQ(order.orderHistory->orderDcAmt, c.discount) << c.total;
  }
}

// Without setCurrencyName, the same 1235 stays unrounded.
TEST_F(OrderCheckTest, RateDiscountInOtherCurrenciesIsNotKeptToTens) {
  lines({orderLine("TI", 12350, 1)});
  check.setOrderDiscount(rateDiscount(10));
  EXPECT_EQ(check.orderHistoryDiscounts.front()->discountAmount, 1235);
}

// The line built with "002" keeps the share it already had (77) and takes none of the 1000, so the
// other two split it as in the first test. Its own tax, 50000 / 11 → 4545, is still filled in.
// getTotalOrderAmt, unlike the header's supplyAmount, counts its 50000.
TEST_F(OrderCheckTest, CancelledLineTakesNoShareAndIsNotSummed) {
  auto cancelled = orderLine("TI", 50000, 1, "002");
  cancelled->orderDiscountAmount = 77;
  lines({orderLine("TI", 10000, 1), cancelled, orderLine("TI", 20000, 1)});
  check.setOrderDiscount(amountDiscount(1000));
  EXPECT_EQ(share(0), 333);
  EXPECT_EQ(share(1), 77);
  EXPECT_EQ(share(2), 667);
  EXPECT_EQ(cancelled->taxAmount0, 4545);  // worked out, but left out of the totals
  EXPECT_EQ(check.orderHistory->supplyAmount, 29000);
  EXPECT_EQ(check.getTotalOrderAmt(), 29000 + 50000);
}

// A list that ends with a free or cancelled line still hands out the whole discount: the
// last line that takes a share takes the remainder.
TEST_F(OrderCheckTest, RemainderGoesToTheLastLineThatTakesAShare) {
  // Both tails take no share: one because its amount is 0, the other because it is cancelled. The
  // three 10000 lines split 1000 as 333, 333 and 1000 − 666 = 334, and the header's 29000 leaves
  // out the cancelled 9000.
  for (const char* tail : {"free", "cancelled"}) {
    SCOPED_TRACE(tail);
    OrderCheck order(nullptr, lookups_);
    auto last =
        std::string(tail) == "free" ? orderLine("TI", 0, 1) : orderLine("TI", 9000, 1, "002");
    order.currentOrderItemList = {orderLine("TI", 10000, 1), orderLine("TI", 10000, 1),
                                  orderLine("TI", 10000, 1), last};
    order.setOrderDiscount(amountDiscount(1000));
    const auto& l = order.currentOrderItemList;
    EXPECT_EQ(*l[0]->orderDiscountAmount, 333);
    EXPECT_EQ(*l[1]->orderDiscountAmount, 333);
    EXPECT_EQ(*l[2]->orderDiscountAmount, 334);
    EXPECT_EQ(order.orderHistory->orderDcAmt, 1000);
    EXPECT_EQ(order.orderHistory->supplyAmount, 29000);
  }
}

// Line discounts with a section code add up into menuDcAmt and orderDiscountTotalAmount. The copy
// built with "003" carries the same 1000 but is left out of both.
TEST_F(OrderCheckTest, MenuDiscountsAreSummedExceptCancelledDiscounts) {
  auto discounted = orderLine("TI", 11000, 1);
  discounted->discountSectionCode = "DT100";
  discounted->discountAmount = 1000;
  discounted->discountTypeCode = "1";
  auto cancelledDiscount = orderLine("TI", 11000, 1, "003");
  cancelledDiscount->discountSectionCode = "DT100";
  cancelledDiscount->discountAmount = 1000;
  lines({discounted, cancelledDiscount, orderLine("TA", 10000, 1), orderLine("TF", 5000, 2)});
  check.recalcOrder();
  const auto& header = *check.orderHistory;
  EXPECT_EQ(header.menuDcAmt, 1000);
  EXPECT_EQ(header.orderDiscountTotalAmount, 1000);
  // 10,000 (909 tax) + 11,000 (1,000 tax) + 11,000 (1,000 tax) + 10,000 tax-free
  EXPECT_EQ(header.supplyAmount, 42000);
  // 2909 is 909 + 1000 + 1000 from the three taxed lines, and 39091 is 42000 − 2909.
  EXPECT_EQ(header.taxAmount0, 2909);
  EXPECT_EQ(header.supplyValue, 39091);
  EXPECT_EQ(check.getTotalAmount(), 42000);
}

// A stale header figure is overwritten: with no lines, every total goes back to 0 instead of
// keeping the 5.
TEST_F(OrderCheckTest, EmptyOrderRecalculatesToZero) {
  check.orderHistory->supplyAmount = 5;
  check.recalcOrder();
  const auto& header = *check.orderHistory;
  EXPECT_EQ(header.supplyValue, 0);
  EXPECT_EQ(header.supplyAmount, 0);
  EXPECT_EQ(header.taxAmount0, 0);
  EXPECT_EQ(header.orderDiscountTotalAmount, 0);
  EXPECT_EQ(check.getTotalDue(), 0);
}

// Recalculation is all or nothing. After a successful first discount, a line whose item the
// lookups no longer have is put in front, and the second setOrderDiscount throws ApiException 404.
// The header, the old lines' amounts and their shares keep the first call's values, and the new
// line never gets a supplyAmount.
TEST_F(OrderCheckTest, VanishedItemFailsRecalculationAndChangesNothing) {
  lines({orderLine("TI", 10000, 1), orderLine("TI", 20000, 1)});
  check.setOrderDiscount(amountDiscount(1000));
  item("GONE", "2", 3000);
  auto added = orderLine("GONE", 3000, 1);
  check.currentOrderItemList = {added, check.currentOrderItemList[0],
                                check.currentOrderItemList[1]};
  // From here the lookups no longer have GONE, which is what makes the next recalculation fail.
  removeItem("GONE");
  const auto before = *check.orderHistory;
  const auto firstBefore = *check.currentOrderItemList[1];
  try {
    check.setOrderDiscount(amountDiscount(2000));
    FAIL() << "recalculation must fail";
  } catch (const ApiException& error) {
    EXPECT_EQ(error.resCode(), 404);
  }
  EXPECT_EQ(check.orderHistory->supplyAmount, before.supplyAmount);
  EXPECT_EQ(check.orderHistory->orderDcAmt, before.orderDcAmt);
  EXPECT_EQ(check.orderHistory->orderTotalAmount, before.orderTotalAmount);
  EXPECT_EQ(check.currentOrderItemList[1]->supplyAmount, firstBefore.supplyAmount);
  EXPECT_EQ(check.currentOrderItemList[1]->orderDiscountAmount, firstBefore.orderDiscountAmount);
  EXPECT_FALSE(added->supplyAmount);
}

// A line from addCatItem takes the given price at quantity 1: 11000 splits into 1000 tax and 10000
// supply value.
TEST_F(OrderCheckTest, CatLineKeepsItsGivenFigures) {
  entity::Item cat = item("CAT", "2", 0, "C");
  check.addCatItem(cat, 11000, 0);
  ASSERT_EQ(check.currentOrderItemList.size(), 1u);
  const auto& line = *check.currentOrderItemList[0];
  EXPECT_EQ(line.price, 11000);
  EXPECT_EQ(line.quantity, 1.0);
  EXPECT_EQ(line.taxAmount0, 1000);
  EXPECT_EQ(line.supplyValue, 10000);
  EXPECT_EQ(line.supplyAmount, 11000);
  EXPECT_EQ(line.catItem, true);
  EXPECT_EQ(check.orderHistory->supplyAmount, 11000);

  // With no item, nothing is added and the list stays at one line.
  check.addCatItem(std::nullopt, 500, 0);
  EXPECT_EQ(check.currentOrderItemList.size(), 1u);

  // Only the taxable 10000 carries tax: 10000 / 11 ≈ 909.1 → 909, and the supply value is 10500 −
  // 909 = 9591.
  check.addCatItem(cat, 10500, 500);  // 500 of it tax-free
  EXPECT_EQ(check.currentOrderItemList[1]->taxAmount0, 909);
  EXPECT_EQ(check.currentOrderItemList[1]->supplyValue, 9591);
}

TEST_F(OrderCheckTest, AddedOptionsFollowTheirParent) {
  entity::Item record = item("TF", "0", 5000);
  record.qty = 2;
  check.addOrderItem(record);                   // 1
  check.addOrderItem(record);                   // 2
  auto option = check.addOrderItem(record, 2);  // 3, under 2
  EXPECT_EQ(option->itemSerialNumber, 3);
  // The option's figures come from the record: 5000 × qty 2 = 10000, and tax code "0".
  EXPECT_EQ(option->supplyValue, 10000);
  EXPECT_EQ(option->applyTax1Yn, "0");
  auto second = check.addOrderItem(record, 2);
  EXPECT_EQ(check.currentOrderItemList[3], second);
  auto orphan = check.addOrderItem(record, 9);
  EXPECT_EQ(check.currentOrderItemList.back(), orphan);
  check.addOrderItem(record);
  auto first = check.addOrderItem(record, 1);
  EXPECT_EQ(check.currentOrderItemList[1], first);
}

// A given id matches the stored line even though serials 7 and 7 do not. With no id, serial 2
// finds the line without an id, not the stored line with the same serial. An unknown id gives
// nullptr.
TEST_F(OrderCheckTest, FindsLinesByIdOrBySerials) {
  auto stored = orderLine("TI", 1, 1);
  stored->id = "D1_1_00001";
  stored->itemSerialNumber = 2;
  auto unsaved = orderLine("TI", 1, 1);
  unsaved->itemSerialNumber = 2;
  lines({stored, unsaved});
  EXPECT_EQ(check.getOrderHistoryItem(std::nullopt, 2, std::nullopt), unsaved);
  EXPECT_EQ(check.getOrderHistoryItem("D1_1_00001", 7, 7), stored);
  EXPECT_EQ(check.getOrderHistoryItem("D1_1_00009", std::nullopt, std::nullopt), nullptr);
}

// The single entry is replaced, so 1 then 2 leaves one entry of 2. Once the list holds two
// entries, the call appends instead, giving three.
TEST_F(OrderCheckTest, SetOrderDiscountReplacesTheOnlyOne) {
  check.setOrderDiscount(amountDiscount(1));
  check.setOrderDiscount(amountDiscount(2));
  ASSERT_EQ(check.orderHistoryDiscounts.size(), 1u);
  EXPECT_EQ(check.orderHistoryDiscounts[0]->discountAmount, 2);
  check.orderHistoryDiscounts.push_back(amountDiscount(3));
  check.setOrderDiscount(amountDiscount(4));
  EXPECT_EQ(check.orderHistoryDiscounts.size(), 3u);
}

// addCommonIdToOrder sets the header id to date, underscore and serial ("20240105_12"). It records
// the current employee as first registrant, with a 17-character timestamp, and gives the discount
// the same id and serial 0. Lines added afterwards carry the date and serial.
TEST_F(OrderCheckTest, NumberingStampsHeaderAndDiscounts) {
  currentEmployeeId = "E7";
  check.setOrderDiscount(amountDiscount(0));
  entity::CommonId number;
  number.commonDate = "20240105";
  number.commonSerialNumber = 12;
  check.addCommonIdToOrder(number);
  EXPECT_EQ(check.orderHistory->id, "20240105_12");
  EXPECT_EQ(check.orderHistory->firstRegistrantId, "E7");
  EXPECT_EQ(check.orderHistory->firstRegistrationDatetime->size(), 17u);
  EXPECT_EQ(check.orderHistoryDiscounts[0]->id, "20240105_12");
  EXPECT_EQ(check.orderHistoryDiscounts[0]->discountSerialNumber, 0);
  auto line = check.addOrderItem(item("TF", "0", 5000));
  EXPECT_EQ(line->commonDate, "20240105");
  EXPECT_EQ(line->commonSerialNumber, 12);
  // currentEmployeeId is process-wide, so it is cleared for the tests that follow.
  currentEmployeeId.reset();
}

// Construction from a stored header reads its discounts and common id; setCurrentOrderItemList
// then reads the lines. Of five stored lines, the one whose item is gone and the quantity −1
// return are dropped. That leaves three stored lines and three working copies, each copy pointing
// at its stored line through previousOrderHistoryItem. Kitchen memos stay on the stored lines
// only. The 12.7 rate is named "12% D/C".
TEST_F(OrderCheckTest, LoadsAStoredOrder) {
  currentEmployeeId = "E1";
  auto rated = *orderLine("TI", 11000, 1);
  rated.discountSectionCode = "DT100";
  rated.discountRate = 12.7;
  auto amount = *orderLine("TA", 10000, 1);
  amount.discountSectionCode = "DT100";
  amount.discountAmount = 500;
  auto coded = *orderLine("TF", 5000, 1);
  coded.discountSectionCode = "DC10";
  auto gone = *orderLine("GONE", 1, 1);
  auto returned = *orderLine("TI", 11000, -1);
  auto header =
      testing::storeOrder(*db_, 1, {rated, amount, coded, gone, returned}, {*amountDiscount(100)});
  testing::storeMemo(*db_, 1, 1, "no ice");

  OrderCheck loaded(header, lookups_);
  ASSERT_EQ(loaded.orderHistoryDiscounts.size(), 1u);
  EXPECT_EQ(loaded.commonId->id, "D1_1");
  EXPECT_EQ(header->orderEmployeeId, "E1");
  EXPECT_EQ(header->conflictYn, false);
  loaded.setCurrentOrderItemList();
  ASSERT_EQ(loaded.oldOrderHistoryItems.size(), 3u);  // the gone item and the return are left out
  ASSERT_EQ(loaded.currentOrderItemList.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded.currentOrderItemList[i]->previousOrderHistoryItem,
              loaded.oldOrderHistoryItems[i].get());
    EXPECT_FALSE(loaded.currentOrderItemList[i]->orderHistoryKitchenMemoList);
  }
  EXPECT_EQ(loaded.oldOrderHistoryItems[0]->orderHistoryKitchenMemoList->size(), 1u);
  EXPECT_EQ(loaded.oldOrderHistoryItems[1]->orderHistoryKitchenMemoList->size(), 0u);
  EXPECT_EQ(loaded.currentOrderItemList[0]->discountName, "12% D/C");
  EXPECT_NE(loaded.currentOrderItemList[1]->discountName->find(" D/C"), std::string::npos);
  EXPECT_EQ(loaded.currentOrderItemList[2]->discountName, "10 percent");
  EXPECT_EQ(loaded.currentOrderItemList[1]->applyTax0Yn, "1");
  EXPECT_EQ(loaded.currentOrderItemList[1]->itemName, "Item TA");
  currentEmployeeId.reset();
}

// clone copies the lists but not what they point to. The header and every line are the same
// objects, so changing a line through the copy changes the original, while clearing the copy's
// list leaves the original's intact.
TEST_F(OrderCheckTest, CloneSharesLinesButNotLists) {
  lines({orderLine("TI", 11000, 1)});
  check.setOrderDiscount(amountDiscount(100));
  OrderCheck copy = check.clone();
  EXPECT_EQ(copy.orderHistory, check.orderHistory);
  EXPECT_EQ(copy.currentOrderItemList[0], check.currentOrderItemList[0]);
  copy.currentOrderItemList.clear();
  EXPECT_EQ(check.currentOrderItemList.size(), 1u);
}

// Tip tax is 100 + 50 = 150. The tip before tax is 1100 + 550 − 150 = 1500, and the total tip is
// 1650. Total due is 11000 (supply value plus tax) + 1650 = 12650.
TEST_F(OrderCheckTest, TotalsWithTips) {
  auto& header = *check.orderHistory;
  header.supplyValue = 10000;
  header.taxAmount0 = 1000;
  header.paymentTipTotalAmount = 1100;
  header.paymentTipTaxAmount = 100;
  header.preTipTotalAmount = 550;
  header.preTipTaxAmount = 50;
  EXPECT_EQ(check.getTotalAmount(), 11000);
  EXPECT_EQ(check._getTotalTipTax(), 150);
  EXPECT_EQ(check._getSubTotalTip(), 1500);
  EXPECT_EQ(check._getTotalTip(), 1650);
  EXPECT_EQ(check.getTotalDue(), 12650);
}

// Building a check from a stored header reads the database, so an empty database slot makes the
// constructor throw DatabaseNotOpen.
TEST_F(OrderCheckTest, LoadingWithoutDatabaseFails) {
  auto header = testing::storeOrder(*db_, 1, {*orderLine("TI", 11000, 1)});
  posDatabaseSlot.set(nullptr);
  EXPECT_THROW((OrderCheck{header, lookups_}), DatabaseNotOpen);
}

}  // namespace
}  // namespace pelmo
