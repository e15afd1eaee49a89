/*
 * Runs window calls on the attached QWindow, or queues them until one is attached, and reads the
 * primary screen's size and free area.
 */
#include "QtWindowControl.h"

#include <QGuiApplication>
#include <QScreen>

namespace kiosk {

void QtWindowControl::attach(QWindow* window) {
  window_ = window;
  // A null window keeps the queue, and a later attach replays it in call order.
  if (!window_) return;
  for (auto& call : waiting_) call(*window_);
  waiting_.clear();
}

void QtWindowControl::apply(std::function<void(QWindow&)> call) {
  if (window_) {
    call(*window_);
  } else {
    waiting_.push_back(std::move(call));
  }
}

QSize QtWindowControl::displaySize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize();
}

std::optional<QRect> QtWindowControl::displayVisibleArea() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  return screen->availableGeometry();
}

}  // namespace kiosk
