// Behaviour of the store, terminal, code-table and staff records: the audit stamps, the
// terminal's write-back and an employee's authorities.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Database/Dao/EmployeeAuthorityDao.h"
#include "Database/Dao/StoreTerminalDao.h"
#include "Database/Entity/BasicDataItem.h"
#include "Database/Entity/Employee.h"
#include "Database/Entity/Store.h"
#include "Database/Entity/StoreTerminal.h"
#include "Database/Entity/StoreTerminalBasicDataItem.h"
#include "Database/testing/PosDatabaseFixture.h"
#include "Util/Clock.h"
#include "Util/ProcessValues.h"

namespace pelmo::entity {
namespace {

class Stamping : public ::testing::Test {
 protected:
  // Members initialise in declaration order, so clock_ exists before previousClock_ installs it.
  // The previous clock and employee are saved so the destructor can restore them for later tests.
  Stamping() : previousClock_(Clock::install(&clock_)), previousEmployee_(currentEmployeeId) {
    currentEmployeeId = "E7";
  }
  ~Stamping() override {
    Clock::install(previousClock_);
    currentEmployeeId = previousEmployee_;
  }
  // The stamp writes this clock as year, month, day, hour, minute, second and millisecond digits,
  // as the 17-digit values expected below show.
  TestClock clock_{
      LocalDateTime(std::chrono::sys_days(std::chrono::year{2024} / 2 / 29).time_since_epoch() +
                    std::chrono::hours(13) + std::chrono::milliseconds(5))};
  const Clock* previousClock_;
  std::optional<std::string> previousEmployee_;
};

// On a fresh store the stamp fills the unset first registrant with currentEmployeeId and the unset
// state with 00, and clears the sync flag. Only setSynchronizedYn sets the flag back.
TEST_F(Stamping, StoreIsUnsyncedByTheStampAndSyncedByTheConfirmation) {
  Store store;
  store.synchronizedYn = true;
  store.updateTime();
  EXPECT_EQ(store.synchronizedYn, false);
  EXPECT_EQ(store.lastRevisionDatetime, "20240229130000005");
  EXPECT_EQ(store.firstRegistrantId, "E7");
  EXPECT_EQ(store.stateCode, "00");
  store.setSynchronizedYn(true);
  EXPECT_EQ(store.synchronizedYn, true);
}

// Fields already set on this entry survive the stamp, while the reviser and the sync flag change.
// The two setters then overwrite the revision time and the flag.
TEST_F(Stamping, TerminalSettingStampKeepsFirstRegistrationAndState) {
  StoreTerminalBasicDataItem entry;
  entry.synchronizedYn = true;
  entry.firstRegistrantId = "server";
  entry.firstRegistrationDatetime = "20200101000000000";
  entry.stateCode = "01";
  entry.updateTime();
  EXPECT_EQ(entry.synchronizedYn, false);
  EXPECT_EQ(entry.firstRegistrantId, "server");
  EXPECT_EQ(entry.firstRegistrationDatetime, "20200101000000000");
  EXPECT_EQ(entry.lastReviserId, "E7");
  EXPECT_EQ(entry.stateCode, "01");
  entry.setLastRevisionDatetime("20240301000000000");
  entry.setSynchronizedYn(true);
  EXPECT_EQ(entry.lastRevisionDatetime, "20240301000000000");
  EXPECT_EQ(entry.synchronizedYn, true);
}

// Each setter fills only its own field, so data2, never set, stays empty.
TEST(BasicDataItem, DiscountEntryBuiltBySetters) {
  BasicDataItem entry;
  entry.setBasicDataItemCodeName("DT100");
  entry.setData3("1");
  EXPECT_EQ(entry.basicDataItemCodeName, "DT100");
  EXPECT_EQ(entry.data3, "1");
  EXPECT_FALSE(entry.data2.has_value());
}

// update rewrites the row that has the record's key. After the key changes to T2, no T2 row
// appears, so update does not add a missing row.
TEST(StoreTerminal, UpdateWritesTheRecordOverItsRowOnly) {
  testing::PosDatabaseFixture fixture;
  StoreTerminal terminal;
  terminal.storeTerminalId = "T1";
  terminal.languageCode = "KOR";
  fixture.db().storeTerminalDao().insertOne(terminal);
  terminal.languageCode = "ENG";
  terminal.appActionTypeCode = "K";
  terminal.update();
  auto stored = fixture.db().storeTerminalDao().findById("T1");
  EXPECT_EQ(stored->languageCode, "ENG");
  EXPECT_EQ(stored->appActionTypeCode, "K");
  terminal.storeTerminalId = "T2";
  terminal.update();
  EXPECT_FALSE(fixture.db().storeTerminalDao().findById("T2"));
}

// Authorities are matched by employeeId: one for E1 and none for E2. An unset id throws
// invalid_argument.
TEST(Employee, AuthoritiesOfTheEmployeePossiblyNone) {
  testing::PosDatabaseFixture fixture;
  EmployeeAuthority authority;
  authority.employeeAuthorityId = "A1";
  authority.employeeId = "E1";
  authority.clientAuthorityGroupCode = "400";
  fixture.db().employeeAuthorityDao().insertOne(authority);
  Employee employee;
  employee.employeeId = "E1";
  auto authorities = employee.getEmployeeAuthorities();
  ASSERT_EQ(authorities.size(), 1u);
  EXPECT_EQ(authorities[0].clientAuthorityGroupCode, "400");
  employee.employeeId = "E2";
  EXPECT_TRUE(employee.getEmployeeAuthorities().empty());
  employee.employeeId.reset();
  EXPECT_THROW(employee.getEmployeeAuthorities(), std::invalid_argument);
}

// Keeps the current database so it can be put back once the checks finish. While the slot is
// empty, update and the authority lookup both throw DatabaseNotOpen.
TEST(StoreTerminal, WithoutAnOpenDatabaseUpdateAndLookupsFail) {
  auto previous = posDatabaseSlot.shared();
  posDatabaseSlot.set(nullptr);
  StoreTerminal terminal;
  terminal.storeTerminalId = "T1";
  EXPECT_THROW(terminal.update(), DatabaseNotOpen);
  Employee employee;
  employee.employeeId = "E1";
  EXPECT_THROW(employee.getEmployeeAuthorities(), DatabaseNotOpen);
  posDatabaseSlot.set(previous);
}

}  // namespace
}  // namespace pelmo::entity
