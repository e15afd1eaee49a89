/*
 * Stamping for a terminal setting entry, handed to entity::updateTime.
 */
#include "Database/Entity/StoreTerminalBasicDataItem.h"

#include "Database/Entity/RecordConventions.h"

namespace pelmo::entity {

void StoreTerminalBasicDataItem::updateTime() {
  entity::updateTime(*this);
}

}  // namespace pelmo::entity
