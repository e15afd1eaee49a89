/*
 * Exercises ReportBL against the SalesWorld fixture's database: each test writes payment lines
 * with line(), runs a recomputation and reads back the section rows and the daily row of kDay. The
 * cases cover an empty day, how each approval type and the refund setting count, per-section sums
 * together with the drawer log, upload acknowledgements against revision stamps with the download
 * purge and rebuild, and the rollback of a failed run. Every check goes through ReportBL's public
 * getters, except two that query the DAO or the database directly.
 */
#include <gtest/gtest.h>

#include "Database/BusinessLogic/CashierBL.h"
#include "Database/BusinessLogic/ReportBL.h"
#include "Database/BusinessLogic/testing/SalesWorld.h"
#include "Database/Dao/DailyReportHistoryDao.h"
#include "Database/Dao/DailyReportHistoryPaymentsDao.h"
#include "Database/Sqlite/Transaction.h"

namespace pelmo {
namespace {

using namespace std::chrono_literals;

// Every payment line a test writes belongs to sale_, so each recomputation sees the same sale of
// kDay.
class ReportBLTest : public testing::SalesWorld {
 protected:
  ReportBL& reports = ReportBL::instance();

  // Writes a line through salePayment with a tax of total / 11, then sets the tip to 100 and the
  // menu discount to 10 and stores it again. Every line therefore adds those amounts: the two
  // lines of section 002 in the sums test give a discount of 2 × 10 = 20.
  Payment line(std::int64_t serial, double total, const std::string& type,
               const std::string& section = "001") {
    Payment row = salePayment(sale_, serial, total, total / 11, section, type);
    row.notInSalesYn = false;
    row.paymentTipAmount = 100;
    row.menuDiscountAmount = 10;
    db_->salesAccountHistoryDao().updateOne(row);
    return row;
  }
  std::optional<entity::DailyReportHistoryPayments> section(const std::string& code) {
    return reports.getDailyReportHistoryPayment(kDay, code);
  }
  // The setting decides whether approval types 6 and 7 count; the cases table shows both give zero
  // rows while it is off.
  void includeSr(bool on) { setting("APP", "INCLUDE_SR_SALES_RESULT_YN", {{1, on ? "1" : "0"}}); }

