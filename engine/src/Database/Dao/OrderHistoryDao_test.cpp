/*
 * Tests the order-side access objects on a fresh test database: order headers, their lines,
 * cancelled lines, order numbers, discounts, kitchen memos and deletion markers. Small builders
 * make rows whose id comes from createId, using the day, the order serial and, for lines, the line
 * serial. The fixture hands out each access object from one PosDatabase. The tests check query
 * filters and row order, how flags and times are stored, and that an insert replaces a row holding
 * the same unique key under another id. They also check that writes inside one sqlite::Transaction
 * vanish together when the scope ends without commit.
 */
#include "Database/Dao/OrderHistoryDao.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>

#include "Database/Dao/CommonIdDao.h"
#include "Database/Dao/OrderHistoryCancelItemDao.h"
#include "Database/Dao/OrderHistoryDeletionDao.h"
#include "Database/Dao/OrderHistoryDiscountDao.h"
#include "Database/Dao/OrderHistoryItemDao.h"
#include "Database/Dao/OrderHistoryKitchenMemoDao.h"
#include "Database/Sqlite/Transaction.h"
#include "Database/testing/PosDatabaseTest.h"

namespace pelmo::dao {
namespace {

using namespace entity;
using Ids = std::vector<std::string>;

// createId reads the day and the serial, so both are set before it is called. The ids read
// "day_serial", such as "20240101_999".
OrderHistory order(std::string day, std::int64_t serial, std::optional<std::string> table) {
  OrderHistory o;
  o.commonDate = std::move(day);
  o.commonSerialNumber = serial;
  o.createId();
  o.tableId = std::move(table);
  return o;
}

// A line copies its order's day and serial. Its id adds the line serial padded to five digits, so
// serial 3 of order d/1 gives "d_1_00003".
OrderHistoryItem line(const OrderHistory& o, std::int64_t serial, std::optional<double> quantity) {
  OrderHistoryItem l;
  l.commonDate = o.commonDate;
  l.commonSerialNumber = o.commonSerialNumber;
  l.itemSerialNumber = serial;
  l.createId();
  l.quantity = quantity;
  return l;
}

// Queries without ORDER BY have no fixed row order, so their ids are compared after sorting.
Ids sorted(Ids ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

class OrderHistoryDaoTest : public testing::PosDatabaseTest {
 protected:
  OrderHistoryDao& orders() { return db_->orderHistoryDao(); }
  OrderHistoryItemDao& lines() { return db_->orderHistoryItemDao(); }
  OrderHistoryCancelItemDao& cancelled() { return db_->orderHistoryCancelItemDao(); }
  CommonIdDao& numbers() { return db_->commonIdDao(); }
  OrderHistoryDiscountDao& discounts() { return db_->orderHistoryDiscountDao(); }
  OrderHistoryKitchenMemoDao& memos() { return db_->orderHistoryKitchenMemoDao(); }
  OrderHistoryDeletionDao& markers() { return db_->orderHistoryDeletionDao(); }
};

// Ids sort as text, so "20240101_1000" comes before "20240101_999" because '1' < '9'. The
// day-and-table query has no order and is compared sorted. A key with no row gives "none" from
// idOf.
TEST_F(OrderHistoryDaoTest, OrdersOfATableSortByIdAsText) {
  orders().insertOne(order("20240101", 999, "T1"));
  orders().insertOne(order("20240101", 1000, "T1"));
  orders().insertOne(order("20240102", 1, "T1"));
  orders().insertOne(order("20240101", 5, "T2"));
  EXPECT_EQ(ids(orders().findAllByTableId("T1")),
            (Ids{"20240101_1000", "20240101_999", "20240102_1"}));
  EXPECT_EQ(sorted(ids(orders().findAllByDateTableId("20240101", "T1"))),
            (Ids{"20240101_1000", "20240101_999"}));
  EXPECT_EQ(idOf(orders().findByKey("20240101", 5)), "20240101_5");
  EXPECT_EQ(idOf(orders().findByKey("20240101", 6)), "none");
  EXPECT_EQ(idOf(orders().findById("20240101_999")), "20240101_999");
}

// Only d_1 qualifies: d_2 is already synced, d_3 is on table 9999, and d_4 has a NULL table, which
// `<>` never matches.
TEST_F(OrderHistoryDaoTest, OrdersToSyncLeaveOutTheCardTerminalTableAndUnknownTables) {
  auto sent = order("d", 2, "9000");
  sent.synchronizedYn = true;
  orders().insertOne(order("d", 1, "9000"));
  orders().insertOne(sent);
  orders().insertOne(order("d", 3, "9999"));
  orders().insertOne(order("d", 4, std::nullopt));
  EXPECT_EQ(ids(orders().findAllNotSynced()), Ids{"d_1"});
}

// A stored 5 in CNF_YN reads as set, and updateOne writes it back as 1. An unset TAX_FREE_YN stays
// NULL through the read and the update.
TEST_F(OrderHistoryDaoTest, OrderFlagsAndTheUniqueDayAndSerial) {
  auto o = order("d", 1, "T1");
  o.conflictYn = false;
  orders().insertOne(o);
  exec("UPDATE OD1_ODR_HIS SET CNF_YN = 5");
  auto read = *orders().findById("d_1");
  EXPECT_FALSE(read.taxFreeYn.has_value());
  EXPECT_EQ(read.conflictYn, true);
  orders().updateOne(read);
  auto raw = db_->database().prepare("SELECT CNF_YN, TAX_FREE_YN FROM OD1_ODR_HIS");
  raw->step();
  EXPECT_EQ(raw->columnInt64(0), 1);
  EXPECT_EQ(raw->columnType(1), SQLITE_NULL);

  // Another id with the same day and serial replaces the stored order.
  auto other = order("d", 1, "T2");
  other.id = "other";
  orders().insertOne(other);
  EXPECT_EQ(rowCount("OD1_ODR_HIS"), 1);
  EXPECT_EQ(idOf(orders().findByKey("d", 1)), "other");
  // An update onto another order's day and serial aborts; an unknown id changes nothing.
  orders().insertOne(order("d", 2, "T2"));
  auto clash = *orders().findById("d_2");
  clash.commonSerialNumber = 1;
  // The update keeps d_2's id but moves it onto day d, serial 1, which "other" holds, so the
  // unique index aborts it. Updating d_7, an id no row holds, raises nothing and adds no row.
  EXPECT_THROW(orders().updateOne(clash), sqlite::SqliteError);
  orders().updateOne(order("d", 7, "T9"));
  EXPECT_EQ(rowCount("OD1_ODR_HIS"), 2);
}

TEST_F(OrderHistoryDaoTest, LinesForPaymentAndPaidMenus) {
  auto o = order("d", 1, "T1");
  auto paid = line(o, 3, 1);
  paid.menuPaymentYn = 1;
  paid.menuPaymentSerialNumber = 7;
  auto unpaid = line(o, 4, 1);
  unpaid.menuPaymentYn = 2;
  lines().insertOne(line(o, 1, 2));
  lines().insertOne(line(o, 2, -1));
  lines().insertOne(paid);
  lines().insertOne(unpaid);
  lines().insertOne(line(o, 5, std::nullopt));
  lines().insertOne(line(o, 6, 0));
  lines().insertOne(line(order("d", 2, "T1"), 1, 1));
  EXPECT_EQ(lines().findAllByOrder("d", 1).size(), 6u);
  EXPECT_EQ(sorted(ids(lines().findAllForPayment("d", 1))),
            (Ids{"d_1_00001", "d_1_00003", "d_1_00004", "d_1_00006"}));
  EXPECT_EQ(ids(lines().findAllPaid("d", 1, 7)), Ids{"d_1_00003"});
  // A stored 2 reads back as 2, so menuPaymentYn holds the number itself, not a yes/no flag.
  EXPECT_EQ(lines().findById("d_1_00004")->menuPaymentYn, 2);
  // The lines' unique day, order and line serial: another id replaces the stored line.
  auto twin = line(o, 1, 5);
  twin.id = "twin";
  lines().insertOne(twin);
  EXPECT_EQ(idOf(lines().findById("d_1_00001")), "none");
  // twin took the place of d_1_00001, so order 1 still has six lines. Deleting them leaves only
  // the line of order d, serial 2.
  lines().deleteAll(lines().findAllByOrder("d", 1));
  EXPECT_EQ(rowCount("OD1_ODR_HIS_ITM"), 1);
}

TEST_F(OrderHistoryDaoTest, CancelledLinesStoreTheirTimesAsMilliseconds) {
  // The clock is nine hours ahead of UTC, at the epoch. The unset cancel time is written as 0, and
  // an order time one second past the epoch is written as 1000.
  TestClock clock(LocalDateTime{}, std::chrono::hours(9));
  ScopedClock scoped(clock);
  OrderHistoryCancelItem c;
  c.commonDate = "d";
  c.commonSerialNumber = 1;
  c.itemSerialNumber = 2;
  c.createId();
  c.orderDate = clock.toLocal(UtcTime(std::chrono::seconds(1)));
  cancelled().insertOne(c);
  {
    auto raw = db_->database().prepare("SELECT CNCL_DT, ODR_DT FROM OD1_ODR_HIS_CNCL_ITM");
    raw->step();
    EXPECT_EQ(raw->columnInt64(0), 0);
    EXPECT_EQ(raw->columnInt64(1), 1000);
  }
  auto read = *cancelled().findById("d_1_00002");
  // The stored 0 reads back as the epoch in local time, not as an unset time.
  EXPECT_EQ(read.cancelDate, clock.toLocal(UtcTime{}));
  EXPECT_EQ(read.orderDate, c.orderDate);
  EXPECT_EQ(ids(cancelled().findAllByOrder("d", 1)), Ids{"d_1_00002"});
  // A millisecond value the reader rejects makes even a single-row lookup throw SqliteError.
  exec("UPDATE OD1_ODR_HIS_CNCL_ITM SET ODR_DT = 8640000000000001");
  EXPECT_THROW(cancelled().findById("d_1_00002"), sqlite::SqliteError);
}

// A day's numbers come highest first, by serial as a number (1000, 999, 998), unlike the orders'
// sort by text.
TEST_F(OrderHistoryDaoTest, OrderNumbersOfADayHighestFirst) {
  EXPECT_TRUE(numbers().findAllByDate("20240101").empty());
  for (std::int64_t serial : {999, 1000, 998}) {
    CommonId number;
    number.commonDate = "20240101";
    number.commonSerialNumber = serial;
    number.createId();
    numbers().insertOne(number);
  }
  auto day = numbers().findAllByDate("20240101");
  EXPECT_EQ(ids(day), (Ids{"20240101_1000", "20240101_999", "20240101_998"}));
  // The highest number deleted, the next order takes it again.
  numbers().deleteOne(day[0]);
  EXPECT_EQ(numbers().findAllByDate("20240101")[0].commonSerialNumber, 999);
  EXPECT_EQ(idOf(numbers().findByKey("20240101", 998)), "20240101_998");
  EXPECT_EQ(idOf(numbers().findByKey("20240101", 1000)), "none");
  // Taking a number twice keeps one row per day and serial.
  numbers().insertOne(*numbers().findByKey("20240101", 998));
  EXPECT_EQ(rowCount("BA1_COM_ID"), 2);
}

TEST_F(OrderHistoryDaoTest, DiscountsAndMemosOfAnOrderAndALine) {
  EXPECT_TRUE(discounts().findAllByOrder("d", 1).empty());
  // The discount ids are set by hand. second keeps first's day, order and discount serial under a
  // new id, so inserting it removes first.
  OrderHistoryDiscount first;
  first.id = "d_1_1";
  first.commonDate = "d";
  first.commonSerialNumber = 1;
  first.discountSerialNumber = 1;
  first.discountRate = 10;
  discounts().insertOne(first);
  auto second = first;
  second.id = "d_1_2";  // the same discount serial under another id replaces the first
  discounts().insertOne(second);
  EXPECT_EQ(ids(discounts().findAllByOrder("d", 1)), Ids{"d_1_2"});
  EXPECT_EQ(discounts().findById("d_1_2")->discountRate, 10.0);

  for (auto [item, memo] : {std::pair{1, 0}, {1, 1}, {2, 0}}) {
    OrderHistoryKitchenMemo m;
    m.commonDate = "d";
    m.commonSerialNumber = 1;
    m.itemSerialNumber = item;
    m.kitchenMemoSerialNumber = memo;
    m.createId();
    memos().insertOne(m);
  }
  EXPECT_EQ(memos().findAllByOrder("d", 1).size(), 3u);
  EXPECT_EQ(sorted(ids(memos().findAllByOrderItem("d", 1, 1))),
            (Ids{"d_1_00001_00000", "d_1_00001_00001"}));
  memos().deleteAll(memos().findAllByOrderItem("d", 1, 1));
  EXPECT_EQ(ids(memos().findAllByOrder("d", 1)), Ids{"d_1_00002_00000"});
}

// The markers take their id in the constructor, and only d_1 is unsent. A stored 2 in FINALIZED_YN
// reads as true. stateCode reads "00" although the test never sets it.
TEST_F(OrderHistoryDaoTest, DeletionMarkersNeedAnIdAndListOnlyUnsent) {
  OrderHistoryDeletion paid("d_1");
  paid.finalizedYn = true;
  OrderHistoryDeletion sent("d_2");
  sent.synchronizedYn = true;
  markers().insertOne(paid);
  markers().insertOne(sent);
  EXPECT_EQ(ids(markers().findAllNotSynced()), Ids{"d_1"});
  exec("UPDATE OD1_ODR_HIS_DEL SET FINALIZED_YN = 2 WHERE ID = 'd_2'");
  EXPECT_TRUE(markers().findById("d_2")->finalizedYn);
  EXPECT_EQ(markers().findById("d_2")->stateCode, "00");

  // Every write of a marker without an id throws invalid_argument, even inside a list, and
  // deleteOne throws logic_error. The unchanged count shows that d_3 from the failing list was not
  // stored either.
  EXPECT_THROW(markers().insertOne(OrderHistoryDeletion{}), std::invalid_argument);
  EXPECT_THROW(
      markers().insertAll(std::vector{OrderHistoryDeletion("d_3"), OrderHistoryDeletion{}}),
      std::invalid_argument);
  EXPECT_THROW(markers().updateOne(OrderHistoryDeletion{}), std::invalid_argument);
  EXPECT_THROW(markers().deleteOne(paid), std::logic_error);
  EXPECT_EQ(rowCount("OD1_ODR_HIS_DEL"), 2);
}

// The order logic writes a whole order in one transaction scope.
TEST_F(OrderHistoryDaoTest, AWholeOrderIsWrittenAtomically) {
  // Each call opens a Transaction on the shared connection and writes a header, two lines, a
  // discount and a memo. It commits only when not told to fail; throwing first leaves the scope
  // without a commit.
  auto writeOrder = [&](std::int64_t serial, bool failBeforeCommit) {
    sqlite::Transaction transaction(db_->database());
    auto o = order("d", serial, "T1");
    orders().insertOne(o);
    lines().insertOne(line(o, 1, 1));
    lines().insertOne(line(o, 2, 1));
    OrderHistoryDiscount discount;
    discount.id = o.id;
    discount.commonDate = o.commonDate;
    discount.commonSerialNumber = serial;
    discount.discountSerialNumber = 1;
    discounts().insertOne(discount);
    OrderHistoryKitchenMemo memo;
    memo.commonDate = o.commonDate;
    memo.commonSerialNumber = serial;
    memo.itemSerialNumber = 1;
    memo.kitchenMemoSerialNumber = 0;
    memo.createId();
    memos().insertAll(std::vector{memo});
    if (failBeforeCommit) throw std::runtime_error("printer gone");
    transaction.commit();
  };

  writeOrder(1, false);
  EXPECT_TRUE(orders().findById("d_1"));
  EXPECT_EQ(lines().findAllByOrder("d", 1).size(), 2u);
  EXPECT_EQ(discounts().findAllByOrder("d", 1).size(), 1u);
  EXPECT_EQ(memos().findAllByOrder("d", 1).size(), 1u);

  // After the throw, no row of order 2 remains and the connection is out of its transaction. Only
  // order 1's two lines are stored.
  EXPECT_THROW(writeOrder(2, true), std::runtime_error);
  EXPECT_FALSE(orders().findById("d_2"));
  EXPECT_TRUE(lines().findAllByOrder("d", 2).empty());
  EXPECT_TRUE(discounts().findAllByOrder("d", 2).empty());
  EXPECT_TRUE(memos().findAllByOrder("d", 2).empty());
  EXPECT_FALSE(db_->database().inTransaction());
  EXPECT_EQ(rowCount("OD1_ODR_HIS_ITM"), 2);
}

}  // namespace
}  // namespace pelmo::dao
