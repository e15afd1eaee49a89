/*
 * Drives `OrderFinalizerBL::finalize` against the `SalesWorld` fixture's database. Each test
 * builds a paid order and finalises it, then checks the stored sale, payment, detail, cash-drawer,
 * order and table rows. Together they cover kiosk mode, which keeps the order, and other mode,
 * which removes it and releases the table. They also cover a second sale of the same order, pager
 * and memo texts, the order-sync deletion push with a reachable and an unreachable peer, and the
 * rollback of a failing write.
 */
#include "Database/BusinessLogic/OrderFinalizerBL.h"

#include <gtest/gtest.h>

#include "Database/BusinessLogic/CashierBL.h"
#include "Database/BusinessLogic/testing/SalesWorld.h"
#include "Database/Dao/OrderHistoryDao.h"
#include "Database/Dao/OrderHistoryDeletionDao.h"
#include "Database/Dao/OrderHistoryItemDao.h"

namespace pelmo {
namespace {

using testing::OrderSyncPeer;

class OrderFinalizerTest : public testing::SalesWorld {
 protected:
  OrderFinalizerBL& finalizer = OrderFinalizerBL::instance();

  // Runs the coroutine to completion through `runAwaitable` and hands back what `finalize`
  // returned; an exception thrown inside reaches the caller of this helper.
  std::optional<Json> finalize(const OrderCheck& check, bool autoClear = true,
                               std::optional<std::string> identity = std::nullopt) {
    std::optional<Json> result;
    runAwaitable([&]() -> asio::awaitable<void> {
      result = co_await finalizer.finalize(*check.orderHistory->commonDate,
                                           *check.orderHistory->commonSerialNumber, autoClear,
                                           identity);
    });
    return result;
  }
  // A paid order: two lines on `tableId`, one card payment of the whole total.
  OrderCheck paidOrder(const std::string& tableId, std::optional<std::int64_t> pager = 7,
                       std::string memo = "no onion") {
    OrderCheck check = order({"TI", "TF"}, tableId);
    if (pager) check.setPagerNumber(*pager);
    check.setMemo(std::move(memo));
    OrderBL::instance().saveOrder(check);
    ResVan van = card(10000 + 5000, 1000);
    // The card payment covers the whole 15000, 5000 of it tax exempt.
    van.taxExempt = 5000;
    van.amount = 10000 + 5000;
    EXPECT_TRUE(sales.insertNewSaleACAll(van, check));
    return check;
  }
};

TEST_F(OrderFinalizerTest, KioskFinalisationWritesTheSaleAndKeepsTheOrder) {
  table("T1");
  OrderCheck check = paidOrder("T1");
  const std::string day = *check.orderHistory->commonDate;
  const std::int64_t number = *check.orderHistory->commonSerialNumber;
  // The cash-drawer row is linked to this original payment, so the test can see it move to the
  // sale's copy.
  entity::SalesAccountHistory paid = paymentsOf(day, number).front();
  paid.approvalTypeCode = "1";
  CashierBL::instance().addCashDrawLog(paid);
  const auto tableBefore = tableState("T1");
  ASSERT_TRUE(tableBefore);

  std::optional<Json> result = finalize(check, true, "ID-42");
  ASSERT_TRUE(result);
  const std::string saleDay = (*result)["saleCommonDate"];
  const std::int64_t saleNumber = (*result)["saleSerialNumber"];
  // The first sale number the fixture hands out for its business day.
  EXPECT_EQ(saleNumber, 102030101);

  auto sale = db_->salesHistoryDao().findByKey(saleDay, saleNumber);
  ASSERT_TRUE(sale);
  // The check link is the order id with its underscore removed.
  EXPECT_EQ(sale->checkLink, day + std::to_string(number));
  // Two carried lines and one moved payment give the header its highest line serial 2 and highest
  // payment serial 1.
  EXPECT_EQ(sale->itemSerialNumber, 2);
  EXPECT_EQ(sale->salesAccountSerialNumber, 1);
  EXPECT_EQ(sale->totalAmount, 16000);
  EXPECT_EQ(sale->data8, "ID-42");
  EXPECT_EQ(sale->tableId, "T1");
  EXPECT_EQ(sale->synchronizedYn, false);
  EXPECT_EQ(numbersOf(saleDay, saleNumber), (std::vector<std::int64_t>{1, 2}));

  auto copies = paymentsOf(saleDay, saleNumber);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].saleTransmitYn, true);
  EXPECT_EQ(copies[0].totalAmount, 16000);
  EXPECT_EQ(copies[0].stateCode, "00");
  auto originals = paymentsOf(day, number);
  // The order keeps its payment row, now in the deleted state.
  EXPECT_EQ(originals[0].stateCode, "99");

