#include "controllers/CartController.h"

#include "di/AppServices.h"

namespace kiosk {

CartController::CartController(QObject* parent) : QObject(parent) {}

CartController& CartController::to() {
  return controller<CartController>();
}

QCoro::Task<> CartController::setCategory(CategoryMd category) {
  if (category.menuGroupId == selectedCategory_.menuGroupId) co_return;
  selectedCategory_ = category;
  emit changed();
  GetItemsAction load;
  load.menuGroupId = category.menuGroupId;
  Store& store = Container::global().get<Store>();
  co_await store.dispatch(std::move(load));
}

void CartController::_selectQuietly(const CategoryMd& category) {
  if (selectedCategory_ == category) return;
  selectedCategory_ = category;
  emit changed();
}

void CartController::addToBasket(const ItemMd& line) {
  basket_.push_back(line);
  emit changed();
}

void CartController::removeSoldOutItems() {
  auto store = Container::global().find<Store>();
  if (!store) return;
  const QList<ItemMd>& menu = store->state().menuState.items;
  auto soldOut = [&menu](const ItemMd& line) {
    for (const ItemMd& entry : menu) {
      if (entry.item.itemId == line.item.itemId) return entry.item.soldOut;
    }
    return false;
  };
  QList<ItemMd> doomed;
  for (const ItemMd& line : basket_) {
    if (soldOut(line)) doomed.push_back(line);
  }
  for (const ItemMd& line : doomed) {
    basket_.removeOne(line);
    emit changed();
  }
}

}  // namespace kiosk
