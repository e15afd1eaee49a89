/*
 * Builds the constant tables the screens and settings pages read, and turns amounts into price
 * text. The device sizes are rebuilt from the current language on each call, using fixed English
 * words when no language is loaded. The other tables are function-local statics built once on
 * first call and returned by reference. The motion-graphic, pay-animation and
 * order-complete-animation lists share one index, so an index found in one list picks the matching
 * entry in the others.
 */
#include "boxes/Constants.h"

#include <cmath>

#include "intl/AppIntl.h"

namespace kiosk {

QList<DeviceSizeMd> Constants::availableDeviceSizes() {
  const auto intl = AppIntl::hasCurrent() ? AppIntl::current() : nullptr;
  return {
      {1, intl ? intl->horizontal() : QStringLiteral("horizontal"), true},
      {0, intl ? intl->vertical() : QStringLiteral("vertical"), false},
  };
}

const QStringList& Constants::motionGraphicKeys() {
  static const QStringList keys = {QStringLiteral("motionGraphicQev"), QStringLiteral("motionGraphicVestran"),
                                   QStringLiteral("motionGraphicTablet")};
  return keys;
}

const QStringList& Constants::availableMotionGraphics() {
  // The settings store a profile by its Korean name, whatever the screen's language.
  static const QStringList list = [] {
    QStringList names;
    for (const QString& key : motionGraphicKeys()) names << AppIntl::tableText(QStringLiteral("ko"), key);
    return names;
  }();
  return list;
}

const QStringList& Constants::payGif() {
  static const QStringList list = {QStringLiteral("assets/gif/215_H_810_x_500_barcode.gif"),
                                   QStringLiteral("assets/gif/215_h_810_x_500_barcode_vestran_win.gif"),
                                   QStringLiteral("assets/gif/101_V_B_424_x_270_pay.gif")};
  return list;
}

const QStringList& Constants::orderCompleteGif() {
  static const QStringList list = {QStringLiteral("assets/gif/215_H_810_x_600_receipt_QEV.gif"),
                                   QStringLiteral("assets/gif/215_h_810_x_600_receipt_vestran_win.gif"),
                                   QStringLiteral("assets/gif/101_V_B_424_x_320_receipt.gif")};
  return list;
}

const QStringList& Constants::baudRates() {
  static const QStringList list = {"9600", "14400", "19200", "28800", "38400", "57600", "115200"};
  return list;
}

QString currencyFormatter(double amount) {
  // NaN and infinities are shown as 0.
  if (!std::isfinite(amount)) amount = 0;
  const double rounded = std::round(amount);  // half away from zero
  // The sign is taken after rounding, so -0.4 rounds to -0.0, which is not below zero and prints
  // as "0" with no minus.
  const bool negative = rounded < 0;
  QString digits = QString::number(std::fabs(rounded), 'f', 0);
  // Commas go in from the right every three digits: "1234567" (size 7) gets one at index 4, then
  // at 1, giving "1,234,567". "999" starts at index 0, fails the loop test and gets none.
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
  return AppIntl::format(QStringLiteral("won"), {{QStringLiteral("amount"), (negative ? QStringLiteral("-") : QString()) + digits}});
}

ModelFormatter getPriceMap(double amount) { return {currencyFormatter(amount)}; }

}  // namespace kiosk
