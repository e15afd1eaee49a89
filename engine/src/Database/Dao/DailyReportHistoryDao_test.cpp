/*
 * Tests the daily report DAO and its payments DAO. `report` and `payment` build rows of business
 * day 20240101 whose registration time, upload flag and state may be NULL, and each test inserts
 * the rows it reads back. The report tests cover the upload queries, the state filter, the key
 * query that ignores the terminal, and insert or replace on the unique index, checked through a
 * `RecordProbe` of the raw table. The payment tests cover the day queries and show that a list
 * update runs as one unit, undone as a whole when one row breaks the unique index.
 */
#include "Database/Dao/DailyReportHistoryDao.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Database/Dao/DailyReportHistoryPaymentsDao.h"
#include "Database/testing/PosDatabaseTest.h"
#include "Database/testing/RecordProbe.h"

namespace pelmo::dao {
namespace {

using entity::DailyReportHistory;
using entity::DailyReportHistoryPayments;
using Ids = std::vector<std::string>;

// A nullopt for registration time, upload flag or state stores NULL. The state defaults to "00".
DailyReportHistory report(std::string id, std::string terminal, std::int64_t serial,
                          std::optional<std::string> registered, std::optional<bool> synced,
                          std::optional<std::string> state = "00") {
  DailyReportHistory r;
  r.id = std::move(id);
  r.storeTerminalId = std::move(terminal);
  r.commonDate = "20240101";
  r.commonSerialNumber = serial;
  r.firstRegistrationDatetime = std::move(registered);
  r.synchronizedYn = synced;
  r.stateCode = std::move(state);
  return r;
}

// Payments belong to terminal T1 and are not yet uploaded. With terminal and day, the serial and
// section make up the unique key the last test collides on.
DailyReportHistoryPayments payment(std::string id, std::string section, std::int64_t serial,
                                   std::optional<std::string> state = "00") {
  DailyReportHistoryPayments p;
  p.id = std::move(id);
  p.storeTerminalId = "T1";
  p.commonDate = "20240101";
  p.commonSerialNumber = serial;
  p.paymentSectionCode = std::move(section);
  p.synchronizedYn = false;
  p.stateCode = std::move(state);
  return p;
}

class DailyReportHistoryDaoTest : public testing::PosDatabaseTest {
 protected:
  DailyReportHistoryDao& reports() { return db_->dailyReportHistoryDao(); }
  DailyReportHistoryPaymentsDao& payments() { return db_->dailyReportHistoryPaymentsDao(); }
};

TEST_F(DailyReportHistoryDaoTest, UploadQueriesOfTheReportRows) {
  reports().insertOne(report("NEW", "T1", 1, "20240101120000000", false));
  reports().insertOne(report("OLD", "T1", 2, "20240101080000000", false));
  reports().insertOne(report("NOTIME", "T1", 3, std::nullopt, false));
  reports().insertOne(report("SENT", "T1", 4, "20240101070000000", true));
  reports().insertOne(report("NULLFLAG", "T1", 5, "20240101060000000", std::nullopt));
  reports().insertOne(report("TWO", "T1", 6, "20240101090000000", true));
  // TWO's flag becomes 2, a value the helper never writes.
  exec("UPDATE BI1_DAILY_RPT_HIS SET SYNCD_YN = 2 WHERE ID = 'TWO'");
  // Not 1 is not yet uploaded (2 included, NULL neither), oldest first, no time first.
  EXPECT_EQ(ids(reports().findAllBySynchronizedYnNot()), (Ids{"NOTIME", "OLD", "TWO", "NEW"}));
  // Only SENT holds exactly 1: TWO's 2 and NULLFLAG's NULL are left out.
  EXPECT_EQ(ids(reports().findAllBySynchronizedYn()), Ids{"SENT"});
  reports().deleteAll(reports().findAllBySynchronizedYn());
  // Deleting the one uploaded row leaves the other five.
  EXPECT_EQ(rowCount("BI1_DAILY_RPT_HIS"), 5);
}

TEST_F(DailyReportHistoryDaoTest, DayQueriesLeaveOutDeletedAndStatelessRows) {
  reports().insertOne(report("A", "T1", 1, "1", false));
  reports().insertOne(report("DEL", "T1", 2, "1", false, "99"));
  reports().insertOne(report("NULL", "T1", 3, "1", false, std::nullopt));
  // DEL fails on its state "99", and NULL fails because a NULL state never satisfies "!=".
  EXPECT_EQ(ids(reports().findAllByCommonDateAndStateCode("20240101", "99")), Ids{"A"});
  EXPECT_EQ(idOf(reports().findByCommonDateAndCommonSerialNumber("20240101", 1)), "A");
  // The terminal is not part of the key query: two terminals' rows make it fail.
  reports().insertOne(report("B", "T2", 1, "1", false));
  EXPECT_THROW(reports().findByCommonDateAndCommonSerialNumber("20240101", 1), sqlite::SqliteError);
  // Insert or replace on terminal, day and serial removes the stored row of another id.
  reports().insertOne(report("A2", "T1", 1, "1", false));
  testing::RecordProbe<DailyReportHistory> rows(db_->sharedDatabase());
  // A is gone and A2 is listed after the others. B of terminal T2 keeps its row because its
  // terminal differs.
  EXPECT_EQ(ids(rows.all()), (Ids{"DEL", "NULL", "B", "A2"}));
}

TEST_F(DailyReportHistoryDaoTest, PaymentRowsOfADay) {
  payments().insertAll(std::vector{payment("CASH", "01", 1), payment("CARD", "02", 2),
                                   payment("DEL", "02", 3, "99"),
                                   payment("NULL", "02", 4, std::nullopt)});
  // Of the three section "02" rows, DEL fails on its state and NULL on its NULL state.
  EXPECT_EQ(
      ids(payments().findAllByCommonDateAndPaymentSectionCodeAndStateCode("20240101", "02", "99")),
      Ids{"CARD"});
  auto day = ids(payments().findAllByCommonDateAndStateCode("20240101", "99"));
  std::sort(day.begin(), day.end());
  EXPECT_EQ(day, (Ids{"CARD", "CASH"}));
  EXPECT_EQ(idOf(payments().findAllByCommonDateAndCommonSerialNumberAndPaymentSectionCode(
                "20240101", 2, "02")),
            "CARD");
}

TEST_F(DailyReportHistoryDaoTest, PaymentListWritesAreAllOrNothing) {
  // An empty list runs no statement.
  payments().insertAll(std::vector<DailyReportHistoryPayments>{});
  payments().updateAll(std::vector<DailyReportHistoryPayments>{});
  payments().deleteAll(std::vector<DailyReportHistoryPayments>{});
  // Zero changes shows that none of the three empty list calls touched the table.
  EXPECT_EQ(db_->database().changes(), 0);

  // Inserted and then updated, as the recomputation does: the update's values win; an id
  // that is not stored changes nothing.
  auto cash = payment("CASH", "01", 1);
  auto card = payment("CARD", "02", 2);
  payments().insertAll(std::vector{cash, card});
  cash.totalSalesAmount = 1000;
  card.totalSalesAmount = 2000;
  // GHOST has no stored row, so its update matches nothing and the table keeps two rows.
  payments().updateAll(std::vector{cash, card, payment("GHOST", "03", 3)});
  EXPECT_EQ(rowCount("BI1_DAILY_RPT_HIS_PAYMENTS"), 2);
  EXPECT_EQ(payments()
                .findAllByCommonDateAndCommonSerialNumberAndPaymentSectionCode("20240101", 2, "02")
                ->totalSalesAmount,
            2000);

  // The second update would share terminal, day, serial and section with CASH: the first
  // update is undone with it.
  auto cardChanged = card;
  cardChanged.totalSalesAmount = 1;
  auto clash = card;
  clash.commonSerialNumber = 1;
  clash.paymentSectionCode = "01";
  // cardChanged and clash share CARD's id. The first sets its amount to 1, and the second moves it
  // onto CASH's serial 1 and section "01".
  EXPECT_THROW(payments().updateAll(std::vector{cardChanged, clash}), sqlite::SqliteError);
  // CARD still holds 2000, not 1, because the failing update took the list's first update back
  // with it.
  EXPECT_EQ(payments()
                .findAllByCommonDateAndCommonSerialNumberAndPaymentSectionCode("20240101", 2, "02")
                ->totalSalesAmount,
            2000);
}

}  // namespace
}  // namespace pelmo::dao
