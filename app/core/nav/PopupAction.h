// A callback handed to a popup through its props (a points popup's confirm, a retry button's
// work): the popup calls `run` with the value it collected, or none. QML sees it as an object
// with `run(value)`.
//
// Owned by whoever opened the popup, so the action ends with its owner; Qt thread only.
#pragma once

#include <QObject>
#include <QVariant>
#include <functional>

namespace kiosk {

class PopupAction : public QObject {
  Q_OBJECT
  Q_PROPERTY(int runs READ runs NOTIFY ran)

 public:
  using Callback = std::function<void(const QVariant& value)>;
  explicit PopupAction(Callback callback, QObject* parent = nullptr)
      : QObject(parent), callback_(std::move(callback)) {}
  // An action that needs no value.
  PopupAction(std::function<void()> work, QObject* parent)
      : PopupAction(Callback([work = std::move(work)](const QVariant&) {
                      if (work) work();
                    }),
                    parent) {}

  Q_INVOKABLE void run(const QVariant& value = {}) {
    ++runs_;
    emit ran();
    if (callback_) callback_(value);
  }
  int runs() const { return runs_; }

 signals:
  void ran();

 private:
  Callback callback_;
  int runs_ = 0;
};

}  // namespace kiosk
