// The app's constant tables (screen layouts, motion-graphic profiles and their animations)
// and the price text of every amount on the screens.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kiosk {

struct DeviceSizeMd {
  int layoutNumber = 1;  // the value of "kiosk.screen.type": 1 horizontal, 0 vertical
  QString displayName;
  bool landscape = true;
};

class Constants {
 public:
  // Rebuilt on every call, so the names follow the current language.
  static QList<DeviceSizeMd> availableDeviceSizes();
  // The motion-graphic profiles' text keys; a profile is stored by its Korean name
  // (`availableMotionGraphics`, same order) and shown in the screen's language.
  static const QStringList& motionGraphicKeys();
  static const QStringList& availableMotionGraphics();
  static const QStringList& payGif();
  static const QStringList& orderCompleteGif();
  static const QStringList& baudRates();
};

// Whole won in the current language's currency form (the text "won" with the amount as
// "#,##0", a minus sign before negative amounts), fractions rounded half away from zero.
QString currencyFormatter(double amount);

struct ModelFormatter {
  QString text;
};
ModelFormatter getPriceMap(double amount);

}  // namespace kiosk
