/*
 * Builds a sale line's id, and looks up the line's item in the POS database held in
 * posDatabaseSlot.
 */
#include "Database/Entity/SalesHistoryItem.h"

#include <stdexcept>

#include "Database/Dao/ItemDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"

namespace pelmo::entity {

void SalesHistoryItem::createId() {
  if (!commonDate || !saleSerialNumber || !itemSerialNumber)
    throw std::invalid_argument(
        "SalesHistoryItem::createId needs commonDate, saleSerialNumber and itemSerialNumber");
  id = RecordId::join(*commonDate, RecordId::padded(*saleSerialNumber, 4),
                      RecordId::padded(*itemSerialNumber, 5));
}

std::optional<Item> SalesHistoryItem::getItem() const {
  // The slot is read before itemId is checked, so an empty slot throws DatabaseNotOpen even when
  // itemId is unset.
  PosDatabase& database = posDatabaseSlot.get();
  if (!itemId) throw std::invalid_argument("SalesHistoryItem::getItem needs itemId");
  return database.itemDao().findById(*itemId);
}

}  // namespace pelmo::entity
