/*
 * Builds a payment report's id as date, serial and payment section joined by RecordId::join,
 * checking date then section before assigning; serial 3 and section 01 end the id in _3_01.
 */
#include "Database/Entity/DailyReportHistoryPayments.h"

#include "Database/Entity/IdParts.h"

namespace pelmo::entity {

void DailyReportHistoryPayments::createId() {
  const std::string& date =
      ids::required(commonDate, "A daily payment report", "its business date");
  const std::string& section =
      ids::required(paymentSectionCode, "A daily payment report", "its payment section");
  id = RecordId::join(date, ids::text(commonSerialNumber), section);
}

void DailyReportHistoryPayments::updateTime() {
  entity::updateTime(*this, /*resetSync=*/false);
}

}  // namespace pelmo::entity
