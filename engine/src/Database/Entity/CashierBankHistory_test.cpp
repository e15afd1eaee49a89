/*
 * Tests the cashier shift, cash count, cash movement and daily report records on a POS database
 * from PosDatabaseTest, with the clock fixed at 13:00 on 1 May 2024 and E1 as the current
 * employee. They cover the defaults written on insert, date parsing and money rounding, the joined
 * ids and their required parts, what each stamp changes, and the three lookups, up to an empty
 * slot.
 */
#include "Database/Entity/CashierBankHistory.h"

#include <gtest/gtest.h>

#include "Database/Dao/BasicDataItemDao.h"
#include "Database/Dao/CashierBankHistoryDao.h"
#include "Database/Dao/EmployeeDao.h"
#include "Database/Dao/StoreTerminalDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Entity/CashdrawCashInOutHistory.h"
#include "Database/Entity/CashierBankHistoryBill.h"
#include "Database/Entity/DailyReportHistory.h"
#include "Database/Entity/DailyReportHistoryPayments.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Database/testing/PosDatabaseTest.h"
#include "Util/ProcessValues.h"

namespace pelmo::entity {
namespace {

using namespace std::chrono_literals;

class CashierRecordsTest : public testing::PosDatabaseTest {
 protected:
  // The members are built in declaration order, which this list follows: now_ first, then the
  // TestClock holding it, then the ScopedClock through which stamps and unset date getters see
  // now_.
  CashierRecordsTest()
      : now_(std::chrono::sys_days(std::chrono::year(2024) / 5 / 1).time_since_epoch() + 13h),
        clock_(now_),
        scoped_(clock_) {
    currentEmployeeId = "E1";
  }
  // The current employee and the POS slot are process-wide, so both are cleared here to keep them
  // out of the next test.
  ~CashierRecordsTest() override {
    currentEmployeeId.reset();
    posDatabaseSlot.set(nullptr);
  }
  LocalDateTime now_;
  TestClock clock_;
  ScopedClock scoped_;
};

TEST_F(CashierRecordsTest, AShiftHasNoCancelOrShiftSerialUntilGivenAndStoresThem) {
  CashierBankHistory shift;
  EXPECT_EQ(shift.cancelSerialNumber, 0);
  EXPECT_EQ(shift.shiftSerialNumber, "");
  EXPECT_EQ(shift.getSalesTotalAmount(), 0);
  shift.id = "S";
  // A shift with only an id set can be inserted; the raw read then shows that the constructor's 0
  // and empty text reached the columns instead of NULL.
  db_->cashierBankHistoryDao().insertOne(shift);
  auto raw = db_->database().prepare("SELECT CNCL_SNO, SHIFT_SNO FROM BI1_CSHR_BNK_HIS");
  raw->step();
  EXPECT_EQ(raw->columnInt64(0), 0);
  EXPECT_EQ(raw->columnText(1), "");
}

TEST_F(CashierRecordsTest, ShiftDatesAndMoney) {
  CashierBankHistory shift;
  shift.businessStartDatetime = "20240430083015250";
  EXPECT_EQ(
      shift.getBusinessStartDate(),
      LocalDateTime(std::chrono::sys_days(std::chrono::year(2024) / 4 / 30).time_since_epoch() +
                    8h + 30min + 15s + 250ms));
  EXPECT_EQ(shift.getBusinessEndDate(), now_);  // still open
  EXPECT_EQ(shift.getBusinessChangeDate(), now_);
  shift.openBusinessCashTotalAmount = 100.5;
  // The half rounds up: 100.5 gives 101.
  EXPECT_EQ(shift.getOpenBusinessCashTotalAmount(), 101);
}

TEST_F(CashierRecordsTest, IdsOfTheCashierAndReportRecords) {
  CashierBankHistory shift;
  shift.commonDate = "20240501";
  shift.commonSerialNumber = 2;
  shift.cashdrawSectionCode = "01";
  shift.createId();
  EXPECT_EQ(shift.id, "20240501_2_01");

  CashierBankHistoryBill opening;
  opening.commonDate = "20240501";
  opening.commonSerialNumber = 2;
  opening.cashdrawSectionCode = "01";
  opening.businessOpenCloseSectionCode = "0";
  opening.billSerialNumber = 5;
  opening.createId();
  // The copy differs from the opening only in its open/close section; billSerialNumber 5 appears
  // in neither id.
  CashierBankHistoryBill closing = opening;
  closing.businessOpenCloseSectionCode = "1";
  closing.createId();
  EXPECT_EQ(opening.id, "20240501_01_0_2");
  EXPECT_EQ(closing.id, "20240501_01_1_2");

  CashdrawCashInOutHistory movement;
  movement.commonDate = "20240501";
  movement.commonSerialNumber = 3;
  movement.createId();
  // No drawer is set, and the missing part becomes the text null instead of a throw.
  EXPECT_EQ(movement.id, "20240501_3_null");

  DailyReportHistory report;
  report.commonDate = "20240501";
  report.commonSerialNumber = 1;
  report.createId();
  EXPECT_EQ(report.id, "20240501_1");
  DailyReportHistoryPayments payments;
  payments.commonDate = "20240501";
  payments.commonSerialNumber = 1;
  payments.paymentSectionCode = "02";
  payments.createId();
  EXPECT_EQ(payments.id, "20240501_1_02");

  // Required parts: the id stays as it was.
  CashierBankHistory noDrawer;
  noDrawer.id = "old";
  noDrawer.commonDate = "20240501";
  EXPECT_THROW(noDrawer.createId(), std::logic_error);
  EXPECT_EQ(noDrawer.id, "old");
  CashierBankHistoryBill noSection = opening;
  noSection.businessOpenCloseSectionCode.reset();
  EXPECT_THROW(noSection.createId(), std::logic_error);
  DailyReportHistoryPayments noPayment;
  noPayment.commonDate = "20240501";
  // A payments record also needs its paymentSectionCode, so a date alone throws.
  EXPECT_THROW(noPayment.createId(), std::logic_error);
}

TEST_F(CashierRecordsTest, StampsOfTheCashierAndReportRecords) {
  CashdrawCashInOutHistory movement;
  movement.inOutEmployeeId = "E0";
  movement.synchronizedYn = true;
  movement.updateTime();
  // The stamp replaces E0 with the current employee E1 and clears the upload flag.
  EXPECT_EQ(movement.inOutEmployeeId, "E1");
  EXPECT_FALSE(*movement.synchronizedYn);

  DailyReportHistory report;
  report.synchronizedYn = true;
  report.updateTime();
  // The daily report's flag stays true through its stamp, unlike the movement and the count.
  EXPECT_TRUE(*report.synchronizedYn);
  EXPECT_EQ(report.lastReviserId, "E1");
  DailyReportHistoryPayments payments;
  payments.updateTime();
  EXPECT_FALSE(payments.synchronizedYn.has_value());

  CashierBankHistoryBill count;
  count.synchronizedYn = true;
  count.updateTime();
  EXPECT_FALSE(*count.synchronizedYn);
  EXPECT_EQ(count.firstRegistrationDatetime, "20240501130000000");
}

TEST_F(CashierRecordsTest, AShiftLoadsItsEmployeeTerminalAndDrawer) {
  // The loaders read the slot, so the fixture database must be put in it.
  posDatabaseSlot.set(db_);
  // A row with the empty id lets the last fallback be seen finding something.
  for (const char* id : {"E1", "E2", ""}) {
    Employee employee;
    employee.employeeId = id;
    employee.employeeName = std::string("name of ") + id;
    db_->employeeDao().insertOne(employee);
  }
  StoreTerminal terminal;
  terminal.storeTerminalId = "T1";
  db_->storeTerminalDao().insertOne(terminal);
  BasicDataItem drawer;
  drawer.basicDataItemId = "B1";
  drawer.basicDataItemCodeName = "CD1";
  db_->basicDataItemDao().insertOne(drawer);

  CashierBankHistory shift;
  // Without its own employee the shift falls back to the current one, then to the empty id.
  auto employeeOf = [&]() -> std::string {
    std::optional<Employee> employee = shift.getEmployee();
    // "none" means no row was found; "null" would mean a row whose id is unset.
    return employee ? employee->employeeId.value_or("null") : "none";
  };
  EXPECT_EQ(employeeOf(), "E1");
  currentEmployeeId.reset();
  EXPECT_EQ(employeeOf(), "");
  shift.employeeId = "E2";
  EXPECT_EQ(employeeOf(), "E2");
  shift.employeeId = "E9";
  // An id without a row gives an empty result, not an error.
  EXPECT_EQ(employeeOf(), "none");

  EXPECT_THROW(shift.getStoreTerminal(), std::logic_error);
  EXPECT_THROW(shift.getCashdrawSectionInfo(), std::logic_error);
  shift.storeTerminalId = "T1";
  shift.cashdrawSectionCode = "CD1";
  EXPECT_EQ(shift.getStoreTerminal()->storeTerminalId, "T1");
  EXPECT_EQ(shift.getCashdrawSectionInfo()->basicDataItemId, "B1");
  shift.storeTerminalId = "T2";
  shift.cashdrawSectionCode = "CD2";
  EXPECT_FALSE(shift.getStoreTerminal());
  EXPECT_FALSE(shift.getCashdrawSectionInfo());

  posDatabaseSlot.set(nullptr);
  // With the slot empty every loader throws DatabaseNotOpen, even though all its keys are now set.
  EXPECT_THROW(shift.getEmployee(), DatabaseNotOpen);
  EXPECT_THROW(shift.getStoreTerminal(), DatabaseNotOpen);
  EXPECT_THROW(shift.getCashdrawSectionInfo(), DatabaseNotOpen);
}

}  // namespace
}  // namespace pelmo::entity
