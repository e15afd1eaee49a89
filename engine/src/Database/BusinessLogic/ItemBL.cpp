/*
 * Implements ItemBL's catalogue reads and download hooks on the item, group, menu, option, set and
 * template access objects. Every search passes kDeleted so that rows in that state are left out,
 * and the name and barcode searches also pass hidingYn false and are cut at kSearchLimit.
 * Single-row answers take the first row of a list query. The menu functions first read the menu
 * template id from BasBL's "APP" / "MENU_TEMPLATE" settings row. A template id that is present
 * limits groups and items to that template, while a missing row or value means no limit.
 */
#include "Database/BusinessLogic/ItemBL.h"

#include <algorithm>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/ItemGroupDao.h"
#include "Database/Dao/ItemOptionDao.h"
#include "Database/Dao/MenuGroupDao.h"
#include "Database/Dao/MenuItemDao.h"
#include "Database/Dao/OptionEntityDao.h"
#include "Database/Dao/OptionGroupDao.h"
#include "Database/Dao/SetEntityDao.h"
#include "Database/Dao/TemplateItemDao.h"

namespace pelmo {
namespace {

// Only these two sale types appear in name searches, so an item of sale type "C" is never listed
// there.
constexpr const char* kListedSaleTypes[] = {"X", "S"};
constexpr const char* kCatSaleType = "C";
constexpr const char* kCatGroupType = "C";
constexpr const char* kSellingGroupType = "S";
constexpr const char* kUsesOptions = "P";

// Wraps the text in "%" for the LIKE searches, so "12" matches "0012" and "5120" alike. The test's
// quote case shows the text is bound as data and not spliced into SQL.
std::string containing(const std::string& text) {
  return "%" + text + "%";
}

template <class R>
std::optional<R> firstOf(std::vector<R> rows) {
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

}  // namespace

ItemBL& ItemBL::instance() {
  static ItemBL bl;
  return bl;
}

// --- Items

std::optional<entity::Item> ItemBL::getItemById(const std::string& itemId) {
  return itemDao().findById(itemId);
}

std::vector<entity::Item> ItemBL::getItemListByBarcode(const std::string& barcode,
                                                       bool recommended) {
  if (recommended)
    return itemDao().findAllByBarcodeLikeAndRecommendedAndStateCodeAndHidingYnLimitOffset(
        containing(barcode), true, kDeleted, false, kSearchLimit, 0);
  return itemDao().findAllByBarcodeLikeAndStateCodeAndHidingYnLimitOffset(
      containing(barcode), kDeleted, false, kSearchLimit, 0);
}

std::optional<entity::Item> ItemBL::getItemByBarcode(const std::string& barcode) {
  // Takes the first row of the containment search, not an exact match. In the test, "12" gives
  // item A with barcode "0012", the lowest barcode containing it.
  return firstOf(getItemListByBarcode(barcode, false));
}

std::vector<entity::Item> ItemBL::getItemListWithBarcode(
    const std::string& barcode, const std::optional<std::string>& exceptItemId) {
  auto items = itemDao().findAllByBarcodeAndStateCodeAndHidingYn(barcode, kDeleted, false);
  // Compares optional with optional, so an item with no id is never equal to the excluded id and
  // stays in the list.
  if (exceptItemId)
    std::erase_if(items, [&](const entity::Item& item) { return item.itemId == exceptItemId; });
  return items;
}

std::vector<entity::Item> ItemBL::getItemListByName(const std::optional<std::string>& itemGroupId,
                                                    const std::string& name, bool recommended) {
  const std::vector<std::string> saleTypes(std::begin(kListedSaleTypes),
                                           std::end(kListedSaleTypes));
  auto& dao = itemDao();
  // An empty group id counts as no group. That branch has no recommended query, so the flag is
  // ignored there.
  if (itemGroupId && !itemGroupId->empty()) {
    if (recommended)
      return dao
          .findAllBySaleTypeCodeInAndStateCodeAndItemGroupIdAndHidingYnAndItemNameLikeAndRecommendedLimitOffset(
              saleTypes, kDeleted, *itemGroupId, false, containing(name), true, kSearchLimit, 0);
    return dao.findAllBySaleTypeCodeInAndStateCodeAndItemGroupIdAndHidingYnAndItemNameLikeLimitOffset(
        saleTypes, kDeleted, *itemGroupId, false, containing(name), kSearchLimit, 0);
  }
  return dao.findAllBySaleTypeCodeInAndStateCodeAndHidingYnAndItemNameLikeLimitOffset(
      saleTypes, kDeleted, false, containing(name), kSearchLimit, 0);
}

std::vector<entity::Item> ItemBL::getItemListRecentlyUsedList() {
  return itemDao().findAllByRecentlyUsedList();
}

std::optional<entity::Item> ItemBL::getCatItem(const BaseBL_OPR_TP_CD& operationType) {
  // Joins the item group so that only a "C" item in a group of type "C" with this operation type
  // qualifies. A "C" item in any other group is not found.
  return firstOf(itemDao().findAllBySaleTypeCodeAndStateCodeJoinItemGroup(
      kCatSaleType, kDeleted, operationType.getCode(), kCatGroupType));
}

// --- Item groups

std::optional<entity::ItemGroup> ItemBL::getItemGroupById(const std::string& itemGroupId) {
  return itemGroupDao().findById(itemGroupId);
}

std::vector<entity::ItemGroup> ItemBL::getItemGroupList(const BaseBL_OPR_TP_CD& operationType,
                                                        std::optional<bool> recommended) {
  auto& dao = itemGroupDao();
  // None counts as false.
  if (recommended.value_or(false))
    return dao.findAllByStateCodeAndOperationTypeCodeAndItemGroupTypeCodeAndItemGroupNameAndRecommended(
        kDeleted, operationType.getCode(), kSellingGroupType, "%%", true);
  return dao.findAllByStateCodeAndOperationTypeCodeAndItemGroupTypeCodeAndItemGroupName(
      kDeleted, operationType.getCode(), kSellingGroupType, "%%");
}

// --- Menus

std::optional<std::string> ItemBL::_getMenuTemplateId() {
  auto row = BasBL::instance().getStoreTerminalBasicDataItem("APP", "MENU_TEMPLATE");
  if (!row) return std::nullopt;
  // A row without data 1 counts as no template. An empty text is a template id that no group
  // carries, so it selects nothing; the test checks this.
  return row->data1;
}

std::vector<entity::MenuGroup> ItemBL::getMenuGroupList() {
  const auto templateId = _getMenuTemplateId();
  // No template: every group, with no state filter.
  if (!templateId) return menuGroupDao().findAll();
  return menuGroupDao().findAllByMenuTemplate(*templateId);
}

std::vector<entity::MenuItem> ItemBL::getMenuItemListAll() {
  const auto templateId = _getMenuTemplateId();
  if (!templateId) return menuItemDao().findAll();
  std::vector<entity::MenuItem> items;
  // One query per group, keeping the template's group order. A group with no id is skipped because
  // its items could not be looked up.
  for (const auto& group : menuGroupDao().findAllByMenuTemplate(*templateId)) {
    if (!group.menuGroupId) continue;
    auto ofGroup = menuItemDao().findAllByMenuGroupId(*group.menuGroupId);
    std::move(ofGroup.begin(), ofGroup.end(), std::back_inserter(items));
  }
  return items;
}

std::vector<entity::MenuItem> ItemBL::getMenuItemListByMenuGroupId(
    const std::string& menuGroupId) {
  const auto templateId = _getMenuTemplateId();
  if (templateId) {
    const auto group = menuGroupDao().findById(menuGroupId);
    // A group that is missing, or whose optional template id differs from the set one, gives
    // nothing.
    if (!group || group->menuTemplateId != templateId) return {};
  }
  return menuItemDao().findAllByMenuGroupId(menuGroupId);
}

// --- Options and sets

bool ItemBL::usesOptions(const std::string& itemId) {
  const auto item = getItemById(itemId);
  // An item that is not found, or that has no option use code, counts as not using options.
  return item && item->optionUseTypeCode == kUsesOptions;
}

bool ItemBL::hasItemOptions(const std::string& itemId) {
  // Short-circuits, so the link table is read only for an item that uses options.
  return usesOptions(itemId) && !itemOptionDao().findAllByItemId(itemId, kDeleted).empty();
}

std::vector<entity::OptionGroup> ItemBL::findOptionGroup(const std::string& itemId) {
  // Checks the item first, so links of an item that does not use options are ignored.
  if (!usesOptions(itemId)) return {};
  return optionGroupDao().findAllItemOptionByItemId(itemId, kDeleted);
}

std::vector<entity::OptionEntity> ItemBL::getOptionEntityList(const std::string& optionGroupId) {
  return optionEntityDao().findByItemIdAndStateCode(optionGroupId, kDeleted);
}

std::vector<entity::SetEntity> ItemBL::getSetEntity(const std::string& setItemId) {
  return setEntityDao().findAllBySetItemIdAndStateCodeOrderBySetEntitySerialNumber(setItemId,
                                                                                   kDeleted);
}

// --- Print templates

std::optional<entity::TemplateItem> ItemBL::getTemplateItem(const std::string& templateItemId) {
  // Templates are matched by id but still filtered by state, so a deleted id gives none.
  return firstOf(templateItemDao().findAllByTemplateItemIdAndStateCode(templateItemId, kDeleted));
}

std::optional<entity::TemplateItem> ItemBL::getTemplateItemByName(const std::string& name) {
  return firstOf(templateItemDao().findAllByNameAndStateCode(name, kDeleted));
}

// --- Download hooks (each list write is one transaction of the access object)

void ItemBL::insertItemList(std::span<const entity::Item> items) {
  // Forwards the whole span as one write of the access object.
  itemDao().insertAll(items);
}

void ItemBL::insertItemList(const dao::RecordParts<entity::Item>& items) {
  // The parts variant hands the parts object itself to the access object, which writes each part
  // as it becomes ready.
  itemDao().insertAll(items);
}

void ItemBL::insertItemGroupList(std::span<const entity::ItemGroup> groups) {
  itemGroupDao().insertAll(groups);
}

void ItemBL::insertItemGroupList(const dao::RecordParts<entity::ItemGroup>& groups) {
  itemGroupDao().insertAll(groups);
}

}  // namespace pelmo
