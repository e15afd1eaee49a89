#include "Database/Entity/CashierBankHistory.h"

#include "Database/Entity/IdParts.h"

namespace pelmo::entity {

CashierBankHistory::CashierBankHistory() : cancelSerialNumber(0), shiftSerialNumber("") {}

void CashierBankHistory::createId() {
  const std::string& date = ids::required(commonDate, "A cashier shift", "its business date");
  const std::string& drawer = ids::required(cashdrawSectionCode, "A cashier shift", "its drawer");
  id = RecordId::join(date, ids::text(commonSerialNumber), drawer);
}

void CashierBankHistory::updateTime() {
  entity::updateTime(*this);
}

double CashierBankHistory::getOpenBusinessCashTotalAmount() const {
  return money(openBusinessCashTotalAmount);
}
double CashierBankHistory::getCloseBusinessCashTotalAmount() const {
  return money(closeBusinessCashTotalAmount);
}
double CashierBankHistory::getSalesTotalAmount() const {
  return money(salesTotalAmount);
}

LocalDateTime CashierBankHistory::getBusinessStartDate() const {
  return CommonUtil::convertStringToDate(businessStartDatetime);
}
LocalDateTime CashierBankHistory::getBusinessEndDate() const {
  return CommonUtil::convertStringToDate(businessEndDatetime);
}
LocalDateTime CashierBankHistory::getBusinessChangeDate() const {
  return CommonUtil::convertStringToDate(businessChangeDatetime);
}

}  // namespace pelmo::entity
