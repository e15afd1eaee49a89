/*
 * Loads the table's working-state record by the table's id, through the TableProcess DAO of the
 * POS database that posDatabaseSlot currently holds.
 */
#include "Database/Entity/Table.h"

#include <stdexcept>

#include "Database/Dao/TableProcessDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"

namespace pelmo::entity {

std::optional<TableProcess> Table::getTableProcess() const {
  if (!tableId) throw std::logic_error("A table needs its id to load its state");
  return posDatabaseSlot.get().tableProcessDao().findById(*tableId);
}

}  // namespace pelmo::entity
