/*
 * Ties the cart route's scoped controllers to QML lifetimes. The options controller registers
 * itself in the global container once its component completes. The countdown owns the shared timer
 * only when no timer existed before it.
 */
#include "CartBindings.h"

#include "di/AppServices.h"

namespace kiosk {

QmlItemOptionsController::QmlItemOptionsController(QObject* parent) : ItemOptionsController(parent) {}

QmlItemOptionsController::~QmlItemOptionsController() {
  if (!registered_) return;
  Container& container = Container::global();
  // A later popup may have replaced the registration, and removing it then would drop that popup's
  // controller.
  if (container.isMade<ItemOptionsController>() && container.find<ItemOptionsController>().get() == this) {
    container.remove<ItemOptionsController>();
  }
}

void QmlItemOptionsController::componentComplete() {
  Container::global().put<ItemOptionsController>(unowned<ItemOptionsController>(*this));
  registered_ = true;
  init();
}

IdleCountdown::IdleCountdown(QObject* parent) : QObject(parent) {}

IdleCountdown::~IdleCountdown() {
  if (owner_) TimerController::remove();
}

void IdleCountdown::componentComplete() {
  owner_ = TimerController::made() == nullptr;
  timer_ = &TimerController::to();
  connect(timer_, &TimerController::changed, this, &IdleCountdown::changed);
  emit changed();
}

}  // namespace kiosk
