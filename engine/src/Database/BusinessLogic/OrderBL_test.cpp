/*
 * Exercises the order business logic against the database of the OrderWorld fixture: each test
 * builds a check with the helpers below, saves it through the shared OrderBL instance, then reads
 * rows back through the DAOs or the logic's own queries. The fixture clock fixes the business day,
 * so advancing it moves orders to a new day key. The tests cover numbering, line renumbering with
 * option links, memos and cancel rows, the discount and table-state rules, rollback of a failed
 * save, loading, deletion and its server record, upload marks, payment-initiator upkeep and
 * menu-payment resets.
 */
#include "Database/BusinessLogic/OrderBL.h"

#include <gtest/gtest.h>

#include "Database/Dao/CommonIdDao.h"
#include "Database/Dao/OrderHistoryCancelItemDao.h"
#include "Database/Dao/OrderHistoryDao.h"
#include "Database/Dao/OrderHistoryDeletionDao.h"
#include "Database/Dao/OrderHistoryDiscountDao.h"
#include "Database/Dao/OrderHistoryItemDao.h"
#include "Database/Dao/OrderHistoryKitchenMemoDao.h"
#include "Database/Sqlite/Connection.h"
#include "Database/Sqlite/SqliteError.h"
#include "order/testing/OrderWorld.h"

namespace pelmo {
namespace {

using testing::OrderSyncPeer;
using Line = entity::OrderHistoryItem;

class OrderBLTest : public testing::OrderWorld {
 protected:
  // OrderBL is reached only through instance(), so every test uses this one object against the
  // fixture's database.
  OrderBL& bl = OrderBL::instance();

  // The check is not stored yet; its order number is drawn only when saveOrder writes it.
  OrderCheck newOrder(const std::string& tableId = "9000") {
    return bl.createNewOrderCheck(tableId, "BS102", BaseBL_OPR_TP_CD::OPERATION_TYPE_SELL);
  }
  // Price is fixed at 1000 and the supply amount follows the quantity, so a quantity of -1 gives
  // -1000; upper names the parent line's serial, and 0 is what top-level lines carry after saving.
  static OrderCheck::LinePtr line(const std::string& itemId, std::int64_t serial,
                                  double quantity = 1, std::int64_t upper = 0) {
    auto made = std::make_shared<Line>();
    made->itemId = itemId;
    made->itemSerialNumber = serial;
    made->upperItemSerialNumber = upper;
    made->quantity = quantity;
    made->price = 1000;
    made->supplyAmount = 1000 * quantity;
    made->orderOptionCode = "000";
    return made;
  }
  // Sorted by item serial so tests can index lines by position once saving has renumbered them.
  std::vector<Line> storedLines(const OrderCheck& check) {
    auto lines = db_->orderHistoryItemDao().findAllByOrder(*check.orderHistory->commonDate,
                                                           *check.orderHistory->commonSerialNumber);
    std::sort(lines.begin(), lines.end(),
              [](const Line& a, const Line& b) { return *a.itemSerialNumber < *b.itemSerialNumber; });
    return lines;
  }
  // Computed from the terminal id and the fixture clock rather than written as a constant, so the
  // tests follow the same rule the logic uses for a day's first order.
  static std::int64_t firstNumber() {
    return BaseBL::commonSerialNumber(kTerminalId, Clock::current().now());
  }
};

// Three saves on one day draw consecutive numbers, each leaving a common-id row, and the order id
// is the day key, an underscore and the number.
TEST_F(OrderBLTest, OrderNumbersStartAtTheCommonSerialAndCountUpPerDay) {
  std::vector<std::int64_t> numbers;
  for (int i = 0; i < 3; ++i) {
    OrderCheck check = newOrder();
    check.currentOrderItemList.push_back(line("TI", 1));
    bl.saveOrder(check);
    numbers.push_back(*check.orderHistory->commonSerialNumber);
    EXPECT_EQ(*check.orderHistory->id, std::string(kDay) + "_" + std::to_string(numbers.back()));
    EXPECT_EQ(check.orderHistory->operationTypeCode, "0");
    EXPECT_EQ(check.orderHistory->businessSectionCode, "BS102");
  }
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{firstNumber(), firstNumber() + 1,
                                                firstNumber() + 2}));
  EXPECT_EQ(numbers.front() % 1000, 101);
  EXPECT_EQ(db_->commonIdDao().findAllByDate(kDay).size(), 3u);

