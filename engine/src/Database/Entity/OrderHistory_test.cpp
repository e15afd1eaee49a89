/*
 * Tests the order records in two fixtures. The first covers ids, rounding, clones, CAT caching,
 * stamps and log text under a fixed clock and a current employee. The second puts a test POS
 * database in the slot and checks the loaders: which rows they return, which keys they need and
 * how they fail once the slot is cleared. Both fixtures undo their global settings on teardown, so
 * tests can change them freely.
 */
#include "Database/Entity/OrderHistory.h"

#include <gtest/gtest.h>

#include "Database/Dao/ItemDao.h"
#include "Database/Dao/OrderHistoryDiscountDao.h"
#include "Database/Dao/OrderHistoryItemDao.h"
#include "Database/Dao/OrderHistoryKitchenMemoDao.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/TableDao.h"
#include "Database/Dao/TableProcessDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Entity/CommonId.h"
#include "Database/Entity/OrderHistoryCancelItem.h"
#include "Database/Entity/OrderHistoryDeletion.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Database/testing/PosDatabaseTest.h"
#include "Util/ProcessValues.h"

namespace pelmo::entity {
namespace {

using namespace std::chrono_literals;

class OrderRecordsTest : public ::testing::Test {
 protected:
  // The fixed clock gives every stamp in these tests the same, known time text, and "E1" becomes
  // the employee recorded as reviser.
  OrderRecordsTest()
      : clock_(LocalDateTime(
            std::chrono::sys_days(std::chrono::year(2024) / 5 / 1).time_since_epoch() + 13h)),
        scoped_(clock_) {
    currentEmployeeId = "E1";
  }
  // Puts back 0 decimal places and half-up rounding, because tests change these static settings
  // and they would otherwise leak into later tests.
  ~OrderRecordsTest() override {
    currentEmployeeId.reset();
    MonetaryCalculator::decimalPlaces = 0;
    MonetaryCalculator::roundingMode = Decimal::kHalfUp;
  }
  TestClock clock_;
  ScopedClock scoped_;
};

TEST_F(OrderRecordsTest, ANewOrderHasNoValuesButItsFlagAndTotals) {
  OrderHistory order;
  EXPECT_FALSE(order.synchronizedYn);
  EXPECT_FALSE(order.id || order.commonDate || order.tableId || order.taxFreeYn);
  EXPECT_EQ(order.getOrderDcAmt(), 0);
  EXPECT_EQ(order.getMenuDcAmt(), 0);
  EXPECT_EQ(order.getOrderTotalAmount(), 0);
  EXPECT_EQ(order.getPaymentTipTaxAmount(), 0);
  EXPECT_EQ(order.getTaxes(), 0);
}

// The first check shows per-tax rounding: 100.4 and 0.4 become 100 and 0. The last check shows
// that at 2 places nothing is lost and the sum is 100.8.
TEST_F(OrderRecordsTest, TaxesAreRoundedEachAndThenTogether) {
  OrderHistory order;
  order.taxAmount0 = 100.4;
  order.taxAmount2 = 0.4;
  EXPECT_EQ(order.getTaxes(), 100);  // 100 + 0, not round(100.8)
  order.orderDcAmt = 10.5;
  order.supplyValue = 1234.5;
  EXPECT_EQ(order.getOrderDcAmt(), 11);
  EXPECT_EQ(order.getSupplyValue(), 1235);
  MonetaryCalculator::decimalPlaces = 2;
  EXPECT_EQ(order.getTaxes(), 100.8);
}

// A CommonId starts as empty text and serial 0 and builds the same id as the order. The cases show
// padding to five digits, zero serials and serials too long to pad.
TEST_F(OrderRecordsTest, IdsJoinTheDaySerialsAndPaddedLineSerials) {
  OrderHistory order;
  order.commonDate = "20240501";
  order.commonSerialNumber = 12;
  order.createId();
  EXPECT_EQ(order.id, "20240501_12");
  CommonId number;
  EXPECT_EQ(number.id, "");
  EXPECT_EQ(number.commonDate, "");
  EXPECT_EQ(number.commonSerialNumber, 0);
  number.commonDate = "20240501";
  number.commonSerialNumber = 12;
  number.createId();
  EXPECT_EQ(number.id, order.id);

  struct Case {
    std::int64_t line;
    std::int64_t memo;
    const char* lineId;
    const char* memoId;
  };
  for (const Case& c : {Case{3, 0, "20240501_12_00003", "20240501_12_00003_00000"},
                        Case{0, 7, "20240501_12_00000", "20240501_12_00000_00007"},
                        Case{123456, 100000, "20240501_12_123456", "20240501_12_123456_100000"}}) {
    OrderHistoryItem item;
    item.commonDate = "20240501";
    item.commonSerialNumber = 12;
    item.itemSerialNumber = c.line;
    item.createId();
    EXPECT_EQ(item.id, c.lineId);
    OrderHistoryCancelItem cancelled;
    cancelled.commonDate = "20240501";
    cancelled.commonSerialNumber = 12;
    cancelled.itemSerialNumber = c.line;
    cancelled.createId();
    EXPECT_EQ(cancelled.id, c.lineId);
    OrderHistoryKitchenMemo memo;
    memo.commonDate = "20240501";
    memo.commonSerialNumber = 12;
    memo.itemSerialNumber = c.line;
    memo.kitchenMemoSerialNumber = c.memo;
    memo.createId();
    EXPECT_EQ(memo.id, c.memoId);
  }
}

// The second object lacks only the line serial and the third only the memo serial, so each part's
// check is exercised on its own.
TEST_F(OrderRecordsTest, AnIdWithoutItsRequiredPartsFailsAndKeepsTheOldId) {
  OrderHistory order;
  order.id = "old";
  EXPECT_THROW(order.createId(), std::logic_error);
  EXPECT_EQ(order.id, "old");
  OrderHistoryItem item;
  item.commonDate = "d";
  item.id = "old";
  EXPECT_THROW(item.createId(), std::logic_error);
  EXPECT_EQ(item.id, "old");
  OrderHistoryKitchenMemo memo;
  memo.commonDate = "d";
  memo.itemSerialNumber = 1;
  EXPECT_THROW(memo.createId(), std::logic_error);
  CommonId number;
  number.commonDate.reset();
  EXPECT_THROW(number.createId(), std::logic_error);
}

// `older` is the source's own predecessor; the clone must point at the source instead.
TEST_F(OrderRecordsTest, ACloneKeepsTheWorkingFieldsButNotTheMemos) {
  OrderHistoryItem source;
  source.id = "d_1_00001";
  source.quantity = 2;
  source.itemName = "Tea";
  source.discountName = "Staff";
  source.applyTax0Yn = "1";
  source.catItem = true;
  source.orderHistoryKitchenMemoList = std::vector<OrderHistoryKitchenMemo>(3);
  OrderHistoryItem older;
  source.previousOrderHistoryItem = &older;
  OrderHistoryItem copy = source.clone();
  EXPECT_EQ(copy.id, source.id);
  EXPECT_EQ(copy.quantity, 2);
  EXPECT_EQ(copy.itemName, "Tea");
  EXPECT_EQ(copy.discountName, "Staff");
  EXPECT_EQ(copy.applyTax0Yn, "1");
  EXPECT_EQ(copy.catItem, true);
  EXPECT_FALSE(copy.orderHistoryKitchenMemoList);
  EXPECT_EQ(copy.previousOrderHistoryItem, &source);
}

// The first call fails before asking, since `asked` is still 2 after the two lookups that find
// nothing. After "C" is found, switching the stored item to "N" changes nothing and asks no more.
TEST_F(OrderRecordsTest, ACatItemAnswerIsKeptOnlyOnceTheItemIsFound) {
  int asked = 0;
  std::optional<Item> stored;
  auto lookup = [&](const std::string&) {
    ++asked;
    return stored;
  };
  OrderHistoryItem line;
  EXPECT_THROW(line.isCatItem(lookup), std::logic_error);
  line.itemId = "I1";
  EXPECT_EQ(line.isCatItem(lookup), std::nullopt);
  EXPECT_EQ(line.isCatItem(lookup), std::nullopt);
  EXPECT_EQ(asked, 2);
  stored.emplace();
  stored->saleTypeCode = "C";
  EXPECT_EQ(line.isCatItem(lookup), true);
  stored->saleTypeCode = "N";
  EXPECT_EQ(line.isCatItem(lookup), true);
  EXPECT_EQ(asked, 3);
}

// The order's unset state becomes "00" while the discount's "99" survives the same stamp; the
// marker is the record that forces "00". The marker keeps its first registrant and takes the
// current employee as last reviser.
TEST_F(OrderRecordsTest, StampsOfTheOrderRecords) {
  OrderHistory order;
  order.synchronizedYn = true;
  order.updateTime();
  EXPECT_FALSE(order.synchronizedYn);
  EXPECT_EQ(order.lastRevisionDatetime, "20240501130000000");
  EXPECT_EQ(order.stateCode, "00");

  OrderHistoryDeletion marker("d_1");
  EXPECT_EQ(marker.stateCode, "00");
  EXPECT_FALSE(marker.finalizedYn);
  marker.stateCode = "99";
  marker.synchronizedYn = true;
  marker.firstRegistrantId = "E0";
  marker.updateTime();
  EXPECT_EQ(marker.stateCode, "00");
  EXPECT_FALSE(marker.synchronizedYn);
  EXPECT_EQ(marker.firstRegistrantId, "E0");
  EXPECT_EQ(marker.lastReviserId, "E1");

  OrderHistoryDiscount discount;
  discount.stateCode = "99";
  discount.updateTime();
  EXPECT_EQ(discount.stateCode, "99");
  EXPECT_EQ(discount.firstRegistrationDatetime, "20240501130000000");
}

TEST_F(OrderRecordsTest, DiscountTextForTheLog) {
  OrderHistoryDiscount discount;
  discount.id = "d_1_1";
  discount.commonDate = "d";
  discount.commonSerialNumber = 1;
  discount.discountSerialNumber = 1;
  discount.discountSectionCode = "01";
  discount.discountRate = 0;
  discount.discountAmount = 1500.5;
  discount.itemId = "I1";
  EXPECT_EQ(discount.toString(),
            "OrderHistoryDiscount{ID: d_1_1, COM_DT: d, COM_SNO: 1, DC_SNO: 1, DC_SEC_CD: 01, "
            "DC_RATE: 0, DC_AMT: 1500.5, DC_NAME: null, ITM_ID: I1 }");
}

// Puts the test database in the global slot for the loaders and empties it on teardown, so no
// later test sees a dangling database.
class OrderLoadTest : public testing::PosDatabaseTest {
 protected:
  OrderLoadTest() { posDatabaseSlot.set(db_); }
  ~OrderLoadTest() override { posDatabaseSlot.set(nullptr); }
};

TEST_F(OrderLoadTest, AnOrderLoadsItsRowsAndTable) {
  OrderHistory order;
  order.commonDate = "d";
  order.commonSerialNumber = 1;
  order.tableId = "T1";
  // One line of quantity 1 and one of -1, giving two lines in all but only one for payment.
  for (double quantity : {1.0, -1.0}) {
    OrderHistoryItem line;
    line.commonDate = "d";
    line.commonSerialNumber = 1;
    line.itemSerialNumber = quantity > 0 ? 1 : 2;
    line.quantity = quantity;
    line.createId();
    db_->orderHistoryItemDao().insertOne(line);
  }
  OrderHistoryDiscount discount;
  discount.id = "d_1_1";
  discount.commonDate = "d";
  discount.commonSerialNumber = 1;
  db_->orderHistoryDiscountDao().insertOne(discount);
  EXPECT_EQ(order.getOrderHistoryItems().size(), 2u);
  EXPECT_EQ(order.getOrderHistoryItemsForPayment().size(), 1u);
  EXPECT_EQ(order.getOrderHistoryDiscounts().size(), 1u);
  EXPECT_TRUE(order.getOrderHistoryKitchenMemos().empty());
  EXPECT_FALSE(order.getTable());

  Table table;
  table.tableId = "T1";
  db_->tableDao().insertOne(table);
  ASSERT_TRUE(order.getTable());
  EXPECT_FALSE(order.getTable()->getTableProcess());
  // The process is looked up by table id at call time, so the locally built table finds it once it
  // is inserted.
  db_->tableProcessDao().insertOne({.tableId = "T1", .tableProcessStateCode = 2, .vipYn = false});
  EXPECT_EQ(table.getTableProcess()->tableProcessStateCode, 2);
}

TEST_F(OrderLoadTest, AnOrderLoadsItsPaymentsAndALineItsItem) {
  OrderHistory order;
  order.commonDate = "d";
  order.commonSerialNumber = 1;
  EXPECT_TRUE(order.getSalesAccountHistories().empty());
  // Payments of this order, of another order on the same day, and a deleted one of this order.
  for (auto [serial, line, state] : {std::tuple{1, 1, "00"}, {2, 1, "00"}, {1, 2, "99"}}) {
    SalesAccountHistory payment;
    payment.commonDate = "d";
    payment.saleSerialNumber = serial;
    payment.salesAccountSerialNumber = line;
    payment.stateCode = state;
    payment.id = "d_" + std::to_string(serial) + "_" + std::to_string(line);
    db_->salesAccountHistoryDao().insertOne(payment);
  }
  EXPECT_EQ(ids(order.getSalesAccountHistories()), (std::vector<std::string>{"d_1_1", "d_1_2"}));

  OrderHistoryItem line;
  line.itemId = "I1";
  EXPECT_FALSE(line.getItem());
  // A missing item leaves `catItem` unset, so the next call asks the database again and sees the
  // stored item.
  EXPECT_EQ(line.isCatItem(), std::nullopt);
  EXPECT_FALSE(line.catItem);
  Item item;
  item.itemId = "I1";
  item.saleTypeCode = "C";
  db_->itemDao().insertOne(item);
  ASSERT_TRUE(line.getItem());
  EXPECT_EQ(line.getItem()->saleTypeCode, "C");
  EXPECT_EQ(line.isCatItem(), true);
  // Once known, the answer needs no database.
  posDatabaseSlot.set(nullptr);
  EXPECT_EQ(line.isCatItem(), true);
  EXPECT_THROW(line.getItem(), DatabaseNotOpen);
}

// With the slot still open, these fail only for their missing keys: the serial, the table id, the
// table's id and the item id. Once the keys are set and the slot is emptied, each loader fails
// with DatabaseNotOpen instead.
TEST_F(OrderLoadTest, LoadingFailsWithoutKeysOrWithoutADatabase) {
  OrderHistory order;
  order.commonDate = "d";
  EXPECT_THROW(order.getOrderHistoryItems(), std::logic_error);
  EXPECT_THROW(order.getTable(), std::logic_error);
  EXPECT_THROW(Table{}.getTableProcess(), std::logic_error);
  EXPECT_THROW(order.getSalesAccountHistories(), std::logic_error);
  EXPECT_THROW(OrderHistoryItem{}.getItem(), std::logic_error);
  EXPECT_THROW(OrderHistoryItem{}.isCatItem(), std::logic_error);
  order.commonSerialNumber = 1;
  order.tableId = "T1";
  posDatabaseSlot.set(nullptr);
  EXPECT_THROW(order.getOrderHistoryItems(), DatabaseNotOpen);
  EXPECT_THROW(order.getOrderHistoryItemsForPayment(), DatabaseNotOpen);
  EXPECT_THROW(order.getOrderHistoryDiscounts(), DatabaseNotOpen);
  EXPECT_THROW(order.getOrderHistoryKitchenMemos(), DatabaseNotOpen);
  EXPECT_THROW(order.getTable(), DatabaseNotOpen);
  EXPECT_THROW(order.getSalesAccountHistories(), DatabaseNotOpen);
  OrderHistoryItem line;
  line.itemId = "I1";
  // The answer is not known yet, so the lookup reaches the empty slot.
  EXPECT_THROW(line.isCatItem(), DatabaseNotOpen);
  Table table;
  table.tableId = "T1";
  EXPECT_THROW(table.getTableProcess(), DatabaseNotOpen);
}

}  // namespace
}  // namespace pelmo::entity
