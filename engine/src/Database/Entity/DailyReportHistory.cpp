/*
 * Builds a daily report's id from its required business date and its serial, written as the text
 * null when unset, and stamps its times with resetSync false.
 */
#include "Database/Entity/DailyReportHistory.h"

#include "Database/Entity/IdParts.h"

namespace pelmo::entity {

void DailyReportHistory::createId() {
  const std::string& date = ids::required(commonDate, "A daily report", "its business date");
  id = RecordId::join(date, ids::text(commonSerialNumber));
}

void DailyReportHistory::updateTime() {
  entity::updateTime(*this, /*resetSync=*/false);
}

}  // namespace pelmo::entity
