/*
 * Backs the item-options popup: `onInit` copies the menu entry into a working item, loads the
 * entry's option groups and then each group's options one call after another, and preselects the
 * first option of every required one-choice group. The customer's picks live in
 * `selectedOptionIds_` as (group id, entity ids) pairs. The pairs are kept in the order each group
 * first got an entry, and `checkChoices` walks them in that order. `selectOption` and
 * `setOptionChecked` edit those pairs, and `totalPrice` prices them against the loaded options.
 * `addOptions` copies the matching options and their groups onto the working item, hands it to the
 * cart controller and pops the popup. Each state change emits `changed`, the notify signal of
 * every QML property.
 */
#include "controllers/ItemOptionsController.h"

#include <QPointer>

#include "controllers/CartController.h"
#include "di/AppServices.h"
#include "intl/AppIntl.h"
#include "models/VariantJson.h"
#include "platform/AppLog.h"

namespace kiosk {

ItemOptionsController::ItemOptionsController(QObject* parent) : QObject(parent) {}

ItemOptionsController::ItemOptionsController(ItemMd item, QObject* parent)
    : QObject(parent), item_(std::move(item)) {}

ItemOptionsController::~ItemOptionsController() = default;

void ItemOptionsController::setItem(ItemMd item) {
  item_ = std::move(item);
  emit changed();
}

QCoro::Task<> ItemOptionsController::onInit() {
  // Guards every resumption: if the controller is destroyed while a load is awaited, the coroutine
  // ends before touching any member.
  QPointer<ItemOptionsController> self(this);
  isLoading_ = true;
  emit changed();
  // The working copy is built before any load, so `quantity` and `workingItemMap` already answer
  // while `isLoading` is true; the tests expect it to start at quantity 1 with no options.
  ItemMd working = item_.copy();
  working.incrementQty(1, true);
  working.clearOptions();
  workingItem_ = std::move(working);

  CartController& cart = CartController::to();
  const QString itemId = item_.item.itemId;
  // The tests expect a failed or malformed load to give no groups and one log line; an empty list
  // makes the loops below do nothing and loading still ends.
  QList<OptionCategory> groups = co_await cart.getItemOptionCatsAction(itemId);
  if (!self) co_return;
  optionCategories_.append(groups);
  // Required groups get an empty entry now, before any choice, so they come first in the choice
  // order that `checkChoices` reports from; the `choicesOf` test keeps one entry per group.
  for (const OptionCategory& each : optionCategories_) {
    if (each.requiredYn && !choicesOf(each.optionGroupId)) {
      selectedOptionIds_.emplace_back(each.optionGroupId, QStringList());
    }
  }
  // Options are fetched group by group, awaiting each call, so `optionItems_` holds them in group
  // order and in the engine's order within a group.
  for (qsizetype at = 0; at < groups.size(); ++at) {
    const QString groupId = groups[at].optionGroupId;
    QList<ItemOptionMd> options = co_await cart.getItemOptionList(groupId);
    if (!self) co_return;
    optionItems_.append(options);
  }
  // Preselection: a required one-choice group takes the first loaded option of its group, e.g. R1
  // with R1a, R1b, R1c gets R1a. A group with no options keeps its empty entry. `choicesOf` is
  // non-null here because the earlier loop gave every required group an entry.
  for (const OptionCategory& each : optionCategories_) {
    if (!each.requiredYn || each.selectionCount != 1) continue;
    for (const ItemOptionMd& option : optionItems_) {
      if (option.optionGroupId == each.optionGroupId) {
        *choicesOf(each.optionGroupId) = QStringList{option.optionEntityId};
        break;
      }
    }
  }
  isLoading_ = false;
  emit changed();
}

void ItemOptionsController::init() { onInit(); }

void ItemOptionsController::incrementQty() {
  // Before `onInit` there is no working copy, so the quantity buttons do nothing.
  if (!workingItem_) return;
  workingItem_->incrementQty(1);
  emit changed();
}

void ItemOptionsController::decrementQty() {
  // 1 is the floor: a tap at quantity 1 is ignored and emits no signal.
  if (!workingItem_ || workingItem_->qty <= 1) return;
  workingItem_->decrementQty();
  emit changed();
}

// Linear scan; the first group with that id wins.
const OptionCategory* ItemOptionsController::group(const QString& optionGroupId) const {
  for (const OptionCategory& each : optionCategories_) {
    if (each.optionGroupId == optionGroupId) return &each;
  }
  return nullptr;
}

// The pointer points into `selectedOptionIds_` and is valid only until the vector next grows
// through `emplace_back`.
QStringList* ItemOptionsController::choicesOf(const QString& optionGroupId) {
  for (auto& [groupId, ids] : selectedOptionIds_) {
    if (groupId == optionGroupId) return &ids;
  }
  return nullptr;
}

QVariantList ItemOptionsController::optionsOf(const QString& optionGroupId) const {
  QVariantList list;
  for (const ItemOptionMd& option : optionItems_) {
    if (option.optionGroupId == optionGroupId) list.push_back(toVariant(option.toJson()));
  }
  return list;
}

// A group with no entry yet reports nothing selected.
bool ItemOptionsController::isSelected(const QString& optionGroupId,
                                       const QString& optionEntityId) const {
  for (const auto& [groupId, ids] : selectedOptionIds_) {
    if (groupId == optionGroupId) return ids.contains(optionEntityId);
  }
  return false;
}

void ItemOptionsController::selectOption(const QString& optionGroupId,
                                         const QString& optionEntityId) {
  // Ids of groups that were not loaded are ignored, so no entry is made for them.
  if (!group(optionGroupId)) return;
  // An existing entry is overwritten in place and keeps the group's place in the check order; a
  // new group goes to the end.
  if (QStringList* ids = choicesOf(optionGroupId)) {
    *ids = QStringList{optionEntityId};
  } else {
    selectedOptionIds_.emplace_back(optionGroupId, QStringList{optionEntityId});
  }
  emit changed();
}

void ItemOptionsController::setOptionChecked(const QString& optionGroupId,
                                             const QString& optionEntityId, bool checked) {
  if (!group(optionGroupId)) return;
  QStringList* ids = choicesOf(optionGroupId);
  if (checked) {
    if (ids) {
      if (ids->contains(optionEntityId)) return;  // ticked already
      ids->push_back(optionEntityId);
    } else {
      selectedOptionIds_.emplace_back(optionGroupId, QStringList{optionEntityId});
    }
  } else if (ids) {
    // Unticking keeps the group's entry even when it becomes empty, so the group is still checked
    // and still listed on the line.
    ids->removeOne(optionEntityId);
  }
  emit changed();
}

// Walks the entries in choice order and returns the first message. With required flag, selection
// count c and n chosen: required c=1 needs n=1; other required groups need n≥1; every group except
// required c=0 needs n≤c. E.g. optional c=0 with one tick fails on 1>0, required c=3 with four
// fails on 4>3, and required c=0 with four passes. Groups that never got an entry are not checked.
std::optional<QString> ItemOptionsController::checkChoices() const {
  const std::shared_ptr<AppIntl> intl = AppIntl::current();
  for (const auto& [groupId, ids] : selectedOptionIds_) {
    const OptionCategory* each = group(groupId);
    if (!each) continue;
    const qint64 n = ids.size();
    const qint64 c = each->selectionCount;
    const QString& name = each->optionGroupName;
    if (each->requiredYn && c == 1) {
      // Without the localisation object, the bare group name is the message.
      if (n != 1) return intl ? intl->optionCheck2(name) : name;
    } else if (each->requiredYn && n == 0) {
      return intl ? intl->optionCheck1(name) : name;
    }
    const bool unlimited = each->requiredYn && c == 0;
    if (!unlimited && n > c) return intl ? intl->optionCheck3(name, c) : name;
  }
  return std::nullopt;
}

void ItemOptionsController::addOptions(AppRouter* context) {
  // `added_` makes every later call a no-op once the item went in; a failed check leaves it false,
  // so the customer can fix the choices and try again.
  if (added_ || !workingItem_) return;
  AppRouter* router = context ? context : globalRouter();
  if (std::optional<QString> why = checkChoices()) {
    _showDialog(*why, router);
    return;
  }
  added_ = true;
  ItemMd& working = *workingItem_;
  // Each chosen id is matched against all loaded options by entity id, taking only the first
  // match; ids that match nothing are dropped.
  for (const auto& [groupId, ids] : selectedOptionIds_) {
    for (const QString& id : ids) {
      for (const ItemOptionMd& option : optionItems_) {
        if (option.optionEntityId == id) {
          working.addOption(option);
          break;
        }
      }
    }
  }
  // Every group with an entry is listed on the line in choice order, even when it has no choice.
  for (const auto& [groupId, ids] : selectedOptionIds_) {
    if (const OptionCategory* each = group(groupId)) working.selectedOptionCategories.push_back(*each);
  }
  // The cart decides on merging and refusing; the tests show an equal line growing in quantity and
  // a refused entry leaving the basket unchanged.
  CartController::to().addItemToBasket(working, working.qty, std::nullopt, true);
  emit changed();
  // The popup is popped whether or not the cart took the line.
  if (router) router->pop();
}

void ItemOptionsController::addOptions() { addOptions(nullptr); }

void ItemOptionsController::_showDialog(const QString& message, AppRouter* context) {
  AppRouter* router = context ? context : globalRouter();
  // With no router there is nowhere to show the dialog, so the message only goes to the error log.
  if (!router) {
    AppLog::error([message] { return QStringLiteral("No screen context for the option check: ") + message; });
    return;
  }
  router->openPopup(QStringLiteral("OptionCheckDialog"), {{QStringLiteral("message"), message}}, true);
}

QVariantMap ItemOptionsController::itemMap() const { return toVariant(item_.toJson()).toMap(); }

void ItemOptionsController::setItemMap(const QVariantMap& map) {
  // An unreadable map leaves the current item and its signal untouched and logs the reason.
  try {
    setItem(ItemMd::fromJson(fromVariant(map)));
  } catch (const ModelError& error) {
    const QString why = QString::fromUtf8(error.what());
    AppLog::error([why] { return QStringLiteral("options popup: unreadable menu entry: ") + why; });
  }
}

QVariantMap ItemOptionsController::workingItemMap() const {
  if (!workingItem_) return {};
  // The quantity and computed prices are written into the map, so QML reads the line's totals from
  // one object.
  QVariantMap map = toVariant(workingItem_->toJson()).toMap();
  map.insert(QStringLiteral("qty"), workingItem_->qty);
  map.insert(QStringLiteral("totalOptionsPrice"), workingItem_->totalOptionsPrice);
  map.insert(QStringLiteral("totalPrice"), workingItem_->totalPrice());
  return map;
}

int ItemOptionsController::quantity() const {
  // 1 before `onInit`, matching the copy's starting quantity.
  return workingItem_ ? static_cast<int>(workingItem_->qty) : 1;
}

// Priced from the current choices, not from the working copy's options, which are only attached in
// `addOptions`. E.g. 5000 plus a 500 option at quantity 3 gives 16500.
double ItemOptionsController::totalPrice() const {
  double unit = item_.item.price;
  for (const auto& [groupId, ids] : selectedOptionIds_) {
    for (const QString& id : ids) {
      for (const ItemOptionMd& option : optionItems_) {
        if (option.optionEntityId == id) {
          unit += option.price;
          break;
        }
      }
    }
  }
  return unit * quantity();
}

QVariantList ItemOptionsController::optionCategoryList() const {
  QVariantList list;
  for (const OptionCategory& each : optionCategories_) list.push_back(toVariant(each.toJson()));
  return list;
}

QVariantList ItemOptionsController::optionItemList() const {
  QVariantList list;
  for (const ItemOptionMd& option : optionItems_) list.push_back(toVariant(option.toJson()));
  return list;
}

// QVariantMap is ordered by key, so this view loses the choice order that `checkChoices` uses.
QVariantMap ItemOptionsController::selectedOptionIdMap() const {
  QVariantMap map;
  for (const auto& [groupId, ids] : selectedOptionIds_) map.insert(groupId, ids);
  return map;
}

}  // namespace kiosk
