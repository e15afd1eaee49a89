/*
 * Exposes the owner's basket lines to list views as a flat Qt model whose rows are read on demand
 * through the Reader callbacks, so the model holds no lines of its own. The begin/end methods
 * bracket each change the owner makes, so views get row-level insert, remove and reset notices,
 * and countChanged follows each completed change.
 */
#include "models/BasketModel.h"

namespace kiosk {

BasketModel::BasketModel(Reader reader, QObject* parent)
    : QAbstractListModel(parent), reader_(std::move(reader)) {}

int BasketModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : reader_.count();
}

QVariant BasketModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  switch (role) {
    case LineIdRole:
      return reader_.lineId(index.row());
    case LineRole:
      return reader_.line(index.row());
    default:
      return {};
  }
}

QHash<int, QByteArray> BasketModel::roleNames() const {
  return {{LineIdRole, "lineId"}, {LineRole, "basketLine"}};
}

// Call before the owner adds the line, while rowCount() still gives the new row's index: with 3
// lines, row 3 is announced.
void BasketModel::beginAppend() { beginInsertRows({}, rowCount(), rowCount()); }

void BasketModel::endAppend() {
  endInsertRows();
  emit countChanged();
}

void BasketModel::beginRemove(int row) { beginRemoveRows({}, row, row); }

void BasketModel::endRemove() {
  endRemoveRows();
  emit countChanged();
}

void BasketModel::beginClear() { beginResetModel(); }

void BasketModel::endClear() {
  endResetModel();
  emit countChanged();
}

void BasketModel::rowChanged(int row) {
  const QModelIndex at = index(row);
  emit dataChanged(at, at, {LineRole});
}

}  // namespace kiosk
