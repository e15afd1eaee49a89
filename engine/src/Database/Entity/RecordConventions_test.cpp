/*
 * Tests the shared record helpers against a fixed clock: how updateTime stamps records with and
 * without a sync flag, money rounding at two scales, and the id builders. Each test runs with
 * employee E1 and the fixed clock installed, and the fixture puts the employee and the money
 * settings back afterwards.
 */
#include "Database/Entity/RecordConventions.h"

#include <gtest/gtest.h>

#include "Database/Entity/OrderHistoryDeletion.h"
#include "Database/Entity/OrderHistoryItem.h"
#include "Database/Entity/SalesHistory.h"

namespace pelmo::entity {
namespace {

using namespace std::chrono_literals;

class RecordConventionsTest : public ::testing::Test {
 protected:
  // clock_ is declared before scoped_, so it is built first and outlives the ScopedClock that
  // installs it; swapping the two fields would hand scoped_ a clock not yet built.
  RecordConventionsTest()
      : clock_(LocalDateTime(
            std::chrono::sys_days(std::chrono::year(2024) / 5 / 1).time_since_epoch() + 13h + 4min +
            5s + 6ms)),
        scoped_(clock_) {
    currentEmployeeId = "E1";
  }
  // Resets the globals the tests change, so money(1234.5) in later tests again rounds at zero
  // places, half up, to 1235.
  ~RecordConventionsTest() override {
    currentEmployeeId.reset();
    MonetaryCalculator::decimalPlaces = 0;
    MonetaryCalculator::roundingMode = Decimal::kHalfUp;
  }
  TestClock clock_;
  ScopedClock scoped_;
};

TEST_F(RecordConventionsTest, UpdateTimeStampsANewRecord) {
  SalesHistory sale;
  updateTime(sale);
  EXPECT_EQ(sale.synchronizedYn, false);
  EXPECT_EQ(sale.firstRegistrantId, "E1");
  EXPECT_EQ(sale.firstRegistrationDatetime, "20240501130405006");
  EXPECT_EQ(sale.lastRevisionDatetime, sale.firstRegistrationDatetime);
  EXPECT_EQ(sale.lastReviserId, "E1");
  EXPECT_EQ(sale.stateCode, "00");
}

TEST_F(RecordConventionsTest, UpdateTimeKeepsFirstStampsEmptyTextsAndADeletedState) {
  SalesHistory sale;
  // An empty registrant id is set, not none, so updateTime keeps it; only the reviser, the
  // revision time and the sync flag change.
  sale.firstRegistrantId = "";
  sale.firstRegistrationDatetime = "20230101000000000";
  sale.stateCode = "99";
  sale.synchronizedYn = true;
  currentEmployeeId = "E2";
  updateTime(sale);
  EXPECT_EQ(sale.firstRegistrantId, "");
  EXPECT_EQ(sale.firstRegistrationDatetime, "20230101000000000");
  EXPECT_EQ(sale.lastReviserId, "E2");
  EXPECT_EQ(sale.lastRevisionDatetime, "20240501130405006");
  EXPECT_EQ(sale.stateCode, "99");
  EXPECT_EQ(sale.synchronizedYn, false);

  currentEmployeeId.reset();
  OrderHistoryItem line;  // no synchronisation flag
  updateTime(line);
  EXPECT_FALSE(line.lastReviserId.has_value());
  OrderHistoryDeletion mark;
  updateTime(mark);
  EXPECT_EQ(mark.stateCode, "00");
}

TEST_F(RecordConventionsTest, MoneyAndIds) {
  EXPECT_EQ(money(std::nullopt), 0.0);
  EXPECT_EQ(money(1234.5), 1235.0);
  MonetaryCalculator::decimalPlaces = 2;
  EXPECT_EQ(money(1234.5), 1234.5);
  EXPECT_EQ(RecordId::padded(12345, 4), "12345");
  EXPECT_EQ(RecordId::padded(7, 4), "0007");
  EXPECT_EQ(RecordId::join("20240501", RecordId::padded(7, 4), "C"), "20240501_0007_C");
  EXPECT_EQ(RecordId::uuid().size(), 36u);
}

}  // namespace
}  // namespace pelmo::entity
