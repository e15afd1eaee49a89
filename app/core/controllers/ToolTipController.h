// The option balloon that the vertical basket panel has open, so that the idle countdown
// and the basket reset can close it.
//
// A balloon is any object with a flag property "opened" and a `close()` method (a Qt Quick
// popup is one). The controller does not own it and forgets it when it is destroyed.
// One instance for the life of the program (`to`). Qt thread only.
#pragma once

#include <QObject>
#include <QPointer>

namespace kiosk {

class ToolTipController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* openTooltip READ openTooltip WRITE setOpenTooltip NOTIFY changed)

 public:
  explicit ToolTipController(QObject* parent = nullptr);
  static ToolTipController& to();

  QObject* openTooltip() const { return openTooltip_.data(); }
  // Registers the balloon the vertical panel opened (null: none).
  Q_INVOKABLE void setOpenTooltip(QObject* balloon);
  Q_INVOKABLE void clearOpenTooltip() { setOpenTooltip(nullptr); }
  // True while a balloon is registered and reports itself open.
  Q_INVOKABLE bool isTooltipOpen() const;
  // Closes the registered balloon when it is open; it stays registered.
  Q_INVOKABLE void closeOpenTooltip();

 signals:
  void changed();

 private:
  QPointer<QObject> openTooltip_;
};

}  // namespace kiosk
