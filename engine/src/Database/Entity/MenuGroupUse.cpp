/*
 * Builds a menu group use's id by joining its menu group id and business section code, checking
 * both before id is touched.
 */
#include "Database/Entity/MenuGroupUse.h"

#include <stdexcept>

#include "Database/Entity/RecordConventions.h"

namespace pelmo::entity {

void MenuGroupUse::createId() {
  if (!menuGroupId || !businessSectionCode)
    throw std::invalid_argument(
        "A menu group use needs its menu group id and business section code for its id");
  id = RecordId::join(*menuGroupId, *businessSectionCode);
}

}  // namespace pelmo::entity
