/*
 * Builds ItemGroup's two-key JSON view, writing null for an unset id or name, and stamps its times
 * through the shared updateTime helper.
 */
#include "Database/Entity/ItemGroup.h"

#include "Database/Entity/RecordConventions.h"

namespace pelmo::entity {

Json ItemGroup::toJson() const {
  Json json = Json::object();
  json["itemGroupId"] = itemGroupId ? Json(*itemGroupId) : Json(nullptr);
  json["itemGroupName"] = itemGroupName ? Json(*itemGroupName) : Json(nullptr);
  return json;
}

void ItemGroup::updateTime() {
  entity::updateTime(*this);
}

}  // namespace pelmo::entity