  // The next business day starts again at the common serial number.
  clock_.advance(std::chrono::hours(24));
  // A day later the numbering starts over at the same first number, under the new day key.
  OrderCheck tomorrow = newOrder();
  bl.saveOrder(tomorrow);
  EXPECT_EQ(*tomorrow.orderHistory->commonDate, "20260306");
  EXPECT_EQ(*tomorrow.orderHistory->commonSerialNumber, firstNumber());
}

// Serials 3, 7, 9, 11 and 12 become 1 to 5 in list order, and every reference follows: option 7
// under 3 becomes 2 under 1, 11 under 7 becomes 4 under 2, and the canceller's cancel serial 9
// becomes 3.
TEST_F(OrderBLTest, SavingRenumbersLinesWithTheirLinksMemosAndCancelRows) {
  OrderCheck check = newOrder();
  auto parent = line("TI", 3);
  auto option = line("TF", 7, 1, 3);
  auto cancelled = line("TA", 9);
  auto optionOfOption = line("TF", 11, 1, 7);
  auto canceller = line("TA", 12, -1);
  canceller->cancelSerialNumber = 9;
  // Both memos end up under the parent's new serial 1, numbered from 0 in list order.
  parent->orderHistoryKitchenMemoList = std::vector<entity::OrderHistoryKitchenMemo>(2);
  (*parent->orderHistoryKitchenMemoList)[0].kitchenMemo = "no onion";
  (*parent->orderHistoryKitchenMemoList)[1].kitchenMemo = "hot";
  check.currentOrderItemList = {parent, option, cancelled, optionOfOption, canceller};
  bl.saveOrder(check);

  std::vector<Line> lines = storedLines(check);
  ASSERT_EQ(lines.size(), 5u);
  struct Expected {
    std::int64_t serial;
    std::optional<std::int64_t> upper;
    std::optional<std::int64_t> cancels;
  };
  const std::vector<Expected> expected = {
      {1, 0, {}}, {2, 1, {}}, {3, 0, {}}, {4, 2, {}}, {5, 0, 3}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].itemSerialNumber, expected[i].serial);
    EXPECT_EQ(lines[i].upperItemSerialNumber, expected[i].upper);
    EXPECT_EQ(lines[i].cancelSerialNumber, expected[i].cancels);
    EXPECT_EQ(lines[i].storeTerminalId, kTerminalId);
  }
  // Only the negative line gets a cancelling employee; the fixture supplies EMP1.
  EXPECT_EQ(lines[4].cancelEmployeeId, "EMP1");

  auto memos = db_->orderHistoryKitchenMemoDao().findAllByOrderItem(
      kDay, *check.orderHistory->commonSerialNumber, 1);
  ASSERT_EQ(memos.size(), 2u);
  EXPECT_EQ(memos[0].kitchenMemoSerialNumber, 0);
  EXPECT_EQ(memos[1].kitchenMemoSerialNumber, 1);
  EXPECT_EQ(memos[1].kitchenMemo, "hot");

  // Only the negative-quantity line yields a cancel row; it names serial 3, the line cancelled,
  // with quantity 1 and supply 1000 instead of the canceller's negative values.
  auto cancelRows = db_->orderHistoryCancelItemDao().findAllByOrder(
      kDay, *check.orderHistory->commonSerialNumber);
  ASSERT_EQ(cancelRows.size(), 1u);
  EXPECT_EQ(cancelRows[0].itemSerialNumber, 3);
  EXPECT_EQ(cancelRows[0].quantity, 1.0);
  EXPECT_EQ(cancelRows[0].supplyAmount, 1000.0);
  EXPECT_EQ(cancelRows[0].itemId, "TA");

  // A second save keeps the first cancel row as it was.
  clock_.advance(std::chrono::minutes(5));
  // Because the clock has moved five minutes, a rewritten row would show a later cancel time; an
  // equal time proves the row was left alone.
  const auto firstCancelTime = cancelRows[0].cancelDate;
  bl.saveOrder(check);
  cancelRows = db_->orderHistoryCancelItemDao().findAllByOrder(
      kDay, *check.orderHistory->commonSerialNumber);
  ASSERT_EQ(cancelRows.size(), 1u);
  EXPECT_EQ(cancelRows[0].cancelDate, firstCancelTime);
}

