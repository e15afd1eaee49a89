#include "Database/Entity/SalesAccountHistoryTip.h"

#include <stdexcept>

namespace pelmo::entity {

void SalesAccountHistoryTip::createId() {
  if (!commonDate || !saleSerialNumber || !salesAccountSerialNumber)
    throw std::invalid_argument(
        "SalesAccountHistoryTip::createId needs commonDate, saleSerialNumber and "
        "salesAccountSerialNumber");
  // The tip's first separator is "+", which keeps its id apart from its payment line's.
  id = *commonDate + "+" +
       RecordId::join(RecordId::padded(*saleSerialNumber, 4),
                      RecordId::padded(*salesAccountSerialNumber, 5));
}

}  // namespace pelmo::entity
