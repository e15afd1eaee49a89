/*
 * Tests the cashier shift lifecycle on a SalesWorld fixture that has a settable clock, a fixed
 * terminal and a fixed business day. Each test opens a shift through openShift and may add tables,
 * sales, payments and drawer entries. It then moves the clock so those fall inside the shift,
 * closes the shift, and reads the stored shift, bill counts and drawer rows back through the DAOs.
 * The last test follows the rows through upload, sync confirmation and download replacement. The
 * fixture clears cashierInEmployeeId afterwards because opening and closing change it outside the
 * database.
 */
#include <gtest/gtest.h>

#include "Database/BusinessLogic/CashierBL.h"
#include "Database/BusinessLogic/testing/SalesWorld.h"
#include "Database/Dao/CashierBankHistoryBillDao.h"
#include "Database/Dao/CashierBankHistoryDao.h"
#include "Util/CurrencyFormatter.h"
#include "Util/ProcessValues.h"

namespace pelmo {
namespace {

using Type = CashierBL_CASHDRAWLOG;
using namespace std::chrono_literals;

// A bill list of the given number of zero counts with the typed amount at index 0. The default of
// 13 is the size the process methods accept; other sizes test rejection.
BillCountList bills(const std::string& amount, std::size_t entries = 13) {
  BillCountList list(entries, "0");
  if (!list.empty()) list[0] = amount;
  return list;
}

class CashierShiftTest : public testing::SalesWorld {
 protected:
  ~CashierShiftTest() override { cashierInEmployeeId.reset(); }
  CashierBL& cashier = CashierBL::instance();
  // The serial BaseBL computes for the terminal at the fixture clock's current time, which is the
  // number the day's first shift receives.
  std::int64_t firstNumber() { return BaseBL::commonSerialNumber(kTerminalId, clock_.now()); }
  std::vector<entity::CashierBankHistory> shifts() {
    return db_->cashierBankHistoryDao().findAllByCommonDate(kDay);
  }
  std::vector<entity::CashdrawCashInOutHistory> drawer() {
    return db_->cashdrawCashInOutHistoryDao().findAllByCommonDate(kDay);
  }
  void openShift(double reserve) {
    // The typed amount is formatted without symbol so that typedAmount's first parser reads it.
    ASSERT_TRUE(cashier.cashierInProcess("01", bills(CurrencyFormatter::noSymbolCurrency().format(10000.0)),
                                         Type::CASHDRAWLOG_INPUTTYPE_RESERVE, reserve,
                                         kTerminalId));
  }
  // Stores a terminal result for a payment under the payment's own id, which is where
  // largestBatchId looks for it.
  void detail(const Payment& payment, const std::string& result) {
    Detail row;
    row.id = payment.id;
    row.commonDate = payment.commonDate;
    row.saleSerialNumber = payment.saleSerialNumber;
    row.salesAccountSerialNumber = payment.salesAccountSerialNumber;
    row.data1 = result;
    db_->salesAccountHistoryDetailsDao().insertOne(row);
  }
};

TEST_F(CashierShiftTest, OpeningNumbersTheDaysShiftsAndLinksTheReserve) {
  const std::int64_t first = firstNumber();
  openShift(10000);
  auto stored = shifts();
  ASSERT_EQ(stored.size(), 1u);
  const auto& shift = stored.front();
  EXPECT_EQ(shift.commonSerialNumber, first);
  EXPECT_EQ(first % 1000, 101);
  // The id joins day, serial and section with underscores.
  EXPECT_EQ(shift.id, std::string(kDay) + "_" + std::to_string(first) + "_01");
  EXPECT_EQ(shift.businessOpenCloseSectionCode, "0");
  EXPECT_EQ(shift.cashierTypeCode, "C");
  EXPECT_EQ(shift.employeeId, "EMP1");
  EXPECT_EQ(shift.openBusinessCashTotalAmount, 10000);
  EXPECT_EQ(shift.businessChangeCashTotalAmount, 10000);
  EXPECT_EQ(shift.businessStartDatetime, "20260305102030000");
  EXPECT_EQ(shift.synchronizedYn, false);
  EXPECT_EQ(cashierInEmployeeId, "EMP1");

  auto count = db_->cashierBankHistoryBillDao()
                   .findAllByCommonDateAndCommonSerialNumberAndCashdrawSectionCode(kDay, first, "01");
  ASSERT_EQ(count.size(), 1u);
  // The opening count takes the common serial computed at the same moment, so it equals the
  // shift's.
  EXPECT_EQ(count[0].billSerialNumber, first);
  EXPECT_EQ(count[0].totalAmount, 10000);
  EXPECT_EQ(count[0].bill11Number, 0);
  // Only twelve counts are filled, so bill12Number stays unset.
  EXPECT_EQ(count[0].bill12Number, std::nullopt);

  auto rows = drawer();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].inOutTypeCode, "0");
  EXPECT_EQ(rows[0].amount, 10000);
  // The reserve row links to the shift by day and serial joined without separator.
  EXPECT_EQ(rows[0].cashierBankLink, std::string(kDay) + std::to_string(first));
  EXPECT_EQ(cashier.getCashierInList(kTerminalId).size(), 1u);

