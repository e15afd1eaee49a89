/*
 * Implements a cashier shift's id, stamp and readers: the id needs a date and a drawer, the money
 * getters pass through money(), the date getters parse 17-digit stamps, and the three loaders look
 * rows up in the POS database held in its slot.
 */
#include "Database/Entity/CashierBankHistory.h"

#include "Database/Dao/BasicDataItemDao.h"
#include "Database/Dao/EmployeeDao.h"
#include "Database/Dao/StoreTerminalDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Entity/IdParts.h"
#include "Database/PosDatabase.h"
#include "Util/ProcessValues.h"

namespace pelmo::entity {

CashierBankHistory::CashierBankHistory() : cancelSerialNumber(0), shiftSerialNumber("") {}

void CashierBankHistory::createId() {
  const std::string& date = ids::required(commonDate, "A cashier shift", "its business date");
  const std::string& drawer = ids::required(cashdrawSectionCode, "A cashier shift", "its drawer");
  // Both required parts are read before id is assigned; for example 20240501, 2 and 01 join to
  // 20240501_2_01, and an unset serial goes in through ids::text as null.
  id = RecordId::join(date, ids::text(commonSerialNumber), drawer);
}

void CashierBankHistory::updateTime() {
  entity::updateTime(*this);
}

// Through money() an unset amount reads as 0 and 100.5 reads as 101.
double CashierBankHistory::getOpenBusinessCashTotalAmount() const {
  return money(openBusinessCashTotalAmount);
}
double CashierBankHistory::getCloseBusinessCashTotalAmount() const {
  return money(closeBusinessCashTotalAmount);
}
double CashierBankHistory::getSalesTotalAmount() const {
  return money(salesTotalAmount);
}

// The stamp form is yyyyMMddHHmmssSSS, so 20240430083015250 is 08:30:15.250 on 30 April 2024.
LocalDateTime CashierBankHistory::getBusinessStartDate() const {
  return CommonUtil::convertStringToDate(businessStartDatetime);
}
LocalDateTime CashierBankHistory::getBusinessEndDate() const {
  return CommonUtil::convertStringToDate(businessEndDatetime);
}
LocalDateTime CashierBankHistory::getBusinessChangeDate() const {
  return CommonUtil::convertStringToDate(businessChangeDatetime);
}

std::optional<Employee> CashierBankHistory::getEmployee() const {
  PosDatabase& database = posDatabaseSlot.get();
  // The slot is read before any id is chosen, so an empty slot throws DatabaseNotOpen whatever the
  // ids are.
  return database.employeeDao().findById(employeeId.value_or(currentEmployeeId.value_or("")));
}

std::optional<StoreTerminal> CashierBankHistory::getStoreTerminal() const {
  PosDatabase& database = posDatabaseSlot.get();
  // Slot first, key second: with neither present, DatabaseNotOpen is thrown, not logic_error.
  if (!storeTerminalId) throw std::logic_error("A cashier shift needs its terminal id to load it");
  return database.storeTerminalDao().findById(*storeTerminalId);
}

std::optional<BasicDataItem> CashierBankHistory::getCashdrawSectionInfo() const {
  PosDatabase& database = posDatabaseSlot.get();
  if (!cashdrawSectionCode)
    throw std::logic_error("A cashier shift needs its drawer code to describe its drawer");
  return database.basicDataItemDao().findByBasicDataItemCodeName(*cashdrawSectionCode);
}

}  // namespace pelmo::entity
