/*
 * Tracks one balloon it does not own through a QPointer and emits `changed` on every change,
 * including the balloon's destruction. It closes the balloon by calling its `close` method by
 * name. `to` gives the container's instance and registers its maker on first use.
 */
#include "controllers/ToolTipController.h"

#include <QVariant>

#include "di/AppServices.h"

namespace kiosk {

ToolTipController::ToolTipController(QObject* parent) : QObject(parent) {}

ToolTipController& ToolTipController::to() {
  Container& container = Container::global();
  if (!container.find<ToolTipController>()) {
    container.lazyPut<ToolTipController>([] { return std::make_shared<ToolTipController>(); });
  }
  return container.get<ToolTipController>();
}

void ToolTipController::setOpenTooltip(QObject* balloon) {
  if (openTooltip_ == balloon) return;
  // Cuts the old balloon's link to this, so its later destruction no longer signals.
  if (openTooltip_) disconnect(openTooltip_, nullptr, this, nullptr);
  openTooltip_ = balloon;
  if (balloon) connect(balloon, &QObject::destroyed, this, &ToolTipController::changed);
  emit changed();
}

bool ToolTipController::isTooltipOpen() const {
  return openTooltip_ && openTooltip_->property("opened").toBool();
}

void ToolTipController::closeOpenTooltip() {
  if (!isTooltipOpen()) return;
  QMetaObject::invokeMethod(openTooltip_.data(), "close");
}

}  // namespace kiosk