  auto newDetail = detailOf(*copies[0].id);
  auto oldDetail = detailOf(*originals[0].id);
  ASSERT_TRUE(newDetail && oldDetail);
  // Pager 7 padded to four digits, written into both the new detail row and the original one.
  EXPECT_EQ(newDetail->data18, "0007");
  EXPECT_EQ(newDetail->data19, "no onion");
  EXPECT_EQ(oldDetail->data18, "0007");
  EXPECT_EQ(oldDetail->data19, "no onion");
  EXPECT_EQ(oldDetail->stateCode, "99");
  EXPECT_EQ(newDetail->data3, "15000.0");

  // The drawer row no longer answers to the original payment's link, only to the copy's.
  EXPECT_FALSE(CashierBL::instance().getCashDrawLogBySalesLink(paid.getComplexId()));
  EXPECT_TRUE(CashierBL::instance().getCashDrawLogBySalesLink(copies[0].getComplexId()));

  // Kiosk: the order stays whole and the table is left alone.
  EXPECT_TRUE(db_->orderHistoryDao().findById(*check.orderHistory->id));
  // Both order lines are still there because kiosk mode deletes nothing.
  EXPECT_EQ(db_->orderHistoryItemDao().findAllByOrder(day, number).size(), 2u);
  EXPECT_EQ(tableState("T1")->tableProcessStateCode, tableBefore->tableProcessStateCode);
}

// A kiosk order keeps its rows; once its sale is voided it is paid again. The second sale
// holds only the payment that paid it: the first payment's row, given up when it went into
// the first sale, stays where it is, untouched.
TEST_F(OrderFinalizerTest, ASecondSaleOfTheOrderTakesOnlyThePaymentThatPaidIt) {
  OrderCheck check = paidOrder("T1");
  const std::string day = *check.orderHistory->commonDate;
  const std::int64_t number = *check.orderHistory->commonSerialNumber;
  std::optional<Json> first = finalize(check);
  ASSERT_TRUE(first);
  // After the first sale the order's only payment is already in the deleted state.
  const entity::SalesAccountHistory givenUp = paymentsOf(day, number).front();
  ASSERT_EQ(givenUp.stateCode, "99");

  // Moving the clock means any rewrite of the given-up row would carry a different revision time,
  // which the comparison below would catch.
  clock_.set(clock_.now() + std::chrono::seconds(65));
  ResVan van = card(15000, 1000);
  van.appNo = "A2";
  van.transactionNo = "T2";
  ASSERT_TRUE(sales.insertNewSaleACAll(van, check));
  std::optional<Json> second = finalize(check);
  ASSERT_TRUE(second);
  ASSERT_NE((*second)["saleSerialNumber"], (*first)["saleSerialNumber"]);
  const auto copies = paymentsOf((*second)["saleCommonDate"], (*second)["saleSerialNumber"]);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].approvalTransactionNo, "T2");
  EXPECT_EQ(copies[0].stateCode, "00");
  EXPECT_EQ(db_->salesHistoryDao()
                .findByKey((*second)["saleCommonDate"], (*second)["saleSerialNumber"])
                ->salesAccountSerialNumber,
            1);
  const auto orderRows = paymentsOf(day, number);
  // Two rows on the order: the given-up one and the second payment, which the second finalisation
  // has now marked deleted.
  ASSERT_EQ(orderRows.size(), 2u);
  EXPECT_EQ(orderRows[0].lastRevisionDatetime, givenUp.lastRevisionDatetime)
      << "the given-up row is not written again (nor uploaded again)";
  EXPECT_EQ(orderRows[1].stateCode, "99");
}

TEST_F(OrderFinalizerTest, PagerTextsAndCarriedLines) {
  // A pager wider than four digits and an empty memo.
  OrderCheck wide = paidOrder("9000", 12345, "");
  auto result = finalize(wide);
  ASSERT_TRUE(result);
  auto copy = paymentsOf((*result)["saleCommonDate"], (*result)["saleSerialNumber"]).front();
  EXPECT_EQ(detailOf(*copy.id)->data18, "12345");
  EXPECT_EQ(detailOf(*copy.id)->data19, std::nullopt) << "an empty memo is not written";

  // A negative line is not carried; a cancelled positive line is, with its option code.
  OrderCheck check = order({"TI", "TA"});
  const std::string day = *check.orderHistory->commonDate;
  const std::int64_t number = *check.orderHistory->commonSerialNumber;
  auto lines = db_->orderHistoryItemDao().findAllByOrder(day, number);
  lines[0].orderOptionCode = "002";
  // The menu discount of 500 reaches the sale line as its discount, while the line's own discount
  // of 300 is not carried.
  lines[0].menuDiscountAmount = 500;
  lines[0].discountAmount = 300;
  // A negative quantity keeps this line out of the lines carried into the sale.
  lines[1].quantity = -1;
  for (auto& line : lines) db_->orderHistoryItemDao().updateOne(line);
  // Moves the clock past the earlier finalisation before this order is finalised.
  clock_.advance(std::chrono::seconds(1));
  result = finalize(check);
  ASSERT_TRUE(result);
  auto saleLines = linesOf((*result)["saleCommonDate"], (*result)["saleSerialNumber"]);
  ASSERT_EQ(saleLines.size(), 1u);
  EXPECT_EQ(saleLines[0].orderOptionCode, "002");
  EXPECT_EQ(saleLines[0].discountAmount, 500);
}

