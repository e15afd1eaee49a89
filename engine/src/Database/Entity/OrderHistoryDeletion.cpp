/*
 * Restamps a deletion marker and then makes it live again.
 */
#include "Database/Entity/OrderHistoryDeletion.h"

#include "Database/Entity/RecordConventions.h"

namespace pelmo::entity {

void OrderHistoryDeletion::updateTime() {
  entity::updateTime(*this);
  // Set after the shared stamp, which keeps a state that is already set.
  stateCode = "00";
}

}  // namespace pelmo::entity
