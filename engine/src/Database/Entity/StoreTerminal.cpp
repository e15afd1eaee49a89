/*
 * Stamping and write-back of a terminal record; update goes through the POS database held in
 * posDatabaseSlot.
 */
#include "Database/Entity/StoreTerminal.h"

#include "Database/Dao/StoreTerminalDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Entity/RecordConventions.h"
#include "Database/PosDatabase.h"

namespace pelmo::entity {

void StoreTerminal::updateTime() {
  entity::updateTime(*this);
}

// Throws DatabaseNotOpen while the slot is empty.
void StoreTerminal::update() const {
  posDatabaseSlot.get().storeTerminalDao().updateOne(*this);
}

}  // namespace pelmo::entity