  // A later shift of the day: the serial computed now plus the day's stored shifts.
  clock_.set(clock_.now() + 65s);
  openShift(0);
  EXPECT_EQ(shifts().size(), 2u);
  EXPECT_EQ(cashier.last()->commonSerialNumber, firstNumber() + 1);
  EXPECT_EQ(cashier.last()->commonSerialNumber.value() % 1000, 102);
}

TEST_F(CashierShiftTest, BadBillListsWriteNothing) {
  struct Case {
    BillCountList list;
    bool opened;
  };
  // Right size, but one count is not a number.
  BillCountList notANumber = bills("1");
  notANumber[5] = "x";
  const std::vector<Case> cases = {
      {bills("1", 12), false}, {bills("1", 14), false}, {bills("1", 0), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list.size());
    EXPECT_EQ(cashier.cashierInProcess("01", c.list, Type::CASHDRAWLOG_INPUTTYPE_RESERVE, 1,
                                       kTerminalId),
              c.opened);
  }
  // A count that is not a whole number fails the opening as a whole.
  EXPECT_ANY_THROW(cashier.cashierInProcess("01", notANumber,
                                            Type::CASHDRAWLOG_INPUTTYPE_RESERVE, 1, kTerminalId));
  // Neither the rejected sizes nor the thrown count left a shift or drawer row, and no cashier was
  // recorded as in.
  EXPECT_TRUE(shifts().empty());
  EXPECT_TRUE(drawer().empty());
  EXPECT_EQ(cashierInEmployeeId, std::nullopt);

  openShift(5);
  // Closing rejects wrong sizes and a missing section before it looks for the open shift, so the
  // shift stays open.
  for (std::size_t size : {12u, 14u})
    EXPECT_FALSE(cashier.cashierOutProcess(std::string("01"), bills("5", size),
                                           Type::CASHDRAWLOG_INPUTTYPE_CLOSE, 5, kTerminalId));
  EXPECT_FALSE(cashier.cashierOutProcess(std::nullopt, bills("5"),
                                         Type::CASHDRAWLOG_INPUTTYPE_CLOSE, 5, kTerminalId));
  EXPECT_EQ(cashier.getCashierInList(kTerminalId).size(), 1u) << "still open";
}

