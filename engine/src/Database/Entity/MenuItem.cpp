/*
 * Finds a menu button's item by itemId through the item DAO of the database in posDatabaseSlot,
 * read before itemId is checked.
 */
#include "Database/Entity/MenuItem.h"

#include <stdexcept>

#include "Database/Dao/ItemDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"

namespace pelmo::entity {

std::optional<Item> MenuItem::getItem() const {
  PosDatabase& database = posDatabaseSlot.get();
  if (!itemId) throw std::invalid_argument("The menu button has no item id");
  return database.itemDao().findById(*itemId);
}

}  // namespace pelmo::entity
