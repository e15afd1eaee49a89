// Sees every pointer release inside its area (on buttons, after flicks, on empty space)
// without taking the event: it watches its window's events and lets them all pass.
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kiosk {

class PointerReleaseListener : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit PointerReleaseListener(QQuickItem* parent = nullptr);
  ~PointerReleaseListener() override;

 signals:
  void released();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QQuickWindow> watched_;
};

}  // namespace kiosk
