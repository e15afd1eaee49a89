/*
 * Builds the details row's id in the payment line's format, so a line and its details share one
 * key.
 */
#include "Database/Entity/SalesAccountHistoryDetails.h"

#include <stdexcept>

namespace pelmo::entity {

void SalesAccountHistoryDetails::createId() {
  // Throws before assigning, so the id stays as it was.
  if (!commonDate || !saleSerialNumber || !salesAccountSerialNumber)
    throw std::invalid_argument(
        "SalesAccountHistoryDetails::createId needs commonDate, saleSerialNumber and "
        "salesAccountSerialNumber");
  id = RecordId::join(*commonDate, RecordId::padded(*saleSerialNumber, 4),
                      RecordId::padded(*salesAccountSerialNumber, 5));
}

}  // namespace pelmo::entity
