/*
 * Checks CashierBL's cash-drawer log against a SalesWorld database: the twelve in/out types and
 * their signs, the row a sale payment produces for each approval type, how serial numbers are
 * handed out next to another terminal's row, and which queries leave out a row whose state is set
 * to "99". The CashierBLTest cases share the CashierBL singleton and read rows back through db_.
 * firstNumber gives the serial number the first row of the day is expected to take.
 */
#include "Database/BusinessLogic/CashierBL.h"

#include <gtest/gtest.h>

#include "Database/BusinessLogic/testing/SalesWorld.h"
#include "Database/Dao/CashdrawCashInOutHistoryDao.h"

namespace pelmo {
namespace {

using Type = CashierBL_CASHDRAWLOG;

// Each case pairs a type with its code and its inOut and arbitration signs, and getType must give
// back the same object for that code. Only the two cancellation types have arbitration -1, and
// their balanceSign equals inOut times arbitration: -1 × -1 = 1 for SELL_CNCL and 1 × -1 = -1 for
// PURCHASE_CNCL.
TEST(CashDrawLogTypeTest, TwelveTypesWithTheirSigns) {
  struct Case {
    const Type* type;
    const char* code;
    int inOut;
    int arbitration;
  };
  const std::vector<Case> cases = {
      {&Type::CASHDRAWLOG_INPUTTYPE_RESERVE, "0", 1, 1},
      {&Type::CASHDRAWLOG_INPUTTYPE_PAYMENT, "1", 1, 1},
      {&Type::CASHDRAWLOG_INPUTTYPE_WITHDRAW, "2", -1, 1},
      {&Type::CASHDRAWLOG_INPUTTYPE_CLOSE, "3", -1, 1},
      {&Type::CASHDRAWLOG_INPUTTYPE_SELL, "4", 1, 1},
      {&Type::CASHDRAWLOG_INPUTTYPE_CASHIER_CHANGE_IN, "5", 1, 1},
      {&Type::CASHDRAWLOG_INPUTTYPE_CASHIER_CHANGE_OUT, "6", -1, 1},
      {&Type::CASHDRAWLOG_INPUTTYPE_SELL_CNCL, "7", -1, -1},
      {&Type::CASHDRAWLOG_INPUTTYPE_PURCHASE, "8", -1, 1},
      {&Type::CASHDRAWLOG_INPUTTYPE_PURCHASE_CNCL, "9", 1, -1},
      {&Type::CASHDRAWLOG_INPUTTYPE_SYNC, "10", 1, 1},
      {&Type::CASHDRAWLOG_INPUTTYPE_CLOSE_CNCL, "11", 1, 1},
  };
  // A type added to values() without a case here fails at this check instead of going untested.
  ASSERT_EQ(Type::values().size(), cases.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.type->getCode(), c.code);
    EXPECT_EQ(c.type->inOut(), c.inOut);
    EXPECT_EQ(c.type->arbitration(), c.arbitration);
    // Compared by address, so getType must return the static instance itself.
    EXPECT_EQ(Type::getType(std::string(c.code)), c.type);
  }
  EXPECT_EQ(Type::getType(std::string("12")), nullptr);
  EXPECT_EQ(Type::getType(std::nullopt), nullptr);
  EXPECT_EQ(Type::CASHDRAWLOG_INPUTTYPE_SELL_CNCL.balanceSign(), 1);
  EXPECT_EQ(Type::CASHDRAWLOG_INPUTTYPE_PURCHASE_CNCL.balanceSign(), -1);
}

class CashierBLTest : public testing::SalesWorld {
 protected:
  CashierBL& cashier = CashierBL::instance();
  std::int64_t firstNumber() {
    return BaseBL::commonSerialNumber(kTerminalId, Clock::current().now());
  }
};

TEST_F(CashierBLTest, PaymentRowsByApprovalType) {
  struct Case {
    std::string approval;
    std::optional<std::string> type;
    double total;
    double amount;
  };
  // Approval code, expected type code, payment total and expected row amount. Approvals "8" and
  // "x" still store a row, but with no type and amount 0. For example, "2" stores type "7"
  // (SELL_CNCL) with the total -5000 as it is.
  const std::vector<Case> cases = {
      {"1", "4", 5000, 5000},   {"3", "4", 100, 100},     {"6", "4", 100, 100},
      {"2", "7", -5000, -5000}, {"5", "7", -3000, -3000}, {"7", "7", -1, -1},
      {"11", "8", 700, 700},    {"12", "9", -700, -700},  {"8", std::nullopt, 900, 0},
      {"x", std::nullopt, 900, 0},
  };
  currentCashdrawSectionCode = "02";
  entity::SalesHistory header = sale(140509104, 0);
  std::int64_t serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.approval);
    // ++serial gives the ten payments serials 1 to 10, so the link "<day>_140509104_<serial>"
    // finds only this payment's row.
    Payment payment = salePayment(header, ++serial, c.total, 0, "001", c.approval);
    auto row = cashier.addCashDrawLog(payment);
    auto stored = db_->cashdrawCashInOutHistoryDao().findOrderBySalesLink(
        std::string(kDay) + "_140509104_" + std::to_string(serial));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->inOutTypeCode, c.type);
    EXPECT_EQ(stored->amount, c.amount);
    EXPECT_EQ(stored->accountSubjectId, "1101");
    EXPECT_EQ(stored->cashdrawSectionCode, "02");
    EXPECT_EQ(stored->storeTerminalId, kTerminalId);
    EXPECT_EQ(stored->synchronizedYn, false);
    // The rows are numbered one after another: the first case gets firstNumber(), the tenth
    // firstNumber() + 9.
    EXPECT_EQ(stored->commonSerialNumber, firstNumber() + serial - 1);
  }
  currentCashdrawSectionCode = "01";
}

