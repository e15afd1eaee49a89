/*
 * Tests the sales header, line and discount records: how ids are built and how they fail, the
 * rounding getters, and the loads and update that go through posDatabaseSlot. The first tests need
 * no database. SalesHistoryLoadsTest puts a freshly built POS database in the slot for each test
 * and empties it afterwards, so each loader can also be checked against an empty slot.
 */
#include "Database/Entity/SalesHistory.h"

#include <gtest/gtest.h>

#include "Database/Dao/ItemDao.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/Dao/SalesHistoryDiscountDao.h"
#include "Database/Dao/SalesHistoryItemDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Entity/SalesHistoryDiscount.h"
#include "Database/Entity/SalesHistoryItem.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/testing/RecordFill.h"
#include "Database/testing/TempDatabaseFolder.h"

namespace pelmo::entity {
namespace {

// forEachField visits every column field, and counting those holding a value shows that a fresh
// header sets cancelTypeCode and nothing else.
TEST(SalesRecordsTest, ANewHeaderHasAnEmptyCancelTypeAndNothingElse) {
  SalesHistory sale;
  EXPECT_EQ(sale.cancelTypeCode, "");
  std::size_t set = 0;
  SalesHistory::forEachField(sale, [&](const auto& field) { set += field.has_value(); });
  EXPECT_EQ(set, 1u);
}

TEST(SalesRecordsTest, IdsPadSerialNumbersWithoutCuttingThem) {
  struct Case {
    std::int64_t sale;
    std::int64_t second;
    std::string header, line, discount;
  };
  // The second number serves as both line and discount number: 123456 keeps all six digits in both
  // ids, while 2 pads to 00002 and 0002.
  const std::vector<Case> cases = {
      {370509101, 1, "D_370509101", "D_370509101_00001", "D_370509101_0001"},
      {101, 2, "D_0101", "D_0101_00002", "D_0101_0002"},
      {7, 123456, "D_0007", "D_0007_123456", "D_0007_123456"},
  };
  for (const Case& c : cases) {
    SalesHistory sale;
    sale.commonDate = "D";
    sale.saleSerialNumber = c.sale;
    sale.createId();
    EXPECT_EQ(sale.id, c.header);
    SalesHistoryItem line;
    line.commonDate = "D";
    line.saleSerialNumber = c.sale;
    line.itemSerialNumber = c.second;
    line.createId();
    EXPECT_EQ(line.id, c.line);
    SalesHistoryDiscount discount;
    discount.commonDate = "D";
    discount.saleSerialNumber = c.sale;
    discount.discountSerialNumber = c.second;
    discount.createId();
    EXPECT_EQ(discount.id, c.discount);
  }
}

// Each record lacks a different part: the header lacks its day, the line its item number, the
// discount its day. The discount's id was never set, so it stays empty.
TEST(SalesRecordsTest, AMissingIdPartIsAnErrorAndLeavesTheId) {
  SalesHistory sale;
  sale.id = "kept";
  sale.saleSerialNumber = 1;
  EXPECT_THROW(sale.createId(), std::invalid_argument);
  EXPECT_EQ(sale.id, "kept");
  SalesHistoryItem line;
  line.id = "kept";
  line.commonDate = "D";
  line.saleSerialNumber = 1;
  EXPECT_THROW(line.createId(), std::invalid_argument);
  EXPECT_EQ(line.id, "kept");
  SalesHistoryDiscount discount;
  discount.saleSerialNumber = 1;
  discount.discountSerialNumber = 1;
  EXPECT_THROW(discount.createId(), std::invalid_argument);
  EXPECT_FALSE(discount.id);
}

// The tests expect rounding to whole units: 1.5 reads as 2 and 1234.4 as 1234, while an unset
// price or tip reads as 0.
TEST(SalesRecordsTest, MoneyGettersRoundTheQuantityToo) {
  SalesHistoryItem line;
  line.quantity = 1.5;
  EXPECT_EQ(line.getQuantity(), 2.0);
  EXPECT_EQ(line.getPrice(), 0.0);
  SalesHistory sale;
  sale.totalAmount = 1234.4;
  EXPECT_EQ(sale.getTotalAmount(), 1234.0);
  EXPECT_EQ(sale.getTipTotalAmount(), 0.0);
}

// folder_ is built before the constructor body runs and destroyed after the destructor body, so
// the slot is filled and emptied while the folder exists.
class SalesHistoryLoadsTest : public ::testing::Test {
 protected:
  SalesHistoryLoadsTest() {
    posDatabaseSlot.set(PosDatabaseFactory::databaseBuilder("pandro-L.db").build());
  }
  ~SalesHistoryLoadsTest() override { posDatabaseSlot.set(nullptr); }
  pelmo::testing::TempDatabaseFolder folder_;
};

TEST_F(SalesHistoryLoadsTest, LoadsTheSalesRowsAndUpdatesThroughTheSlot) {
  SalesHistory sale;
  sale.commonDate = "D";
  sale.saleSerialNumber = 1;
  sale.createId();
  EXPECT_TRUE(sale.getSaleItems().empty());
  EXPECT_TRUE(sale.getSaleDiscounts().empty());
  EXPECT_TRUE(sale.getSaleACs().empty());

  auto& db = posDatabaseSlot.get();
  db.salesHistoryDao().insertOne(sale);
  // The line and payment get ids unrelated to the sale's, yet both are found, so the loaders match
  // on day and sale number.
  SalesHistoryItem line;
  line.id = "L";
  line.commonDate = "D";
  line.saleSerialNumber = 1;
  line.itemSerialNumber = 1;
  db.salesHistoryItemDao().insertOne(line);
  SalesAccountHistory payment;
  payment.id = "P";
  payment.commonDate = "D";
  payment.saleSerialNumber = 1;
  payment.salesAccountSerialNumber = 1;
  db.salesAccountHistoryDao().insertOne(payment);
  EXPECT_EQ(sale.getSaleItems().size(), 1u);
  EXPECT_EQ(sale.getSaleACs().size(), 1u);

  sale.memo = "changed";
  sale.update();
  EXPECT_EQ(db.salesHistoryDao().findById(*sale.id)->memo, "changed");

  // A header with no key parts throws invalid_argument while the database is open. Once the slot
  // is emptied, loads and update throw DatabaseNotOpen.
  SalesHistory keyless;
  EXPECT_THROW(keyless.getSaleItems(), std::invalid_argument);
  posDatabaseSlot.set(nullptr);
  EXPECT_THROW(sale.getSaleDiscounts(), DatabaseNotOpen);
  EXPECT_THROW(sale.update(), DatabaseNotOpen);
}

TEST_F(SalesHistoryLoadsTest, ASaleLineLoadsItsItemWhileItIsThere) {
  SalesHistoryItem line;
  EXPECT_THROW(line.getItem(), std::invalid_argument);
  line.itemId = "I1";
  // getItem gives none before the item row exists and again after it is deleted, so each call
  // looks the item up afresh.
  EXPECT_FALSE(line.getItem());
  Item item;
  item.itemId = "I1";
  item.itemName = "Tea";
  auto& items = posDatabaseSlot.get().itemDao();
  items.insertOne(item);
  ASSERT_TRUE(line.getItem());
  EXPECT_EQ(line.getItem()->itemName, "Tea");
  items.deleteOne(item);
  EXPECT_FALSE(line.getItem());
  posDatabaseSlot.set(nullptr);
  EXPECT_THROW(line.getItem(), DatabaseNotOpen);
}

}  // namespace
}  // namespace pelmo::entity
