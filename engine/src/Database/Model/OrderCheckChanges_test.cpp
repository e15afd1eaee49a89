/*
 * Tests the change operations on orders stored through the fixture and loaded as the order logic
 * loads them, so stored and current lines start linked by position. Each test edits the current
 * lines, then checks what checkChangedOrderItemInList reports, which lines getChangedOrderItems
 * returns with which quantities, and which memos addMemoAboutChangedList appends; the last test
 * covers a missing term and a stored line without quantity.
 */
#include <gtest/gtest.h>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/Model/OrderCheck.h"
#include "Database/Model/testing/OrderFixture.h"
#include "Database/Model/testing/StoredOrder.h"
#include "pelmo/ApiException.h"

namespace pelmo {
namespace {

using testing::orderLine;

class OrderCheckChangesTest : public testing::OrderFixture {
 protected:
  // A stored order of lines of the given quantities (the first with `memos` kitchen memos),
  // loaded as the order logic loads it.
  OrderCheck loaded(std::vector<double> quantities, int memos = 0,
                    std::optional<std::string> firstOption = std::nullopt) {
    // Every line is item "TF" at price 5000; only the first line can get an option code or memos.
    std::vector<entity::OrderHistoryItem> lines;
    for (double quantity : quantities) lines.push_back(*orderLine("TF", 5000, quantity));
    if (firstOption) lines.front().orderOptionCode = firstOption;
    auto header = testing::storeOrder(*db_, 1, lines);
    for (int i = 0; i < memos; ++i) testing::storeMemo(*db_, 1, 1, "memo " + std::to_string(i), i);
    OrderCheck check(header, lookups_);
    check.setCurrentOrderItemList();
    check.recalcOrder();
    // Gives the stored lines the supply amount 5000 × quantity; the positional check compares
    // supply amounts, and the unchanged-order test needs them to match the recalculated current
    // lines.
    for (const auto& line : check.oldOrderHistoryItems)
      line->supplyAmount = 5000 * line->quantity.value_or(0);
    return check;
  }

  static std::vector<double> quantities(const std::vector<OrderCheck::LinePtr>& lines) {
    std::vector<double> out;
    // -999 marks a line without quantity.
    for (const auto& line : lines) out.push_back(line->quantity.value_or(-999));
    return out;
  }
};

TEST_F(OrderCheckChangesTest, UnchangedOrderReportsNothing) {
  OrderCheck check = loaded({1, 2});
  EXPECT_FALSE(check.checkChangedOrderItemInList());
  EXPECT_TRUE(check.getChangedOrderItems().empty());
  check.addMemoAboutChangedList();
  // The list exists, though empty, because the comparisons above created it.
  EXPECT_TRUE(check.currentOrderItemList[0]->orderHistoryKitchenMemoList->empty());
}

TEST_F(OrderCheckChangesTest, StoredMemoCountsAsAChange) {
  // The stored line has one memo and its current copy none, so the memo count alone makes a
  // change, of quantity 0.
  OrderCheck check = loaded({1}, 1);
  EXPECT_TRUE(check.checkChangedOrderItemInList());
  EXPECT_EQ(quantities(check.getChangedOrderItems()), std::vector<double>{0});
}

TEST_F(OrderCheckChangesTest, RaisedQuantityGivesTheDifferenceAndAMemo) {
  OrderCheck check = loaded({2, 1}, 2);
  check.currentOrderItemList[0]->quantity = 3;
  // Copying the stored memos keeps the memo counts equal, so only the quantity differs.
  check.currentOrderItemList[0]->orderHistoryKitchenMemoList.emplace(
      *check.oldOrderHistoryItems[0]->orderHistoryKitchenMemoList);
  EXPECT_TRUE(check.checkChangedOrderItemInList());
  auto changes = check.getChangedOrderItems();
  ASSERT_EQ(changes.size(), 1u);
  // 3 now against 2 stored gives a difference of 1.
  EXPECT_EQ(changes[0]->quantity, 1);
  EXPECT_EQ(changes[0]->price, 5000);
  EXPECT_EQ(changes[0]->previousOrderHistoryItem, check.currentOrderItemList[0].get());

  check.addMemoAboutChangedList();
  const auto& memos = *check.currentOrderItemList[0]->orderHistoryKitchenMemoList;
  ASSERT_EQ(memos.size(), 3u);
  // The fixture's term reads "Qty"; the third memo is numbered 2, after the stored line's two
  // memos, and keyed to the stored line.
  EXPECT_EQ(memos[2].kitchenMemo, "Qty: 2->3");
  EXPECT_EQ(memos[2].kitchenMemoId, "9999999");
  EXPECT_EQ(memos[2].kitchenMemoSerialNumber, 2);
  EXPECT_EQ(memos[2].commonDate, "D1");
  EXPECT_EQ(memos[2].commonSerialNumber, 1);
  EXPECT_EQ(memos[2].itemSerialNumber, 1);
}

TEST_F(OrderCheckChangesTest, CancelledLines) {
  OrderCheck check = loaded({2, 1});
  check.currentOrderItemList[1]->orderOptionCode = "002";
  EXPECT_TRUE(check.checkChangedOrderItemInList());
  auto changes = check.getChangedOrderItems();
  ASSERT_EQ(changes.size(), 1u);
  // The cancelled second line comes back as a clone of its stored line with quantity -1.
  EXPECT_EQ(changes[0]->quantity, -1);
  EXPECT_EQ(changes[0]->previousOrderHistoryItem, check.oldOrderHistoryItems[1].get());

  OrderCheck before = loaded({2}, 0, "002");
  before.currentOrderItemList[0]->orderOptionCode = "002";
  // Cancelled in the store and still cancelled: nothing to send.
  EXPECT_TRUE(before.getChangedOrderItems().empty());
}

TEST_F(OrderCheckChangesTest, AddedAndRemovedLines) {
  OrderCheck check = loaded({2, 1});
  auto added = orderLine("TF", 5000, 4);
  auto addedCancelled = orderLine("TF", 5000, 4, "002");
  // The first line goes; the second keeps its link to the second stored line, so only the removal
  // and the live addition count.
  check.currentOrderItemList.erase(check.currentOrderItemList.begin());
  check.currentOrderItemList.push_back(added);
  check.currentOrderItemList.push_back(addedCancelled);
  EXPECT_TRUE(check.checkChangedOrderItemInList());
  auto changes = check.getChangedOrderItems();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0]->quantity, -2);  // the removed first line
  EXPECT_EQ(changes[1], added);         // the new line itself, not a copy
}