// Going from three lines to one removes the two dropped rows rather than leaving them, and the
// kept line is renumbered from 3 to 1.
TEST_F(OrderBLTest, FewerLinesThanStoredReplaceTheStoredPayableLines) {
  OrderCheck check = newOrder();
  check.currentOrderItemList = {line("TI", 1), line("TA", 2), line("TF", 3)};
  bl.saveOrder(check);
  ASSERT_EQ(storedLines(check).size(), 3u);

  check.currentOrderItemList = {line("TF", 3)};
  bl.saveOrder(check);
  std::vector<Line> lines = storedLines(check);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].itemId, "TF");
  EXPECT_EQ(lines[0].itemSerialNumber, 1);
}

// Each case first stores the discount with 500, then changes the amount or overpays before the
// second save; the row survives only in the first case.
TEST_F(OrderBLTest, TheDiscountRowStaysOnlyWithAnAmountAndABalanceNotBelowZero) {
  struct Case {
    const char* name;
    std::optional<double> amount;
    bool overpaid;
    bool stored;
  };
  const std::vector<Case> cases = {{"amount", 500.0, false, true},
                                   {"no amount", std::nullopt, false, false},
                                   {"balance below zero", 500.0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderCheck check = newOrder();
    check.currentOrderItemList = {line("TI", 1)};
    auto discount = std::make_shared<entity::OrderHistoryDiscount>();
    discount->discountSectionCode = "DT100";
    discount->discountAmount = 500.0;
    check.orderHistoryDiscounts = {discount};
    check.recalcOrder();
    bl.saveOrder(check);  // first stored with its amount
    const std::string id = *check.orderHistory->id;
    ASSERT_TRUE(db_->orderHistoryDiscountDao().findById(id));

    discount->discountAmount = c.amount;
    // A payment far above the 1000 order total drives the balance below zero, which must remove
    // the discount row.
    if (c.overpaid) payment(kDay, *check.orderHistory->commonSerialNumber, 1, "", 100000);
    bl.saveOrder(check);
    auto row = db_->orderHistoryDiscountDao().findById(id);
    EXPECT_EQ(row.has_value(), c.stored);
    // The check's own discount list is emptied along with the row, so the caller's copy matches
    // the database.
    EXPECT_EQ(check.orderHistoryDiscounts.size(), c.stored ? 1u : 0u);
    if (row) {
      EXPECT_EQ(row->discountSerialNumber, 0);
    }
  }
}

// Traced: table 9000 has no table row and gets no state; T1 gains state 1; T2 stays 1; T3 in state
// 2 keeps its row untouched, including the VIP flag set up by the fixture; T4 goes from 3 to 1;
// written rows end with VIP off.
TEST_F(OrderBLTest, TableStateIsWrittenOnlyForAStoredTableNotInStateTwo) {
  struct Case {
    const char* tableId;
    bool tableRow;
    std::optional<std::int64_t> before;
    std::optional<std::int64_t> after;
    std::optional<bool> vip;
  };
  const std::vector<Case> cases = {{"9000", false, std::nullopt, std::nullopt, std::nullopt},
                                   {"T1", true, std::nullopt, 1, false},
                                   {"T2", true, 1, 1, false},
                                   {"T3", true, 2, 2, true},
                                   {"T4", true, 3, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tableId);
    if (c.tableRow) table(c.tableId);
    if (c.before) tableState(c.tableId, *c.before);
    OrderCheck check = newOrder(c.tableId);
    check.currentOrderItemList = {line("TI", 1)};
    bl.saveOrder(check);
    auto state = tableState(c.tableId);
    ASSERT_EQ(state.has_value(), c.after.has_value());
    if (state) {
      EXPECT_EQ(state->tableProcessStateCode, c.after);
      EXPECT_EQ(state->vipYn, c.vip);
    }
  }
}

// The trigger makes every kitchen-memo insert fail, so the save throws after the number, header
// and lines are already written; all three tables being empty shows those writes share the failed
// transaction, even the number that is otherwise stored at once.
TEST_F(OrderBLTest, AFailedWriteLeavesNoPartOfTheOrder) {
  db_->database().exec(
      "CREATE TRIGGER broken BEFORE INSERT ON OD1_ODR_HIS_KTCHN_MMO BEGIN "
      "SELECT RAISE(ABORT, 'disk full'); END");
  OrderCheck check = newOrder();
  auto memoLine = line("TA", 2);
  memoLine->orderHistoryKitchenMemoList = std::vector<entity::OrderHistoryKitchenMemo>(1);
  check.currentOrderItemList = {line("TI", 1), memoLine};
  EXPECT_THROW(bl.saveOrder(check), sqlite::SqliteError);
  for (const char* table : {"BA1_COM_ID", "OD1_ODR_HIS", "OD1_ODR_HIS_ITM"})
    EXPECT_EQ(count(table), 0u) << table;
}

// An unknown id yields none; a saved order whose only line is a negative canceller loads with its
// header but no current lines, and the listing filters by the day key as well as the table.
TEST_F(OrderBLTest, LoadingAnOrderTakesItsPayableLines) {
  EXPECT_FALSE(bl.getOrderByOrderHId("20260305_1"));
  OrderCheck check = newOrder();
  check.currentOrderItemList = {line("TA", 1, -1)};
  check.currentOrderItemList[0]->cancelSerialNumber = 1;
  bl.saveOrder(check);
  auto loaded = bl.getOrderByOrderHId(*check.orderHistory->id);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->currentOrderItemList.empty());
  EXPECT_EQ(loaded->orderHistory->tableId, "9000");
  EXPECT_EQ(bl.getOrderHListByCondition("9000", kDay).size(), 1u);
  EXPECT_TRUE(bl.getOrderHListByCondition("9000", "20260304").empty());
}

