/*
 * Builds Item's JSON view, tests its link code for the marking prefix and looks up its group
 * through posDatabaseSlot; toJson calls isMarking, so producing JSON can rewrite linkCode.
 */
#include "Database/Entity/Item.h"

#include <stdexcept>

#include "Database/Dao/ItemGroupDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Entity/RecordConventions.h"
#include "Database/PosDatabase.h"

namespace pelmo::entity {

namespace {

template <class T>
Json valueOrNull(const std::optional<T>& field) {
  return field ? Json(*field) : Json(nullptr);
}

}  // namespace

Json Item::toJson() {
  Json json = Json::object();
  json["itemId"] = valueOrNull(itemId);
  json["groupId"] = valueOrNull(itemGroupId);
  json["name"] = valueOrNull(itemName);
  json["price"] = valueOrNull(sellingPrice);
  json["barcode"] = valueOrNull(barcode);
  json["imageUri"] = valueOrNull(imageUrl);
  json["isRecommended"] = valueOrNull(recommendedItemYn);
  json["isMarking"] = isMarking();
  return json;
}

bool Item::isMarking() {
  // An unset or empty code becomes twenty '0' characters, which never start with "01".
  if (!linkCode || linkCode->empty()) linkCode = std::string(20, '0');
  return linkCode->starts_with("01");
}

std::optional<ItemGroup> Item::getItemGroup() const {
  // The slot is read before the id check, so a database that is not open fails first even with
  // itemGroupId unset.
  PosDatabase& database = posDatabaseSlot.get();
  if (!itemGroupId) throw std::invalid_argument("The item has no item group id");
  return database.itemGroupDao().findById(*itemGroupId);
}

void Item::updateTime() {
  entity::updateTime(*this);
}

}  // namespace pelmo::entity
