/*
 * Checks the cash in/out movement queries against a real table. Each test starts from the same six
 * movements of one day and drawer, built by `movement`, and reads results back as sorted id lists,
 * so the row order SQLite returns does not matter. The fixture rows differ in one column at a time
 * (a deleted state, a NULL state, a NULL registration time), so each expectation shows which of
 * these a query lets through. The last test adds rows and raw SQL updates on top of the fixture to
 * cover the sales link, the upload flag and the unique index.
 */
#include "Database/Dao/CashdrawCashInOutHistoryDao.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Database/testing/PosDatabaseTest.h"

namespace pelmo::dao {
namespace {

using entity::CashdrawCashInOutHistory;
using Ids = std::vector<std::string>;

// Builds a movement of business day 20240101 in drawer "01", not yet uploaded. The state defaults
// to "00", and passing std::nullopt for it or for the registration time stores NULL.
CashdrawCashInOutHistory movement(std::string id, std::int64_t serial, std::string type,
                                  std::optional<std::string> registered,
                                  std::optional<std::string> state = "00") {
  CashdrawCashInOutHistory m;
  m.id = std::move(id);
  m.commonDate = "20240101";
  m.commonSerialNumber = serial;
  m.cashdrawSectionCode = "01";
  m.inOutTypeCode = std::move(type);
  m.firstRegistrationDatetime = std::move(registered);
  m.stateCode = std::move(state);
  m.synchronizedYn = false;
  return m;
}

// Sorts a copy of the ids, for queries whose SQL fixes no order.
Ids sorted(Ids ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

class CashdrawCashInOutHistoryDaoTest : public testing::PosDatabaseTest {
 protected:
  CashdrawCashInOutHistoryDaoTest() {
    // Six movements: LOW, MID and HIGH at 08:00, 09:00 and 10:00 with types "1" to "3". DELETED
    // and NOSTATE share MID's time with type "1" and states "99" and NULL, and NOTIME has no
    // registration time.
    movements().insertAll(std::vector{
        movement("LOW", 1, "1", "20240101080000000"), movement("MID", 2, "2", "20240101090000000"),
        movement("HIGH", 3, "3", "20240101100000000"),
        movement("DELETED", 4, "1", "20240101090000000", "99"),
        movement("NOSTATE", 5, "1", "20240101090000000", std::nullopt),
        movement("NOTIME", 6, "1", std::nullopt)});
  }
  CashdrawCashInOutHistoryDao& movements() { return db_->cashdrawCashInOutHistoryDao(); }
};

TEST_F(CashdrawCashInOutHistoryDaoTest, RegistrationPeriodIncludesBothBoundsAndLeavesOutDeleted) {
  struct Case {
    const char* from;
    const char* to;
    Ids expected;
  };
  // In the first case the bounds equal LOW's and HIGH's times and both come back, while DELETED
  // ("99"), NOSTATE (a NULL state fails "!=") and NOTIME (NULL time) stay out. In the second,
  // bounds one millisecond inside leave only MID. In the third, a reversed range finds nothing.
  for (const Case& c : {Case{"20240101080000000", "20240101100000000", {"HIGH", "LOW", "MID"}},
                        Case{"20240101080000001", "20240101095959999", {"MID"}},
                        Case{"20240101100000000", "20240101080000000", {}}}) {
    EXPECT_EQ(
        sorted(ids(movements().findAllByCashdrawSectionCodeAndFirstRegistrationDatetimeAndStateCode(
            "01", c.from, c.to, "99"))),
        c.expected)
        << c.from;
  }
}

TEST_F(CashdrawCashInOutHistoryDaoTest, InOutTypesAreAnInListAfterTheFixedArguments) {
  struct Case {
    std::vector<std::string> types;
    Ids expected;
  };
  // Every case spans the whole day, so only the type list and the state filter decide. The list
  // order does not matter, and an empty list matches no movement.
  for (const Case& c : {Case{{"1", "2"}, {"LOW", "MID"}}, Case{{"2"}, {"MID"}},
                        Case{{"3", "1", "2"}, {"HIGH", "LOW", "MID"}}, Case{{}, {}}}) {
    EXPECT_EQ(
        sorted(ids(
            movements()
                .findAllByCashdrawSectionCodeAndFirstRegistrationDatetimeAndStateCodeAndInOutTypeCode(
                    "01", "20240101000000000", "20240101235959999", "99", c.types))),
        c.expected);
  }
}

TEST_F(CashdrawCashInOutHistoryDaoTest, DayQueries) {
  // Every state of the day, deleted and NULL included.
  EXPECT_EQ(movements().findAllByCommonDate("20240101").size(), 6u);
  // The four type "1" movements are LOW, DELETED, NOSTATE and NOTIME. DELETED and NOSTATE fail the
  // state filter, while NOTIME passes because this query does not look at the registration time.
  EXPECT_EQ(sorted(ids(movements().findAllByCommonDateAndStateCodeAndInOutTypeCode("20240101", "99",
                                                                                   "1"))),
            (Ids{"LOW", "NOTIME"}));
  EXPECT_EQ(idOf(movements().findByCommonDateAndCommonSerialNumber("20240101", 2)), "MID");
  // No movement has serial 9, so the result is empty and reads as "none".
  EXPECT_EQ(idOf(movements().findByCommonDateAndCommonSerialNumber("20240101", 9)), "none");
}

TEST_F(CashdrawCashInOutHistoryDaoTest, SalesLinkAndUploadFlags) {
  auto linked = movement("L", 7, "1", "20240101120000000");
  linked.salesLink = "20240101_1_1";
  linked.synchronizedYn = true;
  movements().insertOne(linked);
  EXPECT_EQ(idOf(movements().findOrderBySalesLink("20240101_1_1")), "L");
  EXPECT_EQ(ids(movements().findAllBySynchronizedYn(true)), Ids{"L"});
  exec("UPDATE BI1_CDRW_CASH_IO_HIS SET SYNCD_YN = NULL WHERE ID = 'LOW'");
  // LOW's flag is now NULL, which is neither true nor false, and L is true, so only the other five
  // fixture rows match false.
  EXPECT_EQ(movements().findAllBySynchronizedYn(false).size(), 5u);
  // Two movements with one link fail the single-row query.
  auto twin = linked;
  twin.id = "L2";
  // A new serial keeps the twin clear of the day-and-serial index, so only the shared link sets it
  // apart from a normal insert.
  twin.commonSerialNumber = 8;
  movements().insertOne(twin);
  EXPECT_THROW(movements().findOrderBySalesLink("20240101_1_1"), sqlite::SqliteError);
  // Same day and serial under another id: insert or replace removes the stored movement.
  movements().insertOne(movement("MID2", 2, "2", "20240101090000000"));
  EXPECT_EQ(idOf(movements().findByCommonDateAndCommonSerialNumber("20240101", 2)), "MID2");
  // The six fixture rows plus L and L2 make eight, because MID2 took MID's place instead of adding
  // a row.
  EXPECT_EQ(rowCount("BI1_CDRW_CASH_IO_HIS"), 8);
}

}  // namespace
}  // namespace pelmo::dao
