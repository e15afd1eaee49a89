/*
 * Tests the payment line, its details and its tip: id formats and missing-key errors, rounded
 * discount totals, approval date fallbacks, the UUID ids of approval log rows, and the details
 * lookup and update against a temporary POS database. Only the last test opens a database, and it
 * empties posDatabaseSlot again when done.
 */
#include "Database/Entity/SalesAccountHistory.h"

#include <gtest/gtest.h>

#include <regex>

#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesAccountHistoryDetailsDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Entity/ApprovalMaster.h"
#include "Database/Entity/ApprovalSrLog.h"
#include "Database/Entity/SalesAccountHistoryDetails.h"
#include "Database/Entity/SalesAccountHistoryTip.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/testing/TempDatabaseFolder.h"

namespace pelmo::entity {
namespace {

using namespace std::chrono_literals;

// Builds any of the keyed record types with the three key fields as given; passing none leaves a
// part unset for the error tests.
template <class R>
R keyed(std::optional<std::string> day, std::optional<std::int64_t> sale,
        std::optional<std::int64_t> payment) {
  R r;
  r.commonDate = std::move(day);
  r.saleSerialNumber = sale;
  r.salesAccountSerialNumber = payment;
  return r;
}

TEST(PaymentRecordsTest, IdsOfALineItsDetailsAndItsTip) {
  struct Case {
    std::int64_t sale;
    std::int64_t payment;
    std::string id, complex, tip;
  };
  // The first case keeps a sale number wider than four digits whole; the second pads 101 to 0101
  // and 1 to 00001; the third keeps a six-digit payment number uncut. The tip id differs from the
  // line id only in its first separator.
  const std::vector<Case> cases = {
      {370509101, 1, "D_370509101_00001", "D_370509101_1", "D+370509101_00001"},
      {101, 1, "D_0101_00001", "D_101_1", "D+0101_00001"},
      {5, 123456, "D_0005_123456", "D_5_123456", "D+0005_123456"},
  };
  for (const Case& c : cases) {
    auto line = keyed<SalesAccountHistory>("D", c.sale, c.payment);
    line.createId();
    EXPECT_EQ(line.id, c.id);
    EXPECT_EQ(line.getComplexId(), c.complex);
    auto details = keyed<SalesAccountHistoryDetails>("D", c.sale, c.payment);
    details.createId();
    EXPECT_EQ(details.id, line.id);
    auto tip = keyed<SalesAccountHistoryTip>("D", c.sale, c.payment);
    tip.createId();
    EXPECT_EQ(tip.id, c.tip);
  }
}

TEST(PaymentRecordsTest, AMissingIdPartIsAnErrorAndLeavesTheRecord) {
  auto line = keyed<SalesAccountHistory>(std::nullopt, 1, 1);
  line.id = "kept";
  EXPECT_THROW(line.createId(), std::invalid_argument);
  EXPECT_THROW(line.getComplexId(), std::invalid_argument);
  // The throw comes before the assignment, so the earlier id survives.
  EXPECT_EQ(line.id, "kept");
  auto details = keyed<SalesAccountHistoryDetails>("D", 1, std::nullopt);
  EXPECT_THROW(details.createId(), std::invalid_argument);
  EXPECT_FALSE(details.id);
  auto tip = keyed<SalesAccountHistoryTip>("D", std::nullopt, 1);
  EXPECT_THROW(tip.createId(), std::invalid_argument);
  EXPECT_FALSE(tip.id);
}

// At zero decimal places, half up, each term rounds first: 100.4 and 200.4 give 100 + 200 = 300,
// and 999.6 gives 1000, so the order total is 1300; the unset change amount reads 0.
TEST(PaymentRecordsTest, DiscountTotalsAddRoundedTerms) {
  SalesAccountHistory line;
  line.menuDiscountAmount = 100.4;
  line.orderDiscountAmount = 200.4;
  line.totalAmount = 999.6;
  EXPECT_EQ(line.getTotalDiscountAmount(), 300.0);
  EXPECT_EQ(line.getOrderTotalAmount(), 1300.0);
  EXPECT_EQ(line.getChangeAmount(), 0.0);
}

TEST(PaymentRecordsTest, ApprovalDatesFallBackToNowOnlyWhenEmpty) {
  TestClock clock(LocalDateTime(
      std::chrono::sys_days(std::chrono::year(2024) / 5 / 1).time_since_epoch() + 9h + 8min + 7s));
  ScopedClock scoped(clock);
  SalesAccountHistory line;
  // An empty text falls back to the fixed clock to the second and none does the same, while a real
  // date and a text of blanks are kept as given.
  line.setApprovalDate("");
  EXPECT_EQ(line.approvalDate, "20240501090807");
  line.setApprovalDatePrimaryPattern(std::nullopt);
  EXPECT_EQ(line.approvalDatePrimaryPattern, "20240501090807");
  line.setApprovalDate("20230101010101");
  EXPECT_EQ(line.approvalDate, "20230101010101");
  line.setApprovalDatePrimaryPattern("  ");
  EXPECT_EQ(line.approvalDatePrimaryPattern, "  ");
}

TEST(PaymentRecordsTest, ApprovalLogRowsGetFreshVersion4Uuids) {
  const std::regex v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  ApprovalMaster begin;
  ApprovalMaster end;
  begin.approvalTransactionNumber = end.approvalTransactionNumber = "T1";
  begin.createId();
  end.createId();
  ApprovalSrLog log;
  log.createId();
  for (const auto* id : {&begin.id, &end.id, &log.id}) {
    ASSERT_TRUE(id->has_value());
    EXPECT_TRUE(std::regex_match(**id, v4)) << **id;
  }
  // Two rows with the same transaction number still get different ids.
  EXPECT_NE(begin.id, end.id);
}

TEST(PaymentRecordsTest, DetailsLoadAndUpdateThroughTheSlot) {
  pelmo::testing::TempDatabaseFolder folder;
  auto line = keyed<SalesAccountHistory>("D", 1, 1);
  line.createId();
  // The slot is still empty here, so the lookup fails before any query runs.
  EXPECT_THROW(line.getSaleACDetail(), DatabaseNotOpen);
  posDatabaseSlot.set(PosDatabaseFactory::databaseBuilder("pandro-Q.db").build());
  auto& db = posDatabaseSlot.get();
  db.salesAccountHistoryDao().insertOne(line);
  EXPECT_FALSE(line.getSaleACDetail());
  auto details = keyed<SalesAccountHistoryDetails>("D", 1, 1);
  details.createId();
  details.data19 = "memo";
  db.salesAccountHistoryDetailsDao().insertOne(details);
  EXPECT_EQ(line.getSaleACDetail()->data19, "memo");
  line.receiptNumber = "R1";
  line.update();
  EXPECT_EQ(db.salesAccountHistoryDao().findById(*line.id)->receiptNumber, "R1");
  SalesAccountHistory idless;
  // With the database now open, the missing id is what throws.
  EXPECT_THROW(idless.getSaleACDetail(), std::invalid_argument);
  // Empties the slot so later tests again see no database.
  posDatabaseSlot.set(nullptr);
}

}  // namespace
}  // namespace pelmo::entity
