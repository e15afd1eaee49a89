/*
 * Builds order-line ids, clones lines for the order check and finds a line's item. It also answers
 * whether the item is a CAT item, caching the answer in `catItem` once an item has been found.
 */
#include "Database/Entity/OrderHistoryItem.h"

#include "Database/BusinessLogic/ItemBL.h"
#include "Database/Dao/ItemDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Entity/IdParts.h"
#include "Database/PosDatabase.h"

namespace pelmo::entity {

void OrderHistoryItem::createId() {
  const std::string& date = ids::required(commonDate, "An order line", "its business date");
  std::int64_t line = ids::required(itemSerialNumber, "An order line", "its line serial");
  id = RecordId::join(date, ids::text(commonSerialNumber), ids::fiveDigits(line));
}

void OrderHistoryItem::updateTime() {
  entity::updateTime(*this);
}

OrderHistoryItem OrderHistoryItem::clone() const {
  OrderHistoryItem copy = *this;
  // The clone starts without memos, so memos loaded on the source are not carried into it.
  copy.orderHistoryKitchenMemoList.reset();
  // Points at this line, not at the source's own predecessor, so each clone links back one step
  // only.
  copy.previousOrderHistoryItem = this;
  return copy;
}

std::optional<Item> OrderHistoryItem::getItem() const {
  if (!itemId) throw std::logic_error("An order line needs its item id to load its item");
  return posDatabaseSlot.get().itemDao().findById(*itemId);
}

std::optional<bool> OrderHistoryItem::isCatItem() {
  // Adapts the item logic's lookup to the injectable form, which lets tests count the lookups.
  return isCatItem([](const std::string& wanted) { return ItemBL::instance().getItemById(wanted); });
}

std::optional<bool> OrderHistoryItem::isCatItem(const ItemLookup& getItemById) {
  // A cached answer is returned before itemId is checked, so it needs neither an item id nor an
  // open database.
  if (catItem) return catItem;
  if (!itemId) throw std::logic_error("An order line needs its item id to tell a CAT item");
  std::optional<Item> item = getItemById(*itemId);
  // Not cached, so a later call looks the item up again once it has been stored.
  if (!item) return std::nullopt;
  catItem = item->saleTypeCode == "C";
  return catItem;
}

}  // namespace pelmo::entity
