// The basket lines as a list model for the views that scroll and tap them: one row per line,
// in basket order, with the roles "lineId" (the line's stable identity) and "basketLine"
// (the line map the screens read). Changes arrive row by row, so a list keeps its scroll
// position and its delegates when a line's quantity changes or another line goes.
//
// The owner keeps the lines and calls the begin/end pairs around each change it makes; the
// model reads a row through the given reader. Qt thread only.
#pragma once

#include <QAbstractListModel>
#include <QVariantMap>
#include <functional>

namespace kiosk {

class BasketModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { LineIdRole = Qt::UserRole + 1, LineRole };
  struct Reader {
    std::function<int()> count;
    std::function<qint64(int row)> lineId;
    std::function<QVariantMap(int row)> line;
  };

  explicit BasketModel(Reader reader, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return rowCount(); }

  void beginAppend();
  void endAppend();
  void beginRemove(int row);
  void endRemove();
  void beginClear();
  void endClear();
  // The row's values changed in place.
  void rowChanged(int row);

 signals:
  void countChanged();

 private:
  Reader reader_;
};

}  // namespace kiosk
