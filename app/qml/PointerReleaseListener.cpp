/*
 * Follows the window the item sits in: on each scene change it moves its event filter from the old
 * window to the new one. The filter emits released for a mouse release or touch end whose first
 * point lands inside the visible item, and it always returns false so delivery goes on.
 */
#include "PointerReleaseListener.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QTouchEvent>

namespace kiosk {

PointerReleaseListener::PointerReleaseListener(QQuickItem* parent) : QQuickItem(parent) {}

PointerReleaseListener::~PointerReleaseListener() {
  if (watched_) watched_->removeEventFilter(this);
}

void PointerReleaseListener::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemSceneChange) {
    if (watched_) watched_->removeEventFilter(this);
    watched_ = value.window;
    if (watched_) watched_->installEventFilter(this);
  }
  QQuickItem::itemChange(change, value);
}

bool PointerReleaseListener::eventFilter(QObject*, QEvent* event) {
  if (!isVisible()) return false;
  if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::TouchEnd) {
    const auto* pointer = static_cast<QPointerEvent*>(event);
    if (!pointer->points().isEmpty()) {
      const QPointF at = mapFromScene(pointer->points().first().scenePosition());
      if (contains(at)) emit released();
    }
  }
  return false;
}

}  // namespace kiosk