TEST_F(OrderBLTest, DeletingAnOrderRemovesItsRowsAndTheTableStateWithTheLastOrder) {
  table("T1");
  auto save = [&](const std::string& tableId) {
    OrderCheck check = newOrder(tableId);
    auto first = line("TI", 1);
    first->orderHistoryKitchenMemoList = std::vector<entity::OrderHistoryKitchenMemo>(1);
    auto canceller = line("TI", 2, -1);
    canceller->cancelSerialNumber = 1;
    check.currentOrderItemList = {first, canceller};
    auto discount = std::make_shared<entity::OrderHistoryDiscount>();
    discount->discountAmount = 100.0;
    check.orderHistoryDiscounts = {discount};
    bl.saveOrder(check);
    return *check.orderHistory->id;
  };
  const std::string first = save("T1");
  const std::string second = save("T1");
  const std::string selfService = save("9000");

  // With order sync off, deletion records nothing for the server, so the result is false.
  EXPECT_FALSE(bl.deleteOrder(first));
  // Two orders stand on T1, so deleting the first must keep the table state; only the last one
  // removes it.
  EXPECT_TRUE(tableState("T1")) << "another order still stands on the table";
  bl.deleteOrder(second);
  EXPECT_FALSE(tableState("T1"));
  bl.deleteOrder(selfService);
  bl.deleteOrder("20260305_404");  // unknown: nothing happens

  for (const char* table : {"OD1_ODR_HIS", "OD1_ODR_HIS_ITM", "OD1_ODR_HIS_DC",
                            "OD1_ODR_HIS_KTCHN_MMO", "OD1_ODR_HIS_CNCL_ITM", "OD1_ODR_HIS_DEL"})
    EXPECT_EQ(count(table), 0u) << table;
  // Every saved order drew a number, and deletion leaves those common-id rows in place.
  EXPECT_EQ(count("BA1_COM_ID"), 3u) << "deleted orders keep their numbers";
}