TEST_F(OrderFinalizerTest, OutsideKioskTheOrderGoesAndTheTableIsReleased) {
  struct Case {
    const char* name;
    bool otherOrder;
    bool autoClear;
    std::optional<std::int64_t> tableAfter;  // none: the table-process row is gone
  };
  const std::vector<Case> cases = {
      {"last order, auto-clear", false, true, std::nullopt},
      {"last order, no auto-clear", false, false, 3},
      {"another order on the table", true, true, 1},
  };
  // Switches the process-wide build flag to non-kiosk mode for the finalisations below.
  BuildConfig::IS_KIOSK = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears orders, table states and tables so that each case starts from its own single table.
    db_->database().exec("DELETE FROM OD1_ODR_HIS; DELETE FROM ST1_TAB_PROC; DELETE FROM ST1_TAB;");
    table("T1");
    // A second open order keeps the table in use, so its table-process state is left as it was
    // (1).
    if (c.otherOrder) order({"TA"}, "T1");
    OrderCheck check = paidOrder("T1");
    const std::string day = *check.orderHistory->commonDate;
    const std::int64_t number = *check.orderHistory->commonSerialNumber;
    clock_.advance(std::chrono::seconds(1));
    ASSERT_TRUE(finalize(check, c.autoClear));
    EXPECT_FALSE(db_->orderHistoryDao().findById(*check.orderHistory->id));
    EXPECT_TRUE(db_->orderHistoryItemDao().findAllByOrder(day, number).empty());
    auto state = tableState("T1");
    EXPECT_EQ(state ? state->tableProcessStateCode : std::nullopt, c.tableAfter);
    // No deletion marker is written because order sync stays off in this test.
    EXPECT_FALSE(db_->orderHistoryDeletionDao().findById(*check.orderHistory->id))
        << "order sync is off";
  }
}

TEST_F(OrderFinalizerTest, FinalisedDeletionIsRecordedAndPushedAndAFailedPushKeepsTheSale) {
  BuildConfig::IS_KIOSK = false;
  // With order sync on, each finalisation records a deletion and pushes it through the peer.
  orderSync(true);
  OrderSyncPeer peer;
  for (bool reachable : {true, false}) {
    SCOPED_TRACE(reachable);
    // The second round makes the peer unreachable; the push is still attempted and the sale is
    // still answered.
    peer.unreachable = !reachable;
    OrderCheck check = paidOrder("9000");
    const int pushesBefore = peer.deletionPushes;
    clock_.advance(std::chrono::seconds(1));
    std::optional<Json> result = finalize(check);
    ASSERT_TRUE(result) << "a failed push does not fail the stored sale";
    EXPECT_EQ(peer.deletionPushes, pushesBefore + 1);
    auto marker = db_->orderHistoryDeletionDao().findById(*check.orderHistory->id);
    ASSERT_TRUE(marker);
    // The marker is stored as finalised, and it stays stored even when its push failed.
    EXPECT_TRUE(marker->finalizedYn);
    EXPECT_TRUE(db_->salesHistoryDao().findByKey((*result)["saleCommonDate"],
                                                 (*result)["saleSerialNumber"]));
  }
}

TEST_F(OrderFinalizerTest, AMissingOrderOrAFailingWriteLeavesNothing) {
  const auto before = salesCounts();
  // Built in memory but never saved, so no order exists under its day and number.
  OrderCheck ghost = OrderBL::instance().createNewOrderCheck(
      "9000", "BS102", BaseBL_OPR_TP_CD::OPERATION_TYPE_SELL);
  ghost.orderHistory->commonDate = kDay;
  ghost.orderHistory->commonSerialNumber = 424242;
  EXPECT_FALSE(finalize(ghost));
  EXPECT_EQ(salesCounts(), before);

  // A stray detail row under the sale's first payment id: the plain insert refuses it and
  // the whole finalisation is undone, the order's payment included.
  OrderCheck check = paidOrder("9000");
  // Occupies the detail key that the first payment's copy will need, so the copy's insert throws.
  entity::SalesAccountHistoryDetails stray = sales.getNewSaleACDetail(kDay, 102030101, 1);
  db_->salesAccountHistoryDetailsDao().insertOne(stray);
  const auto paid = salesCounts();
  EXPECT_ANY_THROW(finalize(check));
  EXPECT_EQ(salesCounts(), paid);
  EXPECT_FALSE(db_->salesHistoryDao().findByKey(kDay, 102030101));
  // The rollback leaves the order's payment in its original "00" state rather than deleted.
  EXPECT_EQ(paymentsOf(kDay, *check.orderHistory->commonSerialNumber).front().stateCode, "00");
}

}  // namespace
}  // namespace pelmo
