/*
 * Google Test cases for SaleBL, mostly on the SalesWorld fixture, which supplies a database (db_),
 * a settable clock (clock_), a SaleBL handle (sales) and helpers that store orders, sales, lines
 * and payments. Plain helpers come first: tracking info JSON and amount text. Then payments and
 * their detail rows, payment and receipt numbering, sale numbering from the clock, recomputed
 * totals and queries, upload markers and the download that replaces uploaded rows. Most tests are
 * tables run under SCOPED_TRACE so a failure names its case; several write rows straight into the
 * database to set up clashes or deleted states.
 */
#include "Database/BusinessLogic/SaleBL.h"

#include <gtest/gtest.h>

#include "Database/BusinessLogic/testing/SalesWorld.h"
#include "Database/Dao/OrderHistoryItemDao.h"
#include "Database/Dao/SalesAccountHistoryTipDao.h"

namespace pelmo {
namespace {

using testing::SalesWorld;

// The mark is written as JSON: no value, and the two texts treated as none, give an empty mark;
// other text is escaped and a number stays a number.
TEST(SaleBLTest, TrackingInfoHoldsTheMarkAndEmptyForNone) {
  const std::vector<std::pair<Json, std::string>> cases = {
      {Json(), R"({"mark":""})"},
      {Json("null"), R"({"mark":""})"},
      {Json(""), R"({"mark":""})"},
      {Json("A\"1"), R"({"mark":"A\"1"})"},
      {Json(42), R"({"mark":42})"}};
  for (const auto& [mark, expected] : cases)
    EXPECT_EQ(SaleBL::instance().toJsonTrackingInfoMark(mark), expected) << mark.dump();
}

// The refund amount adds to any refund already stored and other keys survive: 2.0 then 1.0 give
// 3.0, and an absent amount on "null" gives 0.0.
TEST(SaleBLTest, TrackingInfoRefundAddsUpAndKeepsOtherKeys) {
  SaleBL& bl = SaleBL::instance();
  const std::string once = bl.toJsonTrackingInfoRefund(2.0, R"({"mark":"A"})");
  EXPECT_EQ(Json::parse(once), Json::parse(R"({"mark":"A","refund":2.0})"));
  EXPECT_EQ(Json::parse(bl.toJsonTrackingInfoRefund(1.0, once))["refund"], 3.0);
  EXPECT_EQ(Json::parse(bl.toJsonTrackingInfoRefund(std::nullopt, "null")),
            Json::parse(R"({"refund":0.0})"));
  // A refund written as a whole number still counts on.
  EXPECT_EQ(Json::parse(bl.toJsonTrackingInfoRefund(1.5, R"({"refund":2})"))["refund"], 3.5);

  // Text that is not a JSON object, and a refund stored as text, throw invalid_argument.
  for (const char* bad : {"[1,2]", "\"text\"", "{not json", R"({"refund":"2"})"})
    EXPECT_THROW(bl.toJsonTrackingInfoRefund(1.0, std::string(bad)), std::invalid_argument)
        << bad;
}

// Whole amounts keep a ".0", others print as the shortest text that reads back the same, and
// negative zero prints as "0.0".
TEST(SaleBLTest, AmountTextsAreShortestRoundTripWithAPointZero) {
  const std::vector<std::pair<double, std::string>> cases = {
      {1500, "1500.0"}, {9091, "9091.0"}, {-9091, "-9091.0"}, {0, "0.0"}, {-0.0, "0.0"},
      {0.1, "0.1"},     {12.25, "12.25"}, {10000000, "10000000.0"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(SaleBL::amountText(value), text) << value;
}

class SalePaymentTest : public SalesWorld {};

// Each case pays one order with a card result and checks the payment row, its detail and the order
// line's payment flag. The option is "03" for the whole total, "02" for part of it and "01" when a
// flagged line is paid; when the requested amount differs from the approved one the flag ends
// cleared and the option is "02".
TEST_F(SalePaymentTest, CardPaymentWritesTheRowTheDetailAndThePaymentOption) {
  struct Case {
    const char* name;
    double amount;
    double tax;
    double requested;
    bool flagged;
    const char* option;
    std::int64_t flagAfter;
  };
  const std::vector<Case> cases = {
      {"whole total", 10000, 1000, 0, false, "03", 0},
      {"half the total", 5000, 500, 0, false, "02", 0},
      {"flagged line paid", 10000, 1000, 0, true, "01", 1},
      {"requested differs from approved", 4000, 400, 11000, true, "02", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderCheck check = order({"TI"});
    const std::string day = *check.orderHistory->commonDate;
    const std::int64_t number = *check.orderHistory->commonSerialNumber;
    if (c.flagged) {
      auto lines = db_->orderHistoryItemDao().findAllByOrder(day, number);
      lines[0].menuPaymentYn = 1;
      db_->orderHistoryItemDao().updateOne(lines[0]);
      // The check is reloaded so the payment sees the flag just stored.
      check = *OrderBL::instance().getOrderByOrderHId(*check.orderHistory->id);
    }
    ResVan van = card(c.amount, c.tax);
    van.requestedAmount = c.requested;
    auto payment = sales.insertNewSaleACAll(van, check);
    ASSERT_TRUE(payment);
    // The first payment of an order gets number 1, written in its id as five digits after the day
    // and order number.
    EXPECT_EQ(*payment->id, day + "_" + std::to_string(number) + "_00001");
    EXPECT_EQ(payment->totalAmount, c.amount + c.tax);
    EXPECT_EQ(payment->taxAmount2, 0);
    EXPECT_EQ(payment->paymentOption, c.option);
    EXPECT_EQ(payment->cashReceiptIdentifyTypeCode, "CC");
    EXPECT_EQ(payment->cancelSerialNumber, "");
    // insertNewSaleACAll leaves the result record unchanged, unlike insertNewSaleAC in the next
    // test, which resets it.
    EXPECT_EQ(van.appNo, "A1") << "the result record is left as it is";

    auto stored = db_->salesAccountHistoryDao().findById(*payment->id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->cardPurchaseCompanyName, "Acquirer");
    EXPECT_EQ(stored->synchronizedYn, false);
    auto detail = detailOf(*payment->id);
    ASSERT_TRUE(detail);
    // The detail keeps the approved amount and tax as amount text.
    EXPECT_EQ(detail->data3, SaleBL::amountText(c.amount));
    EXPECT_EQ(detail->data4, SaleBL::amountText(c.tax));
    EXPECT_EQ(detail->data1, "rrn=1;");
    EXPECT_EQ(detail->data10, "");

    auto line = db_->orderHistoryItemDao().findAllByOrder(day, number).front();
    if (c.flagged) {
      EXPECT_EQ(line.menuPaymentYn.value_or(0), c.flagAfter);
      EXPECT_EQ(line.menuPaymentSerialNumber.value_or(0), c.flagAfter ? 1 : 0);
    }
  }
}

TEST_F(SalePaymentTest, PaymentNumbersCountDeletedRowsAndSkipTakenOnes) {
  OrderCheck check = order({"TI"});
  const std::string day = *check.orderHistory->commonDate;
  const std::int64_t number = *check.orderHistory->commonSerialNumber;
  // A deleted row (state "99") still holds its number, so the next payment is 2.
  payment(day, number, 1, "", 0);
  auto deleted = db_->salesAccountHistoryDao().findByKey(day, number, 1);
  deleted->stateCode = "99";
  db_->salesAccountHistoryDao().updateOne(*deleted);
  EXPECT_EQ(sales.getNewSaleAC(day, number)->salesAccountSerialNumber, 2);

  // A row numbered 2 already (downloaded out of order): the count would repeat it.
  payment(day, number, 3);
  // With rows 1 and 3 stored the next is 4, one above the highest.
  EXPECT_EQ(sales.getNewSaleAC(day, number)->salesAccountSerialNumber, 4);

  // An absent day or a zero order number gives no new payment.
  EXPECT_FALSE(sales.getNewSaleAC(std::nullopt, number));
  EXPECT_FALSE(sales.getNewSaleAC(day, 0));
}

// Each case stores a cash, QR or cash-receipt payment and checks the identify type, acquirer name,
// detail marker and detail texts. Per the table, receipts read with type 1 give "VI" or "CRI"
// depending on identity text and issue type, read type 0 gives "CRC", read type 2 gives none, and
// plain cash and QR give "C".
TEST_F(SalePaymentTest, CashQrAndCashReceiptPaymentsByKind) {
  struct Case {
    const char* name;
    std::string section;
    bool cashReceipt;
    std::int64_t readType;
    std::string idStr;
    std::string issueType;
    std::string idType;
    std::optional<std::string> purchaseName;
    std::optional<std::string> marker;
  };
  const std::vector<Case> cases = {
      {"cash", "001", false, 1, "", "", "C", "simple_receipt", "000"},
      {"qr", "KZB202", false, 1, "", "", "C", std::nullopt, "KZB201"},
      {"receipt voluntarily issued", "001", true, 1, "01000001234", "1", "VI", "Acquirer", ""},
      {"receipt issue type 99", "001", true, 1, "0101", "99", "VI", "Acquirer", ""},
      {"receipt by identity", "001", true, 1, "0101", "1", "CRI", "Acquirer", ""},
      {"receipt by card", "001", true, 0, "", "1", "CRC", "Acquirer", ""},
      {"receipt other read", "001", true, 2, "", "1", "", "Acquirer", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderCheck check = order({"TI"});
    ResVan van = card(10000, 1000);
    van.cardReadType = c.readType;
    van.idStr = c.idStr;
    auto payment = sales.insertNewSaleAC(van, check, 11000, 0, c.cashReceipt, c.issueType,
                                         c.section);
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->cashReceiptIdentifyTypeCode.value_or(""), c.idType);
    EXPECT_EQ(payment->cardPurchaseCompanyName, c.purchaseName);
    EXPECT_EQ(payment->paymentOption, "03");
    EXPECT_EQ(payment->totalAmount, 11000);
    EXPECT_EQ(payment->taxAmount, 1000);
    // insertNewSaleAC resets the result record after writing.
    EXPECT_EQ(van.appNo, "") << "the result record is reset";
    auto detail = detailOf(*payment->id);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->data10, c.marker);
    // Only payments without a cash receipt carry the no-deduction text and the amounts in the
    // detail.
    if (!c.cashReceipt) {
      EXPECT_EQ(detail->data2, "Can't get a deduction by this receipt");
      EXPECT_EQ(detail->data3, "10000.0");
      EXPECT_EQ(detail->data4, "1000.0");
    }
  }
}

// Orders never saved or since deleted give no payment and leave the counted tables unchanged; with
// no database set, the payment and new-sale calls throw instead of returning nothing.
TEST_F(SalePaymentTest, BadKeysWriteNothingAndAMissingDatabaseReachesTheCaller) {
  OrderCheck unsaved = OrderBL::instance().createNewOrderCheck(
      "9000", "BS102", BaseBL_OPR_TP_CD::OPERATION_TYPE_SELL);
  const auto before = salesCounts();
  ResVan van = card(1000, 100);
  EXPECT_FALSE(sales.insertNewSaleACAll(van, unsaved));
  EXPECT_FALSE(sales.insertNewSaleAC(van, unsaved, 1100, 0, false, "", "001"));
  // A key whose order is gone: no payment either.
  OrderCheck gone = order({"TI"});
  OrderBL::instance().deleteOrder(*gone.orderHistory->id);
  const auto afterDelete = salesCounts();
  EXPECT_FALSE(sales.insertNewSaleAC(van, gone, 1100, 0, false, "", "001"));
  EXPECT_EQ(salesCounts(), afterDelete);
  EXPECT_EQ(before[3], afterDelete[3]);

  OrderCheck check = order({"TI"});
  posDatabaseSlot.set(nullptr);
  EXPECT_ANY_THROW(sales.insertNewSaleACAll(van, check));
  EXPECT_ANY_THROW(sales.getNewSaleH());
  // The slot is put back before the test ends so the fixture's database is in place again.
  posDatabaseSlot.set(db_);
}

// A payment whose detail cannot be written leaves no payment row and no line link.
TEST_F(SalePaymentTest, APaymentIsWrittenWholeOrNotAtAll) {
  OrderCheck check = order({"TI"});
  const std::string day = *check.orderHistory->commonDate;
  const std::int64_t number = *check.orderHistory->commonSerialNumber;
  auto lines = db_->orderHistoryItemDao().findAllByOrder(day, number);
  lines[0].menuPaymentYn = 1;
  db_->orderHistoryItemDao().updateOne(lines[0]);
  check = *OrderBL::instance().getOrderByOrderHId(*check.orderHistory->id);
  // The stray row holds the id the new payment's detail would take, so the detail cannot be
  // written; the checks below show the payment row and line link were not kept either.
  entity::SalesAccountHistoryDetails squatter =
      sales.getNewSaleACDetail(day, number, 1);  // a stray detail row under the new id
  db_->salesAccountHistoryDetailsDao().insertOne(squatter);

  ResVan van = card(10000, 1000);
  EXPECT_ANY_THROW(sales.insertNewSaleACAll(van, check));
  EXPECT_TRUE(paymentsOf(day, number).empty());
  EXPECT_EQ(db_->orderHistoryItemDao().findAllByOrder(day, number)[0].menuPaymentSerialNumber
                .value_or(0),
            0);
}

// Receipt numbers for order 12 are the day, the order number padded to nine digits and a counter,
// which goes one past the highest numeric receipt found: "…1299" is followed by "…1300", receipts
// with letters are passed over, and a number already stored under order 13 is not reused. Stored
// rows are deleted ones (state "99") and still count.
TEST_F(SalePaymentTest, ReceiptNumbersCountOnWithinAKeyAndNeverRepeat) {
  const std::string day = "20240513";
  struct Case {
    const char* name;
    std::vector<std::pair<std::int64_t, std::string>> stored;  // (order number, receipt)
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"first", {}, "2024051300000001201"},
      {"second", {{12, "2024051300000001201"}}, "2024051300000001202"},
      {"past the 99th", {{12, "2024051300000001299"}}, "2024051300000001300"},
      {"letters beside a number",
       {{12, "20240513000000012AB"}, {12, "2024051300000001203"}},
       "2024051300000001204"},
      {"only letters, first number free", {{12, "20240513000000012AB"}}, "2024051300000001201"},
      {"first number held by another key", {{13, "2024051300000001201"}}, "2024051300000001202"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is emptied so each case starts with only its own stored receipts.
    db_->database().exec("DELETE FROM SL1_SLS_ACC_HIS");
    std::int64_t serial = 0;
    for (const auto& [number, receipt] : c.stored) {
      entity::SalesAccountHistory row;
      row.commonDate = day;
      row.saleSerialNumber = number;
      row.salesAccountSerialNumber = ++serial;
      row.createId();
      row.receiptNumber = receipt;
      row.stateCode = "99";
      db_->salesAccountHistoryDao().insertOne(row);
    }
    EXPECT_EQ(sales.createReceiptNo3(day, 12), c.expected);
  }
}

// Writing a payment, or a payment detail, marks its sale header for upload again; writing a
// payment also marks the payment itself.
TEST_F(SalePaymentTest, UpdatingAPaymentMarksItsSaleNotUploaded) {
  Sale header = sale(140509104, 10000);
  Payment row = salePayment(header, 1, 10000, 909);
  db_->database().exec("UPDATE SL1_SLS_HIS SET SYNCD_YN = 1");
  db_->database().exec("UPDATE SL1_SLS_ACC_HIS SET SYNCD_YN = 1");
  row.receiptNumber = "R";
  sales.updateSaleAC(row);
  EXPECT_EQ(db_->salesHistoryDao().findByKey(kDay, 140509104)->synchronizedYn, false);
  EXPECT_EQ(db_->salesAccountHistoryDao().findById(*row.id)->synchronizedYn, false);

  db_->database().exec("UPDATE SL1_SLS_HIS SET SYNCD_YN = 1");
  Detail detail = sales.getNewSaleACDetail(kDay, 140509104, 1);
  db_->salesAccountHistoryDetailsDao().insertOne(detail);
  detail.data0 = "x";
  sales.updateSaleACDetail(detail);
  EXPECT_EQ(db_->salesHistoryDao().findByKey(kDay, 140509104)->synchronizedYn, false);
  // An unknown payment section gives no payment method code.
  EXPECT_FALSE(sales._getPaymentMethodCode("NO-SUCH-SECTION"));
}

// With no order, 11000 splits into 10000 and 1000 tax; adding a 500 tip gives a total of 11500, an
// amount of 10500 (total less tax), a taxable amount of 11000 and an exempt amount of 500, among
// eleven entries.
TEST_F(SalePaymentTest, SplitWithoutAnOrderAndTheTaxInAnAmount) {
  EXPECT_EQ(sales._getTax(11000), 1000);
  auto split = sales.calcAmtTaxTipToPay(11000, 500);
  EXPECT_EQ(split.size(), 11u);
  EXPECT_EQ(split["Tamt"], 11500);
  EXPECT_EQ(split["amount"], 10500);
  EXPECT_EQ(split["tax"], 1000);
  EXPECT_EQ(split["taxationAmt"], 11000);
  EXPECT_EQ(split["exemptAmt"], 500);
}

class SaleHistoryTest : public SalesWorld {
 protected:
  // Sets the fixture clock to the given time on the fixed test day.
  void at(int h, int m, int s) {
    clock_.set(LocalDateTime(std::chrono::sys_days(std::chrono::year(2026) /
                                                   std::chrono::March / 5)
                                 .time_since_epoch() +
                             std::chrono::hours(h) + std::chrono::minutes(m) +
                             std::chrono::seconds(s)));
  }
};

// Sale numbers follow the clock time and the day's count of sales: 5101 for the first at 00:00:05,
// and 235959111 at 23:59:59 after ten more stored, the deleted one included.
TEST_F(SaleHistoryTest, SaleNumbersFollowTheClockAndTheDaysCount) {
  at(0, 0, 5);
  Sale first = sales.getNewSaleH();
  EXPECT_EQ(first.saleSerialNumber, 5101);
  EXPECT_EQ(first.id, *first.commonDate + "_5101");

  at(23, 59, 59);
  for (int i = 0; i < 10; ++i) {
    Sale s = sales.getNewSaleH();
    if (i == 3) s.stateCode = "99";  // a deleted sale still counts
    sales._insertSaleH(s);
  }
  EXPECT_EQ(sales.getNewSaleH().saleSerialNumber, 235959111);

  // The computed number already taken (a downloaded sale): the next above the day's highest.
  sale(235959112, 0, *first.commonDate);
  // With 235959112 already stored, the next is one above the day's highest.
  EXPECT_EQ(sales.getNewSaleH().saleSerialNumber, 235959113);
}

// The recomputed header sums rows 1 and 2 to 0; neither the approval-type-8 row nor the deleted
// row adds to it.
TEST_F(SaleHistoryTest, RecomputedHeaderAndTodaysSums) {
  Sale header = sale(140509104, 10000);
  salePayment(header, 1, 10000, 909);
  salePayment(header, 2, -10000, -909, "002", "2");
  salePayment(header, 3, 5000, 0, "002", "8");
  Payment deleted = salePayment(header, 4, 7000, 0);
  deleted.stateCode = "99";
  db_->salesAccountHistoryDao().updateOne(deleted);
  Sale recomputed = sales.calcSaleHistory(header);
  EXPECT_EQ(recomputed.totalAmount, 0);
  EXPECT_EQ(recomputed.taxAmount0, 0);

  Sale other = sale(140509105, 0);
  salePayment(other, 1, 5000, 0, "001");
  salePayment(other, 2, 3000, 0, "001");
  salePayment(other, 3, -3000, 0, "001");
  Payment yesterday = salePayment(other, 4, 9000, 0, "001");
  // The rows revised just before and just after the clock's day fall outside today's sums, leaving
  // approvals 5000 + 3000 = 8000, cancels 3000 and a net 5000.
  db_->database().exec("UPDATE SL1_SLS_ACC_HIS SET LAST_REV_DTTM = '20260304235959999' WHERE ID = '" +
                       *yesterday.id + "'");
  Payment tomorrow = salePayment(other, 5, 9000, 0, "001");
  db_->database().exec("UPDATE SL1_SLS_ACC_HIS SET LAST_REV_DTTM = '20260306000000000' WHERE ID = '" +
                       *tomorrow.id + "'");
  auto sums = sales.todaySalesSum({"001"});
  EXPECT_EQ(sums["approval"], 8000);
  EXPECT_EQ(sums["cancel"], 3000);
  EXPECT_EQ(sums["sum"], 5000);
}

// Rows: 1 a plain approval, 2 with a cancel number, 3 of approval type 9, 4 deleted with a receipt
// number, 5 of approval type 2 with that same receipt number. Each query's expected list shows
// which of these it drops.
TEST_F(SaleHistoryTest, QueriesFilterByStateAndApprovalType) {
  Sale header = sale(140509104, 10000);
  salePayment(header, 1, 10000, 909, "002", "1");
  Payment cancelled = salePayment(header, 2, 3000, 0, "002", "3");
  cancelled.cancelSerialNumber = "x";
  db_->salesAccountHistoryDao().updateOne(cancelled);
  salePayment(header, 3, 100, 0, "002", "9");
  Payment gone = salePayment(header, 4, 100, 0, "002", "1");
  gone.stateCode = "99";
  gone.receiptNumber = "20260305123456";
  db_->salesAccountHistoryDao().updateOne(gone);
  Payment found = salePayment(header, 5, 100, 0, "002", "2");
  found.receiptNumber = "20260305123456";
  db_->salesAccountHistoryDao().updateOne(found);

  auto ids = [](const std::vector<Payment>& rows) {
    std::vector<std::int64_t> out;
    for (const Payment& row : rows) out.push_back(*row.salesAccountSerialNumber);
    std::sort(out.begin(), out.end());
    return out;
  };
  using V = std::vector<std::int64_t>;
  EXPECT_EQ(ids(*sales.getSaleACList(kDay, 140509104)), (V{1, 2, 3, 4, 5}));
  EXPECT_EQ(ids(sales.getSaleAccountHistoryList(kDay, 140509104)), (V{1, 2, 5}));
  EXPECT_EQ(ids(sales.getOrderSalesAccountHistoryList(kDay, 140509104)), (V{1}));
  EXPECT_EQ(ids(sales.getSaleACListWithoutCanceled(kDay, 140509104)), (V{1}));
  EXPECT_EQ(ids(sales.getOrderSalesAccountHistoryListIncludeCancel(kDay, 140509104)), (V{1, 2, 5}));
  // Part of the receipt number finds row 5 only; the deleted row 4 with the same number is left
  // out.
  EXPECT_EQ(ids(sales.getSaleAccountHistoryWithReceiptNo("3456")), (V{5}));
  // A missing day gives no list from getSaleACList but throws from getSaleAccountHistoryList; sale
  // number 0 gives no lines.
  EXPECT_FALSE(sales.getSaleACList(std::nullopt, 140509104));
  EXPECT_FALSE(sales._getSaleItemList(kDay, 0));
  EXPECT_THROW(sales.getSaleAccountHistoryList(std::nullopt, 1), std::invalid_argument);

  // A second header, stored only so the date-range queries see two sales.
  Sale refund = sale(140509105, -3000);
  (void)refund;
  const LocalDateTime from = clock_.now() - std::chrono::hours(1);
  const LocalDateTime to = clock_.now() + std::chrono::hours(1);
  // Both headers fall within an hour of the clock; the not-cancelled query keeps one of them, and
  // the range payment query drops the type 9 and deleted rows.
  EXPECT_EQ(sales.getSaleHListBetweenDate(from, to).size(), 2u);
  EXPECT_EQ(sales.getSaleHListBetweenDateNotCancel(from, to).size(), 1u);
  EXPECT_EQ(ids(sales.getSaleACListBetweenDate(from, to)), (V{1, 2, 5}));
  EXPECT_EQ(sales.getSaleHAllDate().size(), 1u);
}

class SaleSyncTest : public SalesWorld {};

// A payment is marked uploaded only when the revision sent with the confirmation matches the
// stored one; the new revision given is then stored in its place.
TEST_F(SaleSyncTest, MarkersMarkOnlyWhileTheRevisionIsTheUploadedOne) {
  Sale header = sale(140509104, 10000);
  Payment row = salePayment(header, 1, 10000, 909);
  const std::string uploaded = *row.lastRevisionDatetime;
  ASSERT_EQ(sales.getSaleAccountHistoryNotUploadList().size(), 1u);

  // Written again before the confirmation: it stays for the next upload.
  clock_.advance(std::chrono::seconds(1));
  row.receiptNumber = "R";
  sales.updateSaleAC(row);
  // The row was rewritten a second later, so the earlier revision no longer matches and the row
  // stays pending.
  sales.syncSalesAccountHistory(kDay, 140509104, 1, uploaded, "20990101000000000");
  EXPECT_EQ(sales.getSaleAccountHistoryNotUploadList().size(), 1u);

  sales.syncSalesAccountHistory(kDay, 140509104, 1, *row.lastRevisionDatetime,
                                "20990101000000000");
  EXPECT_TRUE(sales.getSaleAccountHistoryNotUploadList().empty());
  EXPECT_EQ(db_->salesAccountHistoryDao().findById(*row.id)->lastRevisionDatetime,
            "20990101000000000");

  // A row without a revision time is marked only for the empty text.
  db_->database().exec("UPDATE SL1_SLS_HIS SET LAST_REV_DTTM = NULL");
  sales.syncSalesHistory(kDay, 140509104, "x", "S");
  EXPECT_EQ(sales.getSaleHnotUploadList().size(), 1u);
  sales.syncSalesHistory(kDay, 140509104, "", "S");
  EXPECT_TRUE(sales.getSaleHnotUploadList().empty());
  // A key no longer stored changes nothing.
  sales.syncSalesHistoryItem(kDay, 1, 1, "", "S");
  sales.syncSalesAccountHistoryTip(kDay, 1, 1, "", "S");
}

// The download replaces headers, lines and payments already uploaded with the server's rows and
// keeps rows still waiting for upload: the pending sale keeps total 200 and its payment keeps the
// cancel link the server's copy lacks.
TEST_F(SaleSyncTest, DownloadReplacesUploadedRowsAndKeepsPendingOnes) {
  Sale uploadedSale = sale(1001, 100);
  Sale pendingSale = sale(1002, 200);
  saleLine(uploadedSale, 1, 100);
  Payment pendingPayment = salePayment(pendingSale, 1, 200, 0);
  pendingPayment.cancelSerialNumber = "20260305_1002_2";  // a void link not uploaded yet
  sales.updateSaleAC(pendingPayment);
  // Only sale 1001 and the lines are marked uploaded; sale 1002 and its payment stay pending.
  db_->database().exec("UPDATE SL1_SLS_HIS SET SYNCD_YN = 1 WHERE SL_SNO = 1001");
  db_->database().exec("UPDATE SL1_SLS_HIS_ITM SET SYNCD_YN = 1");

  Sale fromServer = uploadedSale;
  fromServer.totalAmount = 150;
  fromServer.synchronizedYn = true;
  Sale staleCopy = pendingSale;
  staleCopy.totalAmount = 999;
  Payment staleServerPayment = pendingPayment;
  staleServerPayment.cancelSerialNumber = "";
  staleServerPayment.synchronizedYn = true;
  sales.addAll({fromServer, staleCopy}, {}, {}, {staleServerPayment}, {}, {});

  EXPECT_EQ(db_->salesHistoryDao().findByKey(kDay, 1001)->totalAmount, 150);
  EXPECT_EQ(db_->salesHistoryDao().findByKey(kDay, 1002)->totalAmount, 200);
  EXPECT_EQ(db_->salesAccountHistoryDao().findById(*pendingPayment.id)->cancelSerialNumber,
            "20260305_1002_2");
  EXPECT_TRUE(linesOf(kDay, 1001).empty()) << "uploaded lines give way to the server's";

  // Six empty lists: every uploaded row goes, every pending one stays.
  sales.addAll({}, {}, {}, {}, {}, {});
  // The uploaded sale 1001 is gone while the pending 1002 and its payment remain.
  EXPECT_FALSE(db_->salesHistoryDao().findByKey(kDay, 1001));
  EXPECT_TRUE(db_->salesHistoryDao().findByKey(kDay, 1002));
  EXPECT_EQ(paymentsOf(kDay, 1002).size(), 1u);
}

// A download that fails part way leaves the tables as before: the trigger makes the payment insert
// abort, and the uploaded header that an earlier step removes is still there.
TEST_F(SaleSyncTest, ADownloadIsAllOrNothing) {
  Sale uploaded = sale(1001, 100);
  db_->database().exec("UPDATE SL1_SLS_HIS SET SYNCD_YN = 1");
  Payment broken;  // no id: the primary key refuses it
  broken.commonDate = kDay;
  broken.saleSerialNumber = 5;
  broken.salesAccountSerialNumber = 1;
  db_->database().exec("CREATE TRIGGER refuse BEFORE INSERT ON SL1_SLS_ACC_HIS "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_ANY_THROW(sales.addAll({}, {}, {}, {broken}, {}, {}));
  EXPECT_TRUE(db_->salesHistoryDao().findByKey(kDay, 1001)) << "the headers step was undone";
}

}  // namespace
}  // namespace pelmo
