// The desktop window as the start-up prepares it on Windows: size limits, full screen,
// position, task-bar and title-bar state, showing and focus. `QtWindowControl` drives a
// QWindow; tests record the calls. Qt thread only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QCoro/QCoroTask>

namespace kiosk {

class WindowControl {
 public:
  virtual ~WindowControl() = default;
  virtual QCoro::Task<> ensureInitialized() = 0;
  virtual QCoro::Task<> waitUntilReadyToShow() = 0;
  virtual void setMinimumSize(QSize size) = 0;
  virtual void setMaximumSize(QSize size) = 0;
  virtual bool isFullScreen() = 0;
  virtual void setFullScreen(bool on) = 0;
  virtual bool isMaximized() = 0;
  virtual void unmaximize() = 0;
  virtual bool isMinimized() = 0;
  virtual void restore() = 0;
  virtual QSize size() = 0;
  virtual void setSize(QSize size) = 0;
  virtual void setPosition(QPoint position) = 0;
  virtual void setSkipTaskbar(bool skip) = 0;
  virtual void setTitleBarHidden(bool hidden, bool windowButtonVisibility) = 0;
  virtual void show() = 0;
  virtual void focus() = 0;
  // The primary display: its full size, and its visible area when it reports one.
  virtual QSize displaySize() = 0;
  virtual std::optional<QRect> displayVisibleArea() = 0;
};

}  // namespace kiosk
