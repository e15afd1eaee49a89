// The app's hooks on the engine's event streams "STATE_CHANGE" and "NOTICE". Each
// subscription replaces the one before, so however often the start-up chain runs, one event
// is handled once. Stateless otherwise; reaches the store and the engine through the global
// container. Qt thread only.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include "pelmo/Json.h"

namespace kiosk {

class PelmoController : public QObject {
  Q_OBJECT

 public:
  explicit PelmoController(QObject* parent = nullptr);
  static PelmoController& to();

  void setStateChange();
  void setNotice();

  // "pause"/"resume": pause check; "menuDownload": categories and all items reloaded, then
  // sold-out basket lines dropped; anything else: nothing.
  QCoro::Task<> onStateChange(pelmo::Json event);
};

}  // namespace kiosk
