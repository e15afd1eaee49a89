#include "Database/Entity/SalesHistoryItem.h"

#include <stdexcept>

namespace pelmo::entity {

void SalesHistoryItem::createId() {
  if (!commonDate || !saleSerialNumber || !itemSerialNumber)
    throw std::invalid_argument(
        "SalesHistoryItem::createId needs commonDate, saleSerialNumber and itemSerialNumber");
  id = RecordId::join(*commonDate, RecordId::padded(*saleSerialNumber, 4),
                      RecordId::padded(*itemSerialNumber, 5));
}

}  // namespace pelmo::entity
