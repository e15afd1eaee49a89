// Test support for the catalogue: the settings world (database, terminal id, preferences)
// plus short writers of items, groups, menus and options with the fields the catalogue
// lookups look at.
#pragma once

#include <optional>
#include <string>

#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/ItemGroupDao.h"
#include "Database/Dao/ItemOptionDao.h"
#include "Database/Dao/MenuGroupDao.h"
#include "Database/Dao/MenuItemDao.h"
#include "Database/Dao/OptionEntityDao.h"
#include "Database/Dao/OptionGroupDao.h"

namespace pelmo::testing {

// Adds catalogue writers to the settings world. Each helper fills the fields the lookups read and
// leaves the rest default.
class CatalogWorld : public SettingsWorld {
 public:
  // A visible item of sale type "X" in group G1, state "00", synchronised.
  entity::Item item(const std::string& id, const std::string& name,
                    std::optional<std::string> barcode = {}) {
    entity::Item row;
    row.itemId = id;
    row.itemGroupId = "G1";
    row.itemName = name;
    row.operationTypeCode = "0";
    row.saleTypeCode = "X";
    row.sellingPrice = 1000;
    row.barcode = std::move(barcode);
    row.applyTax0Yn = "1";
    row.hidingYn = false;
    row.recommendedItemYn = false;
    row.soldOutYn = false;
    row.optionUseTypeCode = "N";
    row.synchronizedYn = true;
    row.stateCode = "00";
    row.lastRevisionDatetime = "20200101000000000";
    return row;
  }
  // Stores the row and returns it, so the test keeps what was inserted.
  entity::Item put(entity::Item row) {
    db().itemDao().insertOne(row);
    return row;
  }

  // Unlike `item`, this inserts at once. Type and operation codes default to "S" and "0".
  entity::ItemGroup group(const std::string& id, const std::string& name,
                          std::string type = "S", std::string operation = "0") {
    entity::ItemGroup row;
    row.itemGroupId = id;
    row.itemGroupName = name;
    row.itemGroupTypeCode = std::move(type);
    row.operationTypeCode = std::move(operation);
    row.hidingYn = false;
    row.synchronizedYn = true;
    row.stateCode = "00";
    db().itemGroupDao().insertOne(row);
    return row;
  }

  // `locX` orders the groups, and `tpl` may be absent for a group without a template.
  void menuGroup(const std::string& id, std::int64_t locX, std::optional<std::string> tpl) {
    entity::MenuGroup row;
    row.menuGroupId = id;
    row.menuGroupName = "Menu " + id;
    row.locationX = locX;
    row.menuTemplateId = std::move(tpl);
    row.stateCode = "00";
    db().menuGroupDao().insertOne(row);
  }

  // `itemId` may be absent for an entry with no item, and `data` is stored as given.
  void menuItem(const std::string& id, const std::string& groupId, std::int64_t locX,
                std::optional<std::string> itemId, std::optional<std::string> data = {}) {
    entity::MenuItem row;
    row.menuItemId = id;
    row.menuGroupId = groupId;
    row.locationX = locX;
    row.itemId = std::move(itemId);
    row.data = std::move(data);
    row.stateCode = "00";
    db().menuItemDao().insertOne(row);
  }

  // Always required, with a selection count of 2; only the state can be varied.
  void optionGroup(const std::string& id, std::string state = "00") {
    entity::OptionGroup row;
    row.optionGroupId = id;
    row.optionGroupName = "Options " + id;
    row.requiredYn = true;
    row.selectionCount = 2;
    row.stateCode = std::move(state);
    db().optionGroupDao().insertOne(row);
  }

  // The id is built from the pair, e.g. ("I1", "O1") gives "I1-O1", so the same pair always yields
  // the same id.
  void link(const std::string& itemId, const std::string& groupId, std::int64_t sno,
            std::string state = "00") {
    entity::ItemOption row;
    row.itemOptionId = itemId + "-" + groupId;
    row.itemId = itemId;
    row.optionGroupId = groupId;
    row.itemOptionSerialNumber = sno;
    row.stateCode = std::move(state);
    db().itemOptionDao().insertOne(row);
  }

  // `itemId` may be absent for an option that refers to no item.
  void option(const std::string& id, const std::string& groupId,
              std::optional<std::string> itemId, std::int64_t sno, std::string state = "00") {
    entity::OptionEntity row;
    row.optionEntityId = id;
    row.optionGroupId = groupId;
    row.itemId = std::move(itemId);
    row.optionEntitySerialNumber = sno;
    row.stateCode = std::move(state);
    db().optionEntityDao().insertOne(row);
  }
};

}  // namespace pelmo::testing