TEST_F(CashierShiftTest, ClosingFreezesTheShiftsTotals) {
  // Eight tables give the turnover divisor.
  for (int i = 0; i < 8; ++i) table("T" + std::to_string(i));
  openShift(10000);
  const std::int64_t serial = *shifts().front().commonSerialNumber;
  clock_.set(clock_.now() + 1s);
  // Three table sales and one counter sale; one card payment carries batch 7, one 12.
  std::vector<Sale> sold;
  for (int i = 0; i < 4; ++i) {
    Sale row = sale(140509100 + i, 1000);
    row.discountTotalAmount = 100;
    row.tipTotalAmount = 10;
    if (i < 3) row.tableId = "T" + std::to_string(i);
    db_->salesHistoryDao().insertOne(row);
    sold.push_back(row);
  }
  // Three payments whose results give batch 7, batch 12 and an unreadable value; the fourth
  // payment, tender code "001", is the only one the close counts as cash.
  detail(salePayment(sold[0], 1, 1000, 0, "002"), "batchId=7;");
  detail(salePayment(sold[1], 1, 1000, 0, "002"), "batchId=12;");
  detail(salePayment(sold[2], 1, 1000, 0, "002"), "batchId=x;");
  salePayment(sold[3], 1, 1000, 0, "001");
  // A pay-in of 10000 and a withdrawal of 3000 inside the shift.
  cashier.addCashdrawLog(Type::CASHDRAWLOG_INPUTTYPE_PAYMENT, 10000, "", "7001", "01",
                         kTerminalId, std::nullopt);
  cashier.addCashdrawLog(Type::CASHDRAWLOG_INPUTTYPE_WITHDRAW, 3000, "", "7002", "01",
                         kTerminalId, std::nullopt);
  // Moving the clock puts every row above before the closing time.
  clock_.set(clock_.now() + 1s);

  ASSERT_TRUE(cashier.cashierOutProcess(std::string("01"), bills(CurrencyFormatter::noSymbolCurrency().format(50000.0)),
                                        Type::CASHDRAWLOG_INPUTTYPE_CLOSE, 50000, kTerminalId));
  auto shift = *cashier.getLastClosedCashierBank();
  EXPECT_EQ(shift.businessOpenCloseSectionCode, "1");
  EXPECT_EQ(shift.businessEndDatetime, "20260305102032000");
  EXPECT_EQ(shift.salesCount, 4);
  // Three table sales over eight tables: 300 / 8 = 37 hundredths.
  EXPECT_DOUBLE_EQ(*shift.tableTurnoverRate, 0.37);
  // 10000 in minus 3000 out; the 43000 difference below is 50000 counted minus that.
  EXPECT_EQ(shift.posCashTotalAmount, 7000);
  EXPECT_EQ(shift.cashDifferenceAmount, 43000);
  EXPECT_EQ(shift.cashDepositTotalAmount, 10000);
  EXPECT_EQ(shift.cashWithdrawalAmount, 3000);
  EXPECT_EQ(shift.salesTotalCashAmount, 1000);
  // Four sales of 1000 each; the discounts are 4 x 100 and the tips 4 x 10.
  EXPECT_EQ(shift.salesTotalAmount, 4000);
  EXPECT_EQ(shift.discountTotalAmount, 400);
  EXPECT_EQ(shift.tipTotalAmount, 40);
  // Largest of 7, 12 and the 0 from the unreadable result.
  EXPECT_EQ(shift.batchId, 12);
  EXPECT_EQ(shift.lastReviserId, "EMP1");
  EXPECT_EQ(cashier.getBatchId(shift), 12);
  EXPECT_TRUE(cashier.getCashierInList(kTerminalId).empty());
  EXPECT_EQ(cashierInEmployeeId, std::nullopt);
  for (const Sale& row : sold)
    EXPECT_EQ(db_->salesHistoryDao().findById(*row.id)->closeBusinessTypeCode, "1");

  auto closing = cashier.getCashierBankHistoryBillClosed(kDay, serial);
  ASSERT_TRUE(closing);
  EXPECT_EQ(closing->billSerialNumber, serial + 1) << "after the opening count";
  EXPECT_EQ(closing->totalAmount, 50000);
  EXPECT_EQ(closing->userInputAmount, 50000);
  auto rows = drawer();
  // The closing entry's type code, with no link to the shift.
  EXPECT_EQ(rows.back().inOutTypeCode, "3");
  EXPECT_EQ(rows.back().amount, 50000);
  EXPECT_EQ(rows.back().cashierBankLink, std::nullopt);

  // Closing again finds no open shift and writes nothing.
  EXPECT_TRUE(cashier.cashierOutProcess(std::string("01"), bills("1"),
                                        Type::CASHDRAWLOG_INPUTTYPE_CLOSE, 1, kTerminalId));
  // The second close returned true but added no drawer row.
  EXPECT_EQ(drawer().size(), rows.size());
}

TEST_F(CashierShiftTest, TurnoverRateIsCutToWholeHundredthsWithoutBinaryError) {
  // 23 / 10 is 2.3 exactly; a binary quotient times 100 falls just below 230.
  for (int i = 0; i < 10; ++i) table("T" + std::to_string(i));
  openShift(0);
  clock_.set(clock_.now() + 1s);
  for (int i = 0; i < 23; ++i) {
    Sale row = sale(140509100 + i, 1000);
    row.tableId = "T" + std::to_string(i % 10);
    db_->salesHistoryDao().insertOne(row);
  }
  clock_.set(clock_.now() + 1s);
  ASSERT_TRUE(cashier.cashierOutProcess(std::string("01"), bills("0"),
                                        Type::CASHDRAWLOG_INPUTTYPE_CLOSE, 0, kTerminalId));
  // 230 hundredths computed in integers give exactly 2.3.
  EXPECT_EQ(*cashier.getLastClosedCashierBank()->tableTurnoverRate, 2.3);
}

