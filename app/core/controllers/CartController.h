// The cart: the selected menu category and the basket lines. This holds the menu side the
// start-up chain and the category tabs need; the pay flow builds on it.
//
// Reaches the store through the global container. Qt thread only.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include "store/Models.h"

namespace kiosk {

class CartController : public QObject {
  Q_OBJECT

 public:
  explicit CartController(QObject* parent = nullptr);
  static CartController& to();

  const CategoryMd& selectedCategory() const { return selectedCategory_; }
  // A category other than the selected one becomes selected and its items are loaded;
  // completes after the item load. The selected one again does nothing.
  QCoro::Task<> setCategory(CategoryMd category);
  // Selects without loading: for a category load that is followed by its own item load.
  void _selectQuietly(const CategoryMd& category);

  const QList<ItemMd>& basket() const { return basket_; }
  void addToBasket(const ItemMd& line);
  // Drops every line whose item's first entry in the current menu list is sold out;
  // lines whose item is not listed stay.
  void removeSoldOutItems();

 signals:
  void changed();

 private:
  CategoryMd selectedCategory_ = CategoryMd::all();
  QList<ItemMd> basket_;
};

}  // namespace kiosk
