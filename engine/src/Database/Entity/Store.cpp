/*
 * Store's stamping, handed to the shared entity::updateTime.
 */
#include "Database/Entity/Store.h"

#include "Database/Entity/RecordConventions.h"

namespace pelmo::entity {

void Store::updateTime() {
  entity::updateTime(*this);
}

}  // namespace pelmo::entity