// Table 9999 orders take the replaced card-terminal path: the order always goes, but its common-id
// row is released only when no payment exists.
TEST_F(OrderBLTest, ReplacingAnOrderReleasesTheNumberOfAnUnpaidOrderOnly) {
  for (bool paid : {false, true}) {
    SCOPED_TRACE(paid);
    OrderCheck check = newOrder("9999");
    check.currentOrderItemList = {line("TI", 1)};
    bl.saveOrder(check);
    const std::int64_t serial = *check.orderHistory->commonSerialNumber;
    if (paid) payment(kDay, serial, 1);
    bl.deleteOrderCheck(check);
    EXPECT_FALSE(bl.getOrderHistory(*check.orderHistory->id));
    EXPECT_EQ(db_->commonIdDao().findByKey(kDay, serial).has_value(), paid);
  }
}

// With order sync on, deletion leaves a marker that is neither finalized nor uploaded, with state
// 00, and returns true so the caller knows to push.
TEST_F(OrderBLTest, DeletionsAreRecordedForTheServerOnlyWithOrderSync) {
  OrderSyncPeer peer;
  orderSync(true);
  OrderCheck check = newOrder();
  bl.saveOrder(check);
  EXPECT_TRUE(bl.deleteOrder(*check.orderHistory->id));
  auto marker = db_->orderHistoryDeletionDao().findById(*check.orderHistory->id);
  ASSERT_TRUE(marker);
  EXPECT_FALSE(marker->finalizedYn);
  EXPECT_FALSE(marker->synchronizedYn);
  EXPECT_EQ(marker->stateCode, "00");

  // By the sync itself: no record.
  OrderCheck other = newOrder();
  bl.saveOrder(other);
  // A deletion coming from the sync itself must not be echoed back, so no marker is written.
  EXPECT_FALSE(bl.deleteOrder(*other.orderHistory->id, true));
  EXPECT_FALSE(db_->orderHistoryDeletionDao().findById(*other.orderHistory->id));

  // Recording twice keeps one record with the last flag, not yet uploaded.
  bl.syncOrderHistoryDeletion(*check.orderHistory->id);
  EXPECT_TRUE(bl.getOrderHistoryDeletionsToUpload().empty());
  bl.insertOrUpdateOrderHistoryDeletion(*check.orderHistory->id, true);
  auto uploads = bl.getOrderHistoryDeletionsToUpload();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_TRUE(uploads[0].finalizedYn);

  // A failed push is logged, never thrown; the record waits for the next push.
  peer.unreachable = true;
  // The unreachable peer still counts one attempt, and the record stays queued for the next push.
  runAwaitable([&] { return bl.pushDeletions(); });
  EXPECT_EQ(peer.deletionPushes, 1);
  EXPECT_EQ(bl.getOrderHistoryDeletionsToUpload().size(), 1u);
}