TEST_F(CashierBLTest, NumbersCountOnAndStepOverAnotherTerminalsRow) {
  auto reserve = cashier.addCashdrawLog(Type::CASHDRAWLOG_INPUTTYPE_RESERVE, 50000, "", "", "03",
                                        kTerminalId, std::string("20260305123"));
  EXPECT_EQ(reserve.commonSerialNumber, firstNumber());
  // The id is the day, the serial number and the section joined by "_".
  EXPECT_EQ(reserve.id, std::string(kDay) + "_" + std::to_string(firstNumber()) + "_03");
  EXPECT_EQ(reserve.cashierBankLink, "20260305123");

  // Another terminal's row already holds the number this rule gives next.
  entity::CashdrawCashInOutHistory foreign;
  foreign.commonDate = kDay;
  foreign.commonSerialNumber = firstNumber() + 2;
  foreign.cashdrawSectionCode = "09";
  foreign.createId();
  foreign.amount = 1;
  db_->cashdrawCashInOutHistoryDao().insertOne(foreign);
  auto next = cashier.addCashdrawLog(Type::CASHDRAWLOG_INPUTTYPE_PAYMENT, 1000, "float", "7001",
                                     "03", kTerminalId, std::nullopt);
  // With the foreign row holding firstNumber() + 2, the payment is expected to take firstNumber()
  // + 3 and must not overwrite that row.
  EXPECT_EQ(next.commonSerialNumber, firstNumber() + 3);
  EXPECT_EQ(db_->cashdrawCashInOutHistoryDao()
                .findByCommonDateAndCommonSerialNumber(kDay, firstNumber() + 2)
                ->amount,
            1)
      << "the other terminal's row is untouched";
}

// Five rows are written; the last is then set to state "99" through updateCashdrawLog, so every
// count below must leave it out.
TEST_F(CashierBLTest, DayAndPeriodQueriesLeaveOutDeletedRows) {
  auto in = cashier.addCashdrawLog(Type::CASHDRAWLOG_INPUTTYPE_PAYMENT, 1000, "in", "7001", "01",
                                   kTerminalId, std::nullopt);
  cashier.addCashdrawLog(Type::CASHDRAWLOG_INPUTTYPE_WITHDRAW, 300, "out", "7002", "01",
                         kTerminalId, std::nullopt);
  cashier.addCashdrawLog(Type::CASHDRAWLOG_INPUTTYPE_SELL, 500, "", "1101", "01", kTerminalId,
                         std::nullopt);
  cashier.addCashdrawLog(Type::CASHDRAWLOG_INPUTTYPE_PAYMENT, 70, "", "7001", "", kTerminalId,
                         std::nullopt);
  auto gone = cashier.addCashdrawLog(Type::CASHDRAWLOG_INPUTTYPE_PAYMENT, 9, "", "7001", "01",
                                     kTerminalId, std::nullopt);
  gone.stateCode = "99";
  cashier.updateCashdrawLog(gone);

  // Pay-in for the day counts the 1000 and the 70 payments; pay-out counts only the 300
  // withdrawal. The SELL row is in neither.
  EXPECT_EQ(cashier.getPayInCashdrawLog(kDay).size(), 2u);
  EXPECT_EQ(cashier.getPayOutCashdrawLog(kDay).size(), 1u);
  const LocalDateTime from = clock_.now();
  const LocalDateTime to = clock_.now();
  EXPECT_EQ(cashier.getCashdrawLogBetween("01", from, to).size(), 3u);
  EXPECT_EQ(cashier.getCashdrawPayInOutLogBetween(std::string("01"), from, to).size(), 2u);
  // With no section, only the 70 payment stored with section "" is counted.
  EXPECT_EQ(cashier.getCashdrawPayInOutLogBetween(std::nullopt, from, to).size(), 1u);
  EXPECT_EQ(cashier.getPayInCashdrawLogBetween("01", from, to).size(), 1u);
  EXPECT_EQ(cashier.getPayOutCashdrawLogBetween("01", from, to).size(), 1u);
  // The rows carry the clock's current instant, so a range starting 1 ms later finds none of them.
  EXPECT_TRUE(cashier.getCashdrawLogBetween("01", from + std::chrono::milliseconds(1),
                                            to + std::chrono::hours(1))
                  .empty());
  EXPECT_EQ(cashier.getCashDrawLogBySalesLink("none"), std::nullopt);
  (void)in;

  // With the slot emptied the query throws; the slot is then set back to db_.
  posDatabaseSlot.set(nullptr);
  EXPECT_ANY_THROW(cashier.getPayInCashdrawLog(kDay));
  posDatabaseSlot.set(db_);
}

}  // namespace
}  // namespace pelmo
