/*
 * Keeps one process-wide scaling singleton whose screen size is set from QML and whose design size
 * comes from the layout flag. Every real change emits changed, so bindings that use w, h, r, sp or
 * small re-evaluate.
 */
#include "Scaler.h"

#include <QJSEngine>
#include <algorithm>

#include "platform/PlatformInfo.h"

namespace kiosk {

Scaler* Scaler::instance() {
  static Scaler* scaler = new Scaler;  // lives for the process, like the QML engine's singletons
  return scaler;
}

Scaler* Scaler::create(QQmlEngine*, QJSEngine*) {
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

void Scaler::setScreenWidth(qreal width) {
  // Zero or negative sizes are ignored, which keeps every factor finite and positive.
  if (width <= 0 || width == screenWidth_) return;
  screenWidth_ = width;
  emit changed();
}

void Scaler::setScreenHeight(qreal height) {
  if (height <= 0 || height == screenHeight_) return;
  screenHeight_ = height;
  emit changed();
}

void Scaler::handleScreenSize() {
  if (AppLayout::isHorizontalLayout()) {
    setDesignSize(1024, 600);
  } else {
    setDesignSize(1080, 1920);
  }
}

void Scaler::setDesignSize(qreal width, qreal height) {
  if (width == designWidth_ && height == designHeight_) return;
  designWidth_ = width;
  designHeight_ = height;
  emit changed();
}

qreal Scaler::r(qreal value) const {
  // Uses the smaller factor: a 2048 x 600 screen on the 1024 x 600 design gives min(2, 1), so 10
  // stays 10.
  return value * std::min(screenWidth_ / designWidth_, screenHeight_ / designHeight_);
}

qreal Scaler::small(qreal value) const { return std::min(value, sp(value)); }

}  // namespace kiosk
