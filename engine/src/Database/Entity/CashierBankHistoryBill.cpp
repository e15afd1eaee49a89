/*
 * Gives a cash count its id from date, drawer, open/close section and serial, in that order;
 * billSerialNumber is unused, so a bill serial of 5 still yields 20240501_01_0_2.
 */
#include "Database/Entity/CashierBankHistoryBill.h"

#include "Database/Entity/IdParts.h"

namespace pelmo::entity {

void CashierBankHistoryBill::createId() {
  const std::string& date = ids::required(commonDate, "A cash count", "its business date");
  const std::string& drawer = ids::required(cashdrawSectionCode, "A cash count", "its drawer");
  const std::string& section =
      ids::required(businessOpenCloseSectionCode, "A cash count", "its open/close section");
  id = RecordId::join(date, drawer, section, ids::text(commonSerialNumber));
}

void CashierBankHistoryBill::updateTime() {
  entity::updateTime(*this);
}

}  // namespace pelmo::entity