  Sale sale_ = sale(1, 0);
};

// Even with no payment lines, a run writes all 35 section rows with zero totals, each numbered
// 1001 and identified as day_1001_section, plus one daily row.
TEST_F(ReportBLTest, ADayWithoutPaymentsGetsZeroRowsForEverySection) {
  reports.updateDayReportHistory();
  auto rows = reports.getDailyReportHistoryPayments(kDay);
  ASSERT_EQ(rows.size(), 35u);
  for (const auto& row : rows) {
    EXPECT_EQ(row.commonSerialNumber, 1001);
    EXPECT_EQ(row.id, std::string(kDay) + "_1001_" + *row.paymentSectionCode);
    EXPECT_EQ(row.totalSalesCount, 0);
    EXPECT_EQ(row.totalSalesAmount, 0);
    EXPECT_EQ(row.storeTerminalId, kTerminalId);
    EXPECT_EQ(row.synchronizedYn, false);
  }
  auto daily = reports.getDailyReportHistory(kDay);
  ASSERT_TRUE(daily);
  EXPECT_EQ(daily->id, std::string(kDay) + "_1001");
  EXPECT_EQ(daily->totalSalesAmount, 0);
  EXPECT_EQ(daily->posCashTotalAmount, 0);
  // A second run updates the same rows: no new serial.
  reports.updateDayReportHistory();
  EXPECT_EQ(reports.getDailyReportHistoryPayments(kDay).size(), 35u);
  // Two runs still leave a single daily row for the day.
  EXPECT_EQ(db_->dailyReportHistoryDao().findAllByCommonDateAndStateCode(kDay, "99").size(), 1u);
}

// Each case stores one 1100 line of one type. Type 2 counts 1100 as both sales and cancelled, type
// 5 as sales and refunded, and 6 and 7 count only with the setting on. The unknown type is still
// counted but adds no amount, because its multiplier is 0.
TEST_F(ReportBLTest, ApprovalTypesCountByTheirSignsAndTheRefundSetting) {
  struct Case {
    std::string type;
    bool includeSr;
    std::int64_t count;
    double sales, cancelled, refunded;
  };
  const std::vector<Case> cases = {
      {"1", false, 1, 1100, 0, 0},      {"2", false, 1, 1100, 1100, 0},
      {"5", false, 1, 1100, 0, 1100},   {"6", false, 0, 0, 0, 0},
      {"7", false, 0, 0, 0, 0},         {"7", true, 1, 1100, 1100, 0},
      {"6", true, 1, 1100, 0, 0},       {"8", false, 0, 0, 0, 0},
      {"99x", false, 1, 0, 0, 0},  // unknown type: counted, amounts left out
  };
  std::int64_t serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + (c.includeSr ? " with SR" : ""));
    // Clears the payment lines and the setting tables, so each case starts from its own single
    // line and its own setting.
    db_->database().exec("DELETE FROM SL1_SLS_ACC_HIS; DELETE FROM BA1_STR_TRM_BAS_DAT_ITM; "
                         "DELETE FROM BA1_STR_TRM_BAS_DAT");
    includeSr(c.includeSr);
    line(++serial, 1100, c.type);
    reports.updateDayReportHistory();
    auto row = section("001");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->totalSalesCount, c.count);
    EXPECT_EQ(row->totalSalesAmount, c.sales);
    EXPECT_EQ(row->totalCancelAmount, c.cancelled);
    EXPECT_EQ(row->totalRefundAmount, c.refunded);
    // The tip of 100 counts only where the line's amounts count.
    EXPECT_EQ(row->totalTipAmount, c.sales == 0 ? 0 : 100);
    auto daily = reports.getDailyReportHistory(kDay);
    EXPECT_EQ(daily->totalSalesAmount, c.sales);
    EXPECT_EQ(daily->totalSalesCount, c.count);
  }
}

// Section 001 gets 10000, because the type 11 line is left out. Section 002 gets 5000 − 2000 =
// 3000 in sales and −2000 cancelled. The daily row sums this to 13000 over 3 counted lines, and
// the drawer gives 10000 deposited − 3000 withdrawn = 7000 in cash.
TEST_F(ReportBLTest, SumsPerSectionAndTheDrawerMakeTheDailyRow) {
  line(1, 10000, "1", "001");
  line(2, 3000, "11", "001");  // a purchase never enters the daily totals
  line(3, 5000, "1", "002");
  line(4, -2000, "2", "002");
  auto& cashier = CashierBL::instance();
  cashier.addCashdrawLog(CashierBL_CASHDRAWLOG::CASHDRAWLOG_INPUTTYPE_PAYMENT, 10000, "", "", "01",
                         kTerminalId, std::nullopt);
  cashier.addCashdrawLog(CashierBL_CASHDRAWLOG::CASHDRAWLOG_INPUTTYPE_WITHDRAW, 3000, "", "", "01",
                         kTerminalId, std::nullopt);
  reports.updateDayReportHistory();
  EXPECT_EQ(section("001")->totalSalesAmount, 10000);
  EXPECT_EQ(section("001")->totalSalesCount, 1);
  EXPECT_EQ(section("002")->totalSalesAmount, 3000);
  EXPECT_EQ(section("002")->totalCancelAmount, -2000);
  EXPECT_EQ(section("002")->discountTotalAmount, 20);
  auto daily = reports.getDailyReportHistory(kDay);
  EXPECT_EQ(daily->totalSalesAmount, 13000);
  EXPECT_EQ(daily->totalSalesCount, 3);
  EXPECT_EQ(daily->totalCancelAmount, -2000);
  EXPECT_EQ(daily->cashDepositTotalAmount, 10000);
  EXPECT_EQ(daily->cashWithdrawalAmount, 3000);
  EXPECT_EQ(daily->posCashTotalAmount, 7000);
}

