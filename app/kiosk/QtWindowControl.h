// The window control over the program's QWindow (used on Windows only). Calls made before
// the window exists are kept and applied when it is attached.
#pragma once

#include <QPointer>
#include <QWindow>
#include <functional>
#include <vector>

#include "platform/WindowControl.h"

namespace kiosk {

// Window calls either run at once or wait in `waiting_`. The state and size readers never wait:
// while no window is attached they answer false or an empty size.
class QtWindowControl : public WindowControl {
 public:
  // Replays the queued calls on the window. Attaching again does not replay calls that were
  // already applied.
  void attach(QWindow* window);

  // Both complete at once, because there is nothing to wait for over a QWindow.
  QCoro::Task<> ensureInitialized() override { co_return; }
  QCoro::Task<> waitUntilReadyToShow() override { co_return; }
  void setMinimumSize(QSize size) override { apply([size](QWindow& w) { w.setMinimumSize(size); }); }
  void setMaximumSize(QSize size) override { apply([size](QWindow& w) { w.setMaximumSize(size); }); }
  bool isFullScreen() override { return hasState(Qt::WindowFullScreen); }
  // Turning it off sets no state, so it also ends a maximized or minimized state.
  void setFullScreen(bool on) override {
    apply([on](QWindow& w) { w.setWindowState(on ? Qt::WindowFullScreen : Qt::WindowNoState); });
  }
  bool isMaximized() override { return hasState(Qt::WindowMaximized); }
  void unmaximize() override { apply([](QWindow& w) { w.setWindowState(Qt::WindowNoState); }); }
  bool isMinimized() override { return hasState(Qt::WindowMinimized); }
  void restore() override { apply([](QWindow& w) { w.setWindowState(Qt::WindowNoState); }); }
  QSize size() override {
    QWindow* window = window_.data();
    return window != nullptr ? window->size() : QSize();
  }
  void setSize(QSize size) override { apply([size](QWindow& w) { w.resize(size); }); }
  void setPosition(QPoint position) override { apply([position](QWindow& w) { w.setPosition(position); }); }
  void setSkipTaskbar(bool skip) override {
    apply([skip](QWindow& w) { w.setFlag(Qt::Tool, skip); });
  }
  // The second argument is ignored; only the frameless flag changes.
  void setTitleBarHidden(bool hidden, bool) override {
    apply([hidden](QWindow& w) { w.setFlag(Qt::FramelessWindowHint, hidden); });
  }
  void show() override { apply([](QWindow& w) { w.show(); }); }
  void focus() override { apply([](QWindow& w) { w.requestActivate(); }); }
  QSize displaySize() override;
  std::optional<QRect> displayVisibleArea() override;

 private:
  bool hasState(Qt::WindowState state) const {
    QWindow* window = window_.data();
    return window != nullptr && (window->windowStates() & state);
  }
  void apply(std::function<void(QWindow&)> call);
  // Once the window is destroyed this reads null. The readers then answer as if no window were
  // attached, and apply queues calls again.
  QPointer<QWindow> window_;
  std::vector<std::function<void(QWindow&)>> waiting_;
};

}  // namespace kiosk
