/*
 * Gives a cash movement its id and stamp; no id part is required (a missing drawer gives
 * 20240501_3_null), and the stamp overwrites any earlier mover, even with an unset employee.
 */
#include "Database/Entity/CashdrawCashInOutHistory.h"

#include "Database/Entity/IdParts.h"

namespace pelmo::entity {

void CashdrawCashInOutHistory::createId() {
  id = RecordId::join(ids::text(commonDate), ids::text(commonSerialNumber),
                      ids::text(cashdrawSectionCode));
}

void CashdrawCashInOutHistory::updateTime() {
  entity::updateTime(*this);
  inOutEmployeeId = currentEmployeeId;
}

}  // namespace pelmo::entity
