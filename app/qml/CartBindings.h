// The QML faces of the scoped controllers of the cart route.
//
// `ItemOptionsController` (QML): one per options popup. Set `item` (a menu entry map); when
// the popup is complete it is registered in the container and loads its options; it leaves
// the container when the popup goes away.
// `IdleCountdown`: the cart part that shows the countdown. The first one made owns the
// countdown (made and started then); when the owner goes away the countdown is removed,
// which resets the basket. `remainingSeconds` follows the ticks.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include "controllers/ItemOptionsController.h"
#include "controllers/TimerController.h"

namespace kiosk {

class QmlItemOptionsController : public ItemOptionsController, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_NAMED_ELEMENT(ItemOptionsController)

 public:
  explicit QmlItemOptionsController(QObject* parent = nullptr);
  ~QmlItemOptionsController() override;
  void classBegin() override {}
  void componentComplete() override;

 private:
  bool registered_ = false;
};

class IdleCountdown : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(int remainingSeconds READ remainingSeconds NOTIFY changed)
  Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
  Q_PROPERTY(kiosk::TimerController* controller READ controller NOTIFY changed)

 public:
  explicit IdleCountdown(QObject* parent = nullptr);
  ~IdleCountdown() override;
  void classBegin() override {}
  void componentComplete() override;

  int remainingSeconds() const { return timer_ ? timer_->remainingSeconds() : 0; }
  bool isRunning() const { return timer_ && timer_->isRunning(); }
  TimerController* controller() const { return timer_.data(); }

 signals:
  void changed();

 private:
  QPointer<TimerController> timer_;
  bool owner_ = false;
};

}  // namespace kiosk
