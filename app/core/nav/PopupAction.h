// An action handed to a popup through its arguments (a retry button's work, for example):
// the popup calls `run()`. Made by the controller that opens the popup and owned by it, so
// the action ends with its controller. Qt thread only.
#pragma once

#include <QObject>
#include <functional>

namespace kiosk {

class PopupAction : public QObject {
  Q_OBJECT

 public:
  PopupAction(std::function<void()> work, QObject* parent) : QObject(parent), work_(std::move(work)) {}

  Q_INVOKABLE void run() {
    if (work_) work_();
  }

 private:
  std::function<void()> work_;
};

}  // namespace kiosk
