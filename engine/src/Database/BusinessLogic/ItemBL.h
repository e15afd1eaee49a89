// The read side of the catalogue for the whole engine: items by id, barcode, name or recent
// use, item groups, the menu pages and buttons of the terminal's menu template, the option
// groups and entries of an item, set components, print templates and the card-terminal
// item; plus the download hooks of items and item groups.
//
// No state: every answer is read from the open POS database at the call. Deleted rows
// (STAT_CD "99") and hidden items are left out where the searches say so; lookups that find
// nothing answer none or an empty list. Every operation throws DatabaseNotOpen while no
// database is open and passes database errors on. Engine thread only.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/BaseBL_OPR_TP_CD.h"
#include "Database/Dao/RecordParts.h"
#include "Database/Entity/Item.h"
#include "Database/Entity/ItemGroup.h"
#include "Database/Entity/MenuGroup.h"
#include "Database/Entity/MenuItem.h"
#include "Database/Entity/OptionEntity.h"
#include "Database/Entity/OptionGroup.h"
#include "Database/Entity/SetEntity.h"
#include "Database/Entity/TemplateItem.h"

namespace pelmo {

class ItemBL : public BaseBL {
 public:
  static constexpr const char* kDeleted = "99";
  static constexpr int kSearchLimit = 500;

  static ItemBL& instance();

  // --- Items
  // Any state, hidden or not.
  std::optional<entity::Item> getItemById(const std::string& itemId);
  // Visible items whose barcode contains the text, by barcode; with `recommended` only the
  // recommended ones. At most 500.
  std::vector<entity::Item> getItemListByBarcode(const std::string& barcode, bool recommended);
  std::optional<entity::Item> getItemByBarcode(const std::string& barcode);
  // Visible items whose barcode is exactly the text, leaving out the item `exceptItemId`.
  std::vector<entity::Item> getItemListWithBarcode(const std::string& barcode,
                                                   const std::optional<std::string>& exceptItemId);
  // Items of sale type "X" or "S" whose name contains the text, by name, at most 500. With
  // a group: only that group, and with `recommended` only recommended items; without one
  // the flag is not applied.
  std::vector<entity::Item> getItemListByName(const std::optional<std::string>& itemGroupId,
                                              const std::string& name, bool recommended);
  // At most five, most recently used first.
  std::vector<entity::Item> getItemListRecentlyUsedList();
  // The card-terminal item (sale type "C") of a group with that operation type.
  std::optional<entity::Item> getCatItem(const BaseBL_OPR_TP_CD& operationType);

  // --- Item groups
  std::optional<entity::ItemGroup> getItemGroupById(const std::string& itemGroupId);
  // Visible selling groups ("S") of the operation type; with `recommended` true only the
  // groups that hold a recommended item.
  std::vector<entity::ItemGroup> getItemGroupList(const BaseBL_OPR_TP_CD& operationType,
                                                  std::optional<bool> recommended);

  // --- Menus of the terminal's template
  // Data field 1 of the "APP" / "MENU_TEMPLATE" settings row; none without row or value.
  std::optional<std::string> _getMenuTemplateId();
  // No template: every menu group by LOC_X; else the template's groups by LOC_X.
  std::vector<entity::MenuGroup> getMenuGroupList();
  // No template: every menu item by LOC_X; else the items of the template's groups, group
  // after group in LOC_X order.
  std::vector<entity::MenuItem> getMenuItemListAll();
  // The items of the group; empty when a template is set and the group is not one of it.
  std::vector<entity::MenuItem> getMenuItemListByMenuGroupId(const std::string& menuGroupId);

  // --- Options and sets
  bool hasItemOptions(const std::string& itemId);
  std::vector<entity::OptionGroup> findOptionGroup(const std::string& itemId);
  std::vector<entity::OptionEntity> getOptionEntityList(const std::string& optionGroupId);
  std::vector<entity::SetEntity> getSetEntity(const std::string& setItemId);

  // --- Print templates (the first live row, none when there is none)
  std::optional<entity::TemplateItem> getTemplateItem(const std::string& templateItemId);
  std::optional<entity::TemplateItem> getTemplateItemByName(const std::string& name);

  // --- Download hooks: every row inserted or replaced by key, deleted rows included, in one
  // transaction (a failure leaves the table as it was). An empty list does nothing. Rows
  // handed over in parts are written part by part as each becomes ready.
  void insertItemList(std::span<const entity::Item> items);
  void insertItemList(const dao::RecordParts<entity::Item>& items);
  void insertItemGroupList(std::span<const entity::ItemGroup> groups);
  void insertItemGroupList(const dao::RecordParts<entity::ItemGroup>& groups);

 private:
  ItemBL() = default;
  // Whether the item exists and uses option groups (OPT_USE_TP_CD "P").
  bool usesOptions(const std::string& itemId);
};

}  // namespace pelmo
