/*
 * Defines the twelve drawer-row kinds and the drawer-log part of the cashier logic. A payment's
 * approval type picks the kind of its drawer row. A new row is numbered from the common serial
 * number plus the count of the day's stored rows. Inserts and updates stamp the row before handing
 * it to the cash-drawer DAO. The queries by day or by time span pass kDeleted as the state code
 * together with the wanted kind codes, and span ends are turned into text first.
 */
#include "Database/BusinessLogic/CashierBL.h"

#include <algorithm>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/Dao/CashdrawCashInOutHistoryDao.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Util/CommonUtil.h"
#include "Util/ProcessValues.h"

namespace pelmo {

using Type = CashierBL_CASHDRAWLOG;

// The arguments are code, cash direction and cancellation sign, and balanceSign multiplies the
// two: WITHDRAW gives -1, SELL_CNCL gives (-1)(-1) = +1 and PURCHASE_CNCL gives (+1)(-1) = -1.
const Type Type::CASHDRAWLOG_INPUTTYPE_RESERVE("0", +1, +1);
const Type Type::CASHDRAWLOG_INPUTTYPE_PAYMENT("1", +1, +1);
const Type Type::CASHDRAWLOG_INPUTTYPE_WITHDRAW("2", -1, +1);
const Type Type::CASHDRAWLOG_INPUTTYPE_CLOSE("3", -1, +1);
const Type Type::CASHDRAWLOG_INPUTTYPE_SELL("4", +1, +1);
const Type Type::CASHDRAWLOG_INPUTTYPE_CASHIER_CHANGE_IN("5", +1, +1);
const Type Type::CASHDRAWLOG_INPUTTYPE_CASHIER_CHANGE_OUT("6", -1, +1);
const Type Type::CASHDRAWLOG_INPUTTYPE_SELL_CNCL("7", -1, -1);
const Type Type::CASHDRAWLOG_INPUTTYPE_PURCHASE("8", -1, +1);
const Type Type::CASHDRAWLOG_INPUTTYPE_PURCHASE_CNCL("9", +1, -1);
const Type Type::CASHDRAWLOG_INPUTTYPE_SYNC("10", +1, +1);
const Type Type::CASHDRAWLOG_INPUTTYPE_CLOSE_CNCL("11", +1, +1);

// The kinds are listed in code order; the twelve codes "0" to "11" are distinct, so getType's scan
// matches at most one.
const std::array<const Type*, 12>& Type::values() {
  static const std::array<const Type*, 12> all = {
      &CASHDRAWLOG_INPUTTYPE_RESERVE,           &CASHDRAWLOG_INPUTTYPE_PAYMENT,
      &CASHDRAWLOG_INPUTTYPE_WITHDRAW,          &CASHDRAWLOG_INPUTTYPE_CLOSE,
      &CASHDRAWLOG_INPUTTYPE_SELL,              &CASHDRAWLOG_INPUTTYPE_CASHIER_CHANGE_IN,
      &CASHDRAWLOG_INPUTTYPE_CASHIER_CHANGE_OUT, &CASHDRAWLOG_INPUTTYPE_SELL_CNCL,
      &CASHDRAWLOG_INPUTTYPE_PURCHASE,          &CASHDRAWLOG_INPUTTYPE_PURCHASE_CNCL,
      &CASHDRAWLOG_INPUTTYPE_SYNC,              &CASHDRAWLOG_INPUTTYPE_CLOSE_CNCL};
  return all;
}

// Uses exact string comparison, so "05" or " 5" matches no kind and gives null, as does a missing
// code.
const Type* Type::getType(const std::optional<std::string>& code) {
  if (!code) return nullptr;
  for (const Type* type : values())
    if (type->_code == *code) return type;
  return nullptr;
}

namespace {

const std::string kDeleted = "99";

// The drawer kind a cash payment row of an approval type writes; none outside the table.
const Type* typeOfApproval(const std::optional<std::string>& approvalType) {
  // A missing approval type, or a code not listed below such as "13", gives null; addCashDrawLog
  // then writes amount 0 without setting a kind.
  if (!approvalType) return nullptr;
  const std::string& code = *approvalType;
  if (code == "1" || code == "3" || code == "6") return &Type::CASHDRAWLOG_INPUTTYPE_SELL;
  if (code == "2" || code == "4" || code == "5" || code == "7")
    return &Type::CASHDRAWLOG_INPUTTYPE_SELL_CNCL;
  if (code == "11") return &Type::CASHDRAWLOG_INPUTTYPE_PURCHASE;
  if (code == "12") return &Type::CASHDRAWLOG_INPUTTYPE_PURCHASE_CNCL;
  return nullptr;
}

// Both ends of a span query are written in this one format before the DAO gets them.
std::string stamp(LocalDateTime time) {
  return CommonUtil::convertDateForm1(time);
}

}  // namespace

// Created at the first call; the private constructor leaves this as the only instance.
CashierBL& CashierBL::instance() {
  static CashierBL bl;
  return bl;
}

CashierBL::Row CashierBL::getNewCashdrawLog(const std::string& section) {
  const std::string day = BasBL::instance().getCommonDate();
  // Returns rows of every section and terminal of the day, because the DAO query takes only the
  // day.
  const std::vector<Row> rows = cashdrawHistoryDao().findAllByCommonDate(day);
  // Seed plus the day's row count: a seed of 706101 with 3 rows stored gives 706104, and with no
  // rows the seed itself is used.
  std::int64_t number = getCommonSerialNumber() + static_cast<std::int64_t>(rows.size());
  // Another terminal's row can hold the computed number (each terminal seeds its own first
  // number): then the row goes above the day's highest instead of failing or replacing it.
  const bool taken = std::any_of(rows.begin(), rows.end(), [&](const Row& row) {
    return row.commonSerialNumber == number;
  });
  // Example: when another terminal's row already holds 706104 and the day's highest is 5301107,
  // the new row gets 5301108; rows without a number count as 0.
  if (taken) {
    std::int64_t highest = 0;
    for (const Row& row : rows) highest = std::max(highest, row.commonSerialNumber.value_or(0));
    number = highest + 1;
  }
  Row row;
  row.commonDate = day;
  row.commonSerialNumber = number;
  row.cashdrawSectionCode = section;
  row.createId();
  return row;
}

void CashierBL::insertCashdrawLog(Row& row) {
  row.updateTime();
  cashdrawHistoryDao().insertNew(row);
}

void CashierBL::updateCashdrawLog(Row& row) {
  row.updateTime();
  cashdrawHistoryDao().updateOne(row);
}

// Section and terminal come from this terminal's process values, and the account subject is fixed
// at "1101".
CashierBL::Row CashierBL::addCashDrawLog(const entity::SalesAccountHistory& payment) {
  Row row = getNewCashdrawLog(currentCashdrawSectionCode);
  row.accountSubjectId = "1101";
  row.storeTerminalId = currentStoreTerminalId;
  if (const Type* type = typeOfApproval(payment.approvalTypeCode)) {
    row.inOutTypeCode = type->getCode();
    row.amount = payment.getTotalAmount();
  } else {
    row.amount = 0;
  }
  // The payment's complex id is the link that getCashDrawLogBySalesLink later searches for.
  row.salesLink = payment.getComplexId();
  insertCashdrawLog(row);
  return row;
}

CashierBL::Row CashierBL::addCashdrawLog(const Type& type, double amount,
                                         const std::string& remarkA,
                                         const std::string& accountSubjectId,
                                         const std::string& section,
                                         const std::string& storeTerminalId,
                                         const std::optional<std::string>& cashierBankLink) {
  // The number comes from getNewCashdrawLog with the current section, but the section stored is
  // the argument, set below.
  Row row = getNewCashdrawLog(currentCashdrawSectionCode);
  row.inOutTypeCode = type.getCode();
  row.amount = amount;
  row.remarkA = remarkA;
  row.accountSubjectId = accountSubjectId;
  row.cashdrawSectionCode = section;
  row.storeTerminalId = storeTerminalId;
  row.createId();
  // Without a link, the row keeps whatever cashierBankLink it had from getNewCashdrawLog.
  if (cashierBankLink) row.cashierBankLink = cashierBankLink;
  insertCashdrawLog(row);
  return row;
}

std::optional<CashierBL::Row> CashierBL::getCashDrawLogBySalesLink(const std::string& salesLink) {
  return cashdrawHistoryDao().findOrderBySalesLink(salesLink);
}

// Pay-ins of a day are the PAYMENT kind ("1"); getPayOutCashdrawLog below uses WITHDRAW ("2").
std::vector<CashierBL::Row> CashierBL::getPayInCashdrawLog(const std::string& commonDate) {
  return cashdrawHistoryDao().findAllByCommonDateAndStateCodeAndInOutTypeCode(
      commonDate, kDeleted, Type::CASHDRAWLOG_INPUTTYPE_PAYMENT.getCode());
}

std::vector<CashierBL::Row> CashierBL::getPayOutCashdrawLog(const std::string& commonDate) {
  return cashdrawHistoryDao().findAllByCommonDateAndStateCodeAndInOutTypeCode(
      commonDate, kDeleted, Type::CASHDRAWLOG_INPUTTYPE_WITHDRAW.getCode());
}

// Shared by the three span queries below, each of which passes the kind codes it wants.
std::vector<CashierBL::Row> CashierBL::between(const std::string& section, LocalDateTime from,
                                               LocalDateTime to,
                                               const std::vector<std::string>& types) {
  return cashdrawHistoryDao()
      .findAllByCashdrawSectionCodeAndFirstRegistrationDatetimeAndStateCodeAndInOutTypeCode(
          section, stamp(from), stamp(to), kDeleted, types);
}

std::vector<CashierBL::Row> CashierBL::getCashdrawLogBetween(const std::string& section,
                                                             LocalDateTime from,
                                                             LocalDateTime to) {
  return cashdrawHistoryDao().findAllByCashdrawSectionCodeAndFirstRegistrationDatetimeAndStateCode(
      section, stamp(from), stamp(to), kDeleted);
}

// A missing section is passed as the empty section code.
std::vector<CashierBL::Row> CashierBL::getCashdrawPayInOutLogBetween(
    const std::optional<std::string>& section, LocalDateTime from, LocalDateTime to) {
  return between(section.value_or(""), from, to,
                 {Type::CASHDRAWLOG_INPUTTYPE_PAYMENT.getCode(),
                  Type::CASHDRAWLOG_INPUTTYPE_WITHDRAW.getCode()});
}

std::vector<CashierBL::Row> CashierBL::getPayInCashdrawLogBetween(const std::string& section,
                                                                  LocalDateTime from,
                                                                  LocalDateTime to) {
  return between(section, from, to, {Type::CASHDRAWLOG_INPUTTYPE_PAYMENT.getCode()});
}

std::vector<CashierBL::Row> CashierBL::getPayOutCashdrawLogBetween(const std::string& section,
                                                                   LocalDateTime from,
                                                                   LocalDateTime to) {
  return between(section, from, to, {Type::CASHDRAWLOG_INPUTTYPE_WITHDRAW.getCode()});
}

}  // namespace pelmo