TEST_F(ReportBLTest, UploadAcknowledgementsAndTheDownloadPurge) {
  line(1, 1000, "1");
  reports.updateDayReportHistory();
  auto sent = reports.getDailyReportHistoryNotUploadList();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(reports.getDailyReportHistoryPaymentsNotUploadList().size(), 35u);
  // The stamps are taken here so that they can be sent as stale acknowledgements after the next
  // run.
  const std::string revision = *sent[0].lastRevisionDatetime;
  const std::string sectionRevision = *section("001")->lastRevisionDatetime;

  // Recomputed after it was sent: the late acknowledgement no longer marks it uploaded.
  clock_.set(clock_.now() + 1s);
  reports.updateDayReportHistory();
  reports.syncDailyReportHistory(kDay, 1001, revision, "SERVER1");
  EXPECT_EQ(reports.getDailyReportHistoryNotUploadList().size(), 1u);

  const std::string current = *reports.getDailyReportHistory(kDay)->lastRevisionDatetime;
  reports.syncDailyReportHistory(kDay, 1001, current, "SERVER2");
  reports.syncDailyReportHistoryPayments(kDay, 1001, "001", *section("001")->lastRevisionDatetime,
                                         "SERVER3");
  // Section 002 is acknowledged with section 001's old stamp, which it no longer carries, so it
  // stays unsent: 35 − 1 = 34 rows wait.
  reports.syncDailyReportHistoryPayments(kDay, 1001, "002", sectionRevision, "late");
  reports.syncDailyReportHistory("20200101", 1001, current, "gone");  // no row: nothing happens
  EXPECT_TRUE(reports.getDailyReportHistoryNotUploadList().empty());
  // An acknowledged row takes the server's revision as its stamp.
  EXPECT_EQ(reports.getDailyReportHistory(kDay)->lastRevisionDatetime, "SERVER2");
  EXPECT_EQ(section("001")->synchronizedYn, true);
  EXPECT_EQ(reports.getDailyReportHistoryPaymentsNotUploadList().size(), 34u);

  // The download purges the uploaded rows; the rebuild numbers the day's new rows after the
  // rows still waiting for upload.
  reports.addAll();
  EXPECT_FALSE(reports.getDailyReportHistory(kDay));
  EXPECT_FALSE(section("001"));
  EXPECT_EQ(reports.getDailyReportHistoryPayments(kDay).size(), 34u);
  reports.updateAllDayReportHistory({kDay});
  // The rebuilt section row is numbered after the 34 rows still present, which gives 1035. The
  // daily row gets 1001 again because none is left.
  EXPECT_EQ(section("001")->commonSerialNumber, 1001 + 34);
  EXPECT_EQ(section("001")->totalSalesAmount, 1000);
  EXPECT_EQ(reports.getDailyReportHistory(kDay)->commonSerialNumber, 1001);
  EXPECT_EQ(reports.getDailyReportHistory(kDay)->totalSalesAmount, 1000);
}

// A trigger aborts the update of the daily row. Section 001 keeps the 1000 of the first run
// instead of the new 1500, so the section rows of the failed run were undone as well.
TEST_F(ReportBLTest, AFailedRecomputationLeavesTheDaysRowsAsTheyWere) {
  line(1, 1000, "1");
  reports.updateDayReportHistory();
  line(2, 500, "1");
  // The daily row cannot be written: the per-payment rows of the same run are undone too.
  db_->database().exec(
      "CREATE TRIGGER refuse BEFORE UPDATE ON BI1_DAILY_RPT_HIS BEGIN "
      "SELECT RAISE(ABORT, 'disk says no'); END");
  EXPECT_THROW(reports.updateDayReportHistory(), std::exception);
  EXPECT_EQ(section("001")->totalSalesAmount, 1000);
  EXPECT_EQ(reports.getDailyReportHistory(kDay)->totalSalesAmount, 1000);
}

}  // namespace
}  // namespace pelmo