TEST_F(OrderCheckChangesTest, MemosComparePositionsBothListsHave) {
  OrderCheck check = loaded({2.9, 1});
  check.currentOrderItemList[0]->quantity = 1.2;
  check.currentOrderItemList.push_back(orderLine("TF", 5000, 7));
  check.addMemoAboutChangedList();
  // 2.9 and 1.2 truncate to 2 and 1.
  EXPECT_EQ(check.currentOrderItemList[0]->orderHistoryKitchenMemoList->at(0).kitchenMemo,
            "Qty: 2->1");
  // The unchanged second position and the extra third line get no memo list at all.
  EXPECT_FALSE(check.currentOrderItemList[1]->orderHistoryKitchenMemoList);
  EXPECT_FALSE(check.currentOrderItemList[2]->orderHistoryKitchenMemoList);
}

TEST_F(OrderCheckChangesTest, SetOldLinesLinksByPosition) {
  OrderCheck check(nullptr, lookups_);
  check.currentOrderItemList = {orderLine("TF", 1, 2), orderLine("TF", 1, 1)};
  // The stored list is shorter, so only position 0 is linked.
  check.setOldOrderHistoryItems({orderLine("TF", 1, 1)});
  EXPECT_EQ(check.currentOrderItemList[0]->previousOrderHistoryItem,
            check.oldOrderHistoryItems[0].get());
  EXPECT_EQ(check.currentOrderItemList[1]->previousOrderHistoryItem, nullptr);
  auto changes = check.getChangedOrderItems();
  // 2 against 1 stored gives 1, and the unlinked line is added with its quantity 1.
  EXPECT_EQ(quantities(changes), (std::vector<double>{1, 1}));
}

TEST_F(OrderCheckChangesTest, MissingTermOrQuantityFails) {
  OrderCheck check = loaded({2, 1});
  check.currentOrderItemList[0]->quantity = 3;
  check.currentOrderItemList[1]->quantity = 5;
  // With an empty term map the term is missing, so the call throws ApiException and the first line
  // gets no memo.
  BaseBL::setLang({});
  try {
    check.addMemoAboutChangedList();
    FAIL() << "a memo without its term must fail";
  } catch (const ApiException& error) {
    EXPECT_NE(std::string(error.what()).find("6446"), std::string::npos);
  }
  EXPECT_FALSE(check.currentOrderItemList[0]->orderHistoryKitchenMemoList);
  BaseBL::clearTermMaps();  // before the first culture set-up
  // With no term maps at all the lookup itself throws logic_error, again before any memo.
  EXPECT_THROW(check.addMemoAboutChangedList(), std::logic_error);
  EXPECT_FALSE(check.currentOrderItemList[0]->orderHistoryKitchenMemoList);

  // A stored line without quantity makes getChangedOrderItems throw.
  check.oldOrderHistoryItems[0]->quantity.reset();
  EXPECT_THROW(check.getChangedOrderItems(), std::invalid_argument);
}

}  // namespace
}  // namespace pelmo
