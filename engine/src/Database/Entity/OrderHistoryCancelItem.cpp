/*
 * Builds a cancelled line's id in the same shape as an order line's, so a cancelled line with the
 * same keys gets the same id.
 */
#include "Database/Entity/OrderHistoryCancelItem.h"

#include "Database/Entity/IdParts.h"

namespace pelmo::entity {

void OrderHistoryCancelItem::createId() {
  const std::string& date = ids::required(commonDate, "A cancelled line", "its business date");
  std::int64_t line = ids::required(itemSerialNumber, "A cancelled line", "its line serial");
  id = RecordId::join(date, ids::text(commonSerialNumber), ids::fiveDigits(line));
}

}  // namespace pelmo::entity