// Only the regular order is queued; the 9999 order on the card-terminal path is excluded.
TEST_F(OrderBLTest, UploadMarksApplyOnlyWhileTheUploadedRevisionIsCurrent) {
  OrderCheck check = newOrder();
  auto first = line("TI", 1);
  first->orderHistoryKitchenMemoList = std::vector<entity::OrderHistoryKitchenMemo>(1);
  check.currentOrderItemList = {first};
  auto discount = std::make_shared<entity::OrderHistoryDiscount>();
  discount->discountAmount = 100.0;
  check.orderHistoryDiscounts = {discount};
  bl.saveOrder(check);
  OrderCheck cat = newOrder("9999");
  bl.saveOrder(cat);

  auto uploads = bl.getOrderHistoriesToUpload();
  ASSERT_EQ(uploads.size(), 1u) << "card-terminal orders are never uploaded";
  const std::int64_t serial = *uploads[0].commonSerialNumber;
  const std::string uploaded = *uploads[0].lastRevisionDatetime;

  // A mark with a revision other than the one uploaded is refused and the order stays queued, as
  // is a mark for an unknown order number; with the matching revision the server's revision
  // replaces it and the order leaves the queue.
  EXPECT_FALSE(bl.syncOrderHistory(kDay, serial, "20260305000000000", "S1"));
  EXPECT_EQ(bl.getOrderHistoriesToUpload().size(), 1u);
  EXPECT_FALSE(bl.syncOrderHistory(kDay, 4040, uploaded, "S1"));
  EXPECT_TRUE(bl.syncOrderHistory(kDay, serial, uploaded, "20260305102100000"));
  EXPECT_TRUE(bl.getOrderHistoriesToUpload().empty());
  EXPECT_EQ(bl.getOrderHistory(*check.orderHistory->id)->lastRevisionDatetime,
            "20260305102100000");

  // Line, memo and discount marks store the revision they are given; a mark for a line that does
  // not exist changes nothing.
  bl.syncOrderHistoryItem(kDay, serial, 1, "R-ITEM");
  bl.syncOrderHistoryKitchenMemo(kDay, serial, 1, 0, "R-MEMO");
  bl.syncOrderHistoryDiscount(kDay, serial, "R-DC");
  bl.syncOrderHistoryItem(kDay, serial, 9, "R-NONE");  // absent: nothing
  EXPECT_EQ(storedLines(check)[0].lastRevisionDatetime, "R-ITEM");
  EXPECT_EQ(db_->orderHistoryKitchenMemoDao().findAllByOrderItem(kDay, serial, 1)[0]
                .lastRevisionDatetime,
            "R-MEMO");
  EXPECT_EQ(db_->orderHistoryDiscountDao().findById(*check.orderHistory->id)->lastRevisionDatetime,
            "R-DC");
}

// Traced: with no payment the initiator stays unset; an open payment sets this terminal only when
// none was set; a cancelled payment clears it only when this terminal held it; another terminal's
// mark is never changed.
TEST_F(OrderBLTest, ThePaymentInitiatorFollowsThisTerminalsOpenPayments) {
  struct Case {
    const char* name;
    std::optional<std::string> cancelOfPayment;  // none: no payment at all
    std::optional<std::string> before;
    std::optional<std::string> after;
  };
  const std::vector<Case> cases = {
      {"no payment, none", std::nullopt, std::nullopt, std::nullopt},
      {"payment, none", "", std::nullopt, kTerminalId},
      {"payment, another terminal", "", "TRM9", "TRM9"},
      {"cancelled payment, this terminal", "2", kTerminalId, std::nullopt},
      {"cancelled payment, another terminal", "2", "TRM9", "TRM9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderCheck check = newOrder();
    check.orderHistory->paymentInitiatorId = c.before;
    bl.saveOrder(check);
    const std::int64_t serial = *check.orderHistory->commonSerialNumber;
    if (c.cancelOfPayment) payment(kDay, serial, 1, *c.cancelOfPayment);
    runAwaitable([&] { return bl.updatePaymentInitiator(kDay, serial); });
    EXPECT_EQ(bl.getOrderHistory(*check.orderHistory->id)->paymentInitiatorId, c.after);
  }
  // An order number with no order must pass without an error and without writing.
  runAwaitable([&] { return bl.updatePaymentInitiator(kDay, 4040); });  // no order: nothing
}

// Resetting payment 2 clears the flag and serial of the line paid by it, to 0 and 0, while the
// line paid by payment 3 keeps both.
TEST_F(OrderBLTest, ResettingMenuPaymentsTouchesOnlyThatPaymentsLines) {
  OrderCheck check = newOrder();
  auto paid = line("TI", 1);
  paid->menuPaymentYn = 1;
  paid->menuPaymentSerialNumber = 2;
  auto other = line("TA", 2);
  other->menuPaymentYn = 1;
  other->menuPaymentSerialNumber = 3;
  check.currentOrderItemList = {paid, other};
  bl.saveOrder(check);
  bl.initOrderItemPaidSno(kDay, *check.orderHistory->commonSerialNumber, 2);
  std::vector<Line> lines = storedLines(check);
  EXPECT_EQ(lines[0].menuPaymentYn, 0);
  EXPECT_EQ(lines[0].menuPaymentSerialNumber, 0);
  EXPECT_EQ(lines[1].menuPaymentYn, 1);
  EXPECT_EQ(lines[1].menuPaymentSerialNumber, 3);
}

}  // namespace
}  // namespace pelmo
