/*
 * Builds a discount row's id from its business day, sale number and discount number.
 */
#include "Database/Entity/SalesHistoryDiscount.h"

#include <stdexcept>

namespace pelmo::entity {

void SalesHistoryDiscount::createId() {
  if (!commonDate || !saleSerialNumber || !discountSerialNumber)
    throw std::invalid_argument(
        "SalesHistoryDiscount::createId needs commonDate, saleSerialNumber and "
        "discountSerialNumber");
  // Day D, sale 101, discount 2 gives D_0101_0002; longer numbers keep every digit.
  id = RecordId::join(*commonDate, RecordId::padded(*saleSerialNumber, 4),
                      RecordId::padded(*discountSerialNumber, 4));
}

}  // namespace pelmo::entity
