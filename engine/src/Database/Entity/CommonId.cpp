/*
 * Builds an order number's id from its required business date and its serial, or the text null
 * when unset.
 */
#include "Database/Entity/CommonId.h"

#include "Database/Entity/IdParts.h"

namespace pelmo::entity {

void CommonId::createId() {
  const std::string& date = ids::required(commonDate, "An order number", "its business date");
  id = RecordId::join(date, ids::text(commonSerialNumber));
}

}  // namespace pelmo::entity
