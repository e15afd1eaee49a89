/*
 * Tests the shift DAO and the drawer count DAO: `shift` builds a shift of terminal "T1", drawer
 * "01" and cashier type "C", `cashCount` builds a count of business day 20240101, and each test
 * inserts its own rows before querying. Rows come in pairs that differ in one column (NULL against
 * a value, one terminal against another, start order against end order), so each expectation pins
 * down how a WHERE or ORDER BY clause treats them. Raw SQL through `exec` writes values the
 * inserts here never write, such as an upload flag of 2 or NULL serials. Failures of the
 * single-row queries and of the unique index are checked as SqliteError.
 */
#include "Database/Dao/CashierBankHistoryDao.h"

#include <gtest/gtest.h>

#include "Database/Dao/CashierBankHistoryBillDao.h"
#include "Database/testing/PosDatabaseTest.h"

namespace pelmo::dao {
namespace {

using entity::CashierBankHistory;
using entity::CashierBankHistoryBill;
using Ids = std::vector<std::string>;

// Day, serial, open/close section and times vary per test. Terminal and cashier type are fixed, so
// those filters match every shift unless a test changes them.
CashierBankHistory shift(std::string id, std::string day, std::int64_t serial, std::string section,
                         std::optional<std::string> start, std::optional<std::string> end = {}) {
  CashierBankHistory s;
  s.id = std::move(id);
  s.commonDate = std::move(day);
  s.commonSerialNumber = serial;
  s.cashdrawSectionCode = "01";
  s.storeTerminalId = "T1";
  s.businessOpenCloseSectionCode = std::move(section);
  s.cashierTypeCode = "C";
  s.businessStartDatetime = std::move(start);
  s.businessEndDatetime = std::move(end);
  s.synchronizedYn = false;
  return s;
}

class CashierBankHistoryDaoTest : public testing::PosDatabaseTest {
 protected:
  CashierBankHistoryDao& shifts() { return db_->cashierBankHistoryDao(); }
  CashierBankHistoryBillDao& counts() { return db_->cashierBankHistoryBillDao(); }
};

TEST_F(CashierBankHistoryDaoTest, UploadFlagsMatchOnlyTheirValue) {
  auto a = shift("A", "d", 1, "0", "1");
  auto b = shift("B", "d", 2, "0", "2");
  b.synchronizedYn = true;
  auto c = shift("C", "d", 3, "0", "3");
  c.synchronizedYn.reset();
  auto two = shift("D", "d", 4, "0", "4");
  shifts().insertAll(std::vector{a, b, c, two});
  // Raw SQL stores 2, a value the helper's boolean flag never produces.
  exec("UPDATE BI1_CSHR_BNK_HIS SET SYNCD_YN = 2 WHERE ID = 'D'");
  // Only A matches false and only B matches true, because C's NULL and D's 2 equal neither 0 nor
  // 1.
  EXPECT_EQ(ids(shifts().findAllBySynchronizedYn(false)), Ids{"A"});
  EXPECT_EQ(ids(shifts().findAllBySynchronizedYn(true)), Ids{"B"});
  // D's stored 2 still reads back as true.
  EXPECT_EQ(shifts().findById("D")->synchronizedYn, true);
  // C's NULL flag reads back as an empty optional.
  EXPECT_FALSE(shifts().findById("C")->synchronizedYn.has_value());
}

TEST_F(CashierBankHistoryDaoTest, OpenAndClosedShiftsOfATerminal) {
  // N is closed but its section is then cleared to NULL, and X is open on terminal "T2". Both must
  // stay out of every T1 list below.
  auto nullSection = shift("N", "d", 9, "1", "20240101090000000");
  nullSection.businessOpenCloseSectionCode.reset();
  auto otherTerminal = shift("X", "d", 8, "0", "20240101100000000");
  otherTerminal.storeTerminalId = "T2";
  shifts().insertAll(std::vector{shift("O1", "d", 1, "0", "20240101080000000"),
                                 shift("O2", "d", 2, "0", "20240101120000000"),
                                 shift("K1", "d", 3, "1", "20240101070000000", "20240101110000000"),
                                 shift("K2", "d", 4, "1", "20240101060000000", "20240101130000000"),
                                 nullSection, otherTerminal});
  EXPECT_EQ(ids(shifts().findAllByBusinessOpenCloseSectionCodeAndCashierTypeCodeAndStoreTerminalId(
                "0", "C", "T1")),
            (Ids{"O2", "O1"}));
  // "!=" never matches a NULL section; start order against end order.
  EXPECT_EQ(
      ids(shifts().findAllByBusinessOpenCloseSectionCodeNotAndCashierTypeCodeAndStoreTerminalId(
          "0", "C", "T1")),
      (Ids{"K1", "K2"}));
  // The same closed shifts K1 and K2, now ordered by end time: K2 ends at 13:00 and K1 at 11:00,
  // so the order flips against the start-ordered list above.
  EXPECT_EQ(ids(shifts().findAllByBusinessOpenCloseSectionCodeNotAndStoreTerminalId("0", "T1")),
            (Ids{"K2", "K1"}));
}

TEST_F(CashierBankHistoryDaoTest, ClosedShiftsWithinAPeriod) {
  // C is closed but has cancel serial 1, N gets NULL serials below, OPEN has no end time, and
  // EARLY starts one millisecond before the lower bound.
  auto cancelled = shift("C", "d", 3, "1", "20240102000000000", "20240102100000000");
  cancelled.cancelSerialNumber = 1;
  auto nullSerials = shift("N", "d", 4, "1", "20240102000000000", "20240102110000000");
  shifts().insertAll(
      std::vector{shift("LOW", "d", 1, "1", "20240101000000000", "20240101230000000"),
                  shift("HIGH", "d", 2, "1", "20240102000000000", "20240103000000000"), cancelled,
                  nullSerials, shift("OPEN", "d", 5, "1", "20240102000000000"),
                  shift("EARLY", "d", 6, "1", "20231231235959999", "20240101010000000")});
  exec("UPDATE BI1_CSHR_BNK_HIS SET CNCL_SNO = NULL, SHIFT_SNO = NULL WHERE ID = 'N'");
  // A NULL cancel or shift serial reads as 0 and the empty text, yet does not match them.
  EXPECT_EQ(shifts().findById("N")->cancelSerialNumber, 0);
  EXPECT_EQ(shifts().findById("N")->shiftSerialNumber, "");
  auto found =
      shifts()
          .findAllByBusinessOpenCloseSectionCodeNotAndCashierTypeCodeAndBusinessStartDatetimeAndBusinessEndDatetimeAndCancelSerialNumberAndShiftSerialNumberAndStoreTerminalId(
              "0", "C", "20240101000000000", "20240103000000000", 0, "", "T1");
  // HIGH ends exactly at the upper bound and is kept. C fails cancel serial 0, N fails both
  // serials, OPEN fails with its NULL end and EARLY with its start, which leaves HIGH then LOW by
  // latest end.
  EXPECT_EQ(ids(found), (Ids{"HIGH", "LOW"}));
}

TEST_F(CashierBankHistoryDaoTest, StartTimesBoundTheListAndTheLatestShift) {
  // An empty table gives an empty optional, not an error.
  EXPECT_FALSE(shifts().findOrderByBusinessStartDatetime());
  shifts().insertOne(shift("NULL", "d", 9, "0", std::nullopt));
  // A lone shift with a NULL start is still the result.
  EXPECT_EQ(idOf(shifts().findOrderByBusinessStartDatetime()), "NULL");
  shifts().insertAll(std::vector{shift("A", "d", 1, "0", "20240101000000000"),
                                 shift("B", "d", 2, "0", "20240102000000000"),
                                 shift("C", "d", 3, "0", "20240103000000000")});
  // C wins and the NULL shift drops behind, since SQLite sorts NULL lowest and descending order
  // puts it last.
  EXPECT_EQ(idOf(shifts().findOrderByBusinessStartDatetime()), "C");
  struct Case {
    const char* from;
    const char* to;
    Ids expected;
  };
  // The starts fall at midnight of three days. The first range includes both bounds, the second
  // moves its lower bound one millisecond past A, and the third is reversed and finds nothing. The
  // NULL-start shift never falls in a range.
  for (const Case& c : {Case{"20240101000000000", "20240102000000000", {"A", "B"}},
                        Case{"20240101000000001", "20240103000000000", {"B", "C"}},
                        Case{"20240103000000000", "20240101000000000", {}}}) {
    auto found = ids(shifts().findBetween(c.from, c.to));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.expected) << c.from << ".." << c.to;
  }
}

TEST_F(CashierBankHistoryDaoTest, ShiftsOfADayAndByKey) {
  EXPECT_TRUE(shifts().findAllByCommonDate("20240101").empty());
  shifts().insertAll(std::vector{shift("A", "20240101", 1, "0", "1"),
                                 shift("B", "20240101", 2, "0", "2"),
                                 shift("C", "20240102", 1, "0", "3")});
  EXPECT_EQ(shifts().findAllByCommonDate("20240101").size(), 2u);
  // B is day 20240101, serial 2, drawer "01", so asking for drawer "02" below finds nothing.
  EXPECT_EQ(idOf(shifts().findAllByCommonDateAndCommonSerialNumberAndCashdrawSectionCode("20240101",
                                                                                         2, "01")),
            "B");
  EXPECT_EQ(idOf(shifts().findAllByCommonDateAndCommonSerialNumberAndCashdrawSectionCode("20240101",
                                                                                         2, "02")),
            "none");
  // Insert or replace meets the unique index: the shift of the same day, serial and drawer
  // under another id goes.
  shifts().insertOne(shift("B2", "20240101", 2, "0", "2"));
  // B2 holds B's day, serial and drawer under another id, so the replace removed B.
  EXPECT_EQ(idOf(shifts().findById("B")), "none");
  // An update onto another row's day, serial and drawer aborts and changes nothing.
  auto moved = *shifts().findById("A");
  // Serial 2 makes the copy of A collide with B2 on the unique index.
  moved.commonSerialNumber = 2;
  EXPECT_THROW(shifts().updateOne(moved), sqlite::SqliteError);
  // The aborted update leaves A's stored serial at 1.
  EXPECT_EQ(shifts().findById("A")->commonSerialNumber, 1);
}

// Builds a drawer count. A nullopt count serial stores NULL, and the tests use section "0" for
// opening counts and "1" for closing ones.
CashierBankHistoryBill cashCount(std::string id, std::int64_t serial, std::string drawer,
                                 std::optional<std::int64_t> billSerial, std::string section) {
  CashierBankHistoryBill c;
  c.id = std::move(id);
  c.commonDate = "20240101";
  c.commonSerialNumber = serial;
  c.cashdrawSectionCode = std::move(drawer);
  c.billSerialNumber = billSerial;
  c.businessOpenCloseSectionCode = std::move(section);
  c.synchronizedYn = false;
  return c;
}

TEST_F(CashierBankHistoryDaoTest, TheLatestCountOfAShiftAndItsClosingCount) {
  EXPECT_TRUE(
      counts()
          .findAllByCommonDateAndCommonSerialNumberAndCashdrawSectionCode("20240101", 1, "01")
          .empty());
  // With no other count present, the one with a NULL count serial is returned. It sorts last once
  // numbered counts exist.
  counts().insertOne(cashCount("NULL", 1, "01", std::nullopt, "0"));
  EXPECT_EQ(ids(counts().findAllByCommonDateAndCommonSerialNumberAndCashdrawSectionCode("20240101",
                                                                                        1, "01")),
            Ids{"NULL"});
  // A (serial 9, opening) and B (10, closing) belong to shift 1 in drawer "01". C (11) is in
  // drawer "02" and must not count as drawer "01"'s latest.
  counts().insertAll(std::vector{cashCount("A", 1, "01", 9, "0"), cashCount("B", 1, "01", 10, "1"),
                                 cashCount("C", 1, "02", 11, "0")});
  // The count serial compares as a number: 10 above 9.
  EXPECT_EQ(ids(counts().findAllByCommonDateAndCommonSerialNumberAndCashdrawSectionCode("20240101",
                                                                                        1, "01")),
            Ids{"B"});
  EXPECT_EQ(
      idOf(counts().findByCommonDateAndCommonSerialNumberAndCashdrawSectionCodeAndBillSerialNumber(
          "20240101", 1, "01", 9)),
      "A");
  // The only shift-1 count outside section "0" is B, so B is the closing count, whatever its
  // drawer.
  EXPECT_EQ(idOf(counts().findByCommonDateAndCommonSerialNumberAndBusinessOpenCloseSectionCodeNot(
                "20240101", 1, "0")),
            "B");
  // An open shift (only opening counts) has no closing count; two closing counts fail.
  EXPECT_EQ(idOf(counts().findByCommonDateAndCommonSerialNumberAndBusinessOpenCloseSectionCodeNot(
                "20240101", 2, "0")),
            "none");
  // D is a second closing count of shift 1, in drawer "02", so the single-row query now meets two
  // rows.
  counts().insertOne(cashCount("D", 1, "02", 12, "1"));
  EXPECT_THROW(counts().findByCommonDateAndCommonSerialNumberAndBusinessOpenCloseSectionCodeNot(
                   "20240101", 1, "0"),
               sqlite::SqliteError);
  auto synced = cashCount("S", 3, "01", 1, "0");
  synced.synchronizedYn = true;
  counts().insertOne(synced);
  EXPECT_EQ(ids(counts().findAllBySynchronizedYn(true)), Ids{"S"});
  // The unsynced counts are NULL, A, B, C and D: five.
  EXPECT_EQ(counts().findAllBySynchronizedYn(false).size(), 5u);
}

}  // namespace
}  // namespace pelmo::dao