TEST_F(CashierShiftTest, EmptyShiftClosesWithZeroTotals) {
  table("T1");
  openShift(2000);
  ASSERT_TRUE(cashier.cashierOutProcess(std::string("01"), bills("2000"),
                                        Type::CASHDRAWLOG_INPUTTYPE_CLOSE, 2000, kTerminalId));
  auto shift = *cashier.getCashierOutBankHistory();
  EXPECT_EQ(shift.salesCount, 0);
  // No sales, so turnover stays 0 even though a table exists.
  EXPECT_EQ(shift.tableTurnoverRate, 0);
  EXPECT_EQ(shift.salesTotalAmount, 0);
  EXPECT_EQ(shift.salesTotalCashAmount, 0);
  EXPECT_EQ(shift.batchId, 0);
  // The stored batch is 0, so getBatchId recomputes, finds no payments and returns nothing.
  EXPECT_EQ(cashier.getBatchId(shift), std::nullopt);
  // The shift started within the last hour, and nothing started after now plus one second.
  EXPECT_EQ(cashier.findBetween(clock_.now() - 1h, clock_.now()).size(), 1u);
  EXPECT_TRUE(cashier.findBetween(clock_.now() + 1s, clock_.now() + 1h).empty());
}

}  // namespace
}  // namespace pelmo

namespace pelmo {
namespace {

TEST_F(CashierShiftTest, UploadSyncAndDownloadHooks) {
  openShift(100);
  // Opening wrote one pending row in each of the three tables.
  auto shift = cashier.getCashierBankHistoriesToUpload();
  ASSERT_EQ(shift.size(), 1u);
  EXPECT_EQ(cashier.getCashierBankHistoryBillsToUpload().size(), 1u);
  EXPECT_EQ(cashier.getCashdrawCashInOutHistoriesToUpload().size(), 1u);
  const std::string sent = *shift[0].lastRevisionDatetime;

  // A stale revision leaves the row to be sent again; the sent one marks it uploaded.
  cashier.syncCashierBankHistory(kDay, *shift[0].commonSerialNumber, "01", "older", "S1");
  EXPECT_EQ(cashier.getCashierBankHistoriesToUpload().size(), 1u);
  cashier.syncCashierBankHistory(kDay, *shift[0].commonSerialNumber, "01", sent, "S1");
  EXPECT_TRUE(cashier.getCashierBankHistoriesToUpload().empty());
  // The confirmed row carries the server's revision.
  EXPECT_EQ(cashier.last()->lastRevisionDatetime, "S1");
  auto bill = cashier.getCashierBankHistoryBillsToUpload().front();
  cashier.syncCashierBankHistoryBill(kDay, *bill.commonSerialNumber, "01", *bill.billSerialNumber,
                                     *bill.lastRevisionDatetime, "S2");
  EXPECT_TRUE(cashier.getCashierBankHistoryBillsToUpload().empty());
  auto row = cashier.getCashdrawCashInOutHistoriesToUpload().front();
  cashier.syncCashdrawCashInOutHistory(kDay, *row.commonSerialNumber, *row.lastRevisionDatetime,
                                       "S3");
  EXPECT_TRUE(cashier.getCashdrawCashInOutHistoriesToUpload().empty());

  // Download: the uploaded rows go, a local row not yet uploaded stays.
  cashier.addCashdrawLog(CashierBL_CASHDRAWLOG::CASHDRAWLOG_INPUTTYPE_PAYMENT, 5, "", "7001", "01",
                         kTerminalId, std::nullopt);
  entity::CashierBankHistory downloaded;
  downloaded.commonDate = "20260301";
  downloaded.commonSerialNumber = 7;
  downloaded.cashdrawSectionCode = "01";
  downloaded.createId();
  downloaded.synchronizedYn = true;
  // Only a shift is downloaded; the drawer and bill lists are empty, so the uploaded rows of those
  // tables are just deleted.
  cashier.addAll({}, {downloaded}, {});
  // The uploaded opening shift is gone and the downloaded one is the only row.
  EXPECT_EQ(count("BI1_CSHR_BNK_HIS"), 1u);
  EXPECT_EQ(cashier.last()->id, downloaded.id);
  EXPECT_EQ(count("BI1_CDRW_CASH_IO_HIS"), 1u) << "the pay-in not yet uploaded stays";
  // The synchronized opening count was deleted and nothing replaced it.
  EXPECT_EQ(count("BI1_CSHR_BNK_HIS_BIL"), 0u);
}

}  // namespace
}  // namespace pelmo
