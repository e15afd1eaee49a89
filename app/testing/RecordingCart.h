// Stands in for the cart controller in view tests: records the basket operations a view
// asks for, by the line's item name and the row index.
#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

namespace kiosk::testing {

class RecordingCart : public QObject {
  Q_OBJECT
 public:
  QStringList calls;
  Q_INVOKABLE void addItemToBasket(const QVariant& line, int index) { calls << name(line) + "+" + QString::number(index); }
  Q_INVOKABLE void decrementItemFromBasket(const QVariant& line, int index) { calls << name(line) + "-" + QString::number(index); }
  Q_INVOKABLE void removeProductFromBasket(const QVariant& line) { calls << name(line) + "x"; }
  Q_INVOKABLE void clearBasket() { calls << "clear"; }

 private:
  static QString name(const QVariant& line) {
    return line.toMap().value("item").toMap().value("name").toString();
  }
};

}  // namespace kiosk::testing
