// The PC's own choices in five small local boxes ("baudRateBox", "portBox", "soundBox",
// "motionGraphicBox", "motionGraphicImgBox"), one key each, and the chosen default payment
// method ("paymentMethodBox", kept so a reload does not fall back to the first method), with the platform family's
// defaults for absent keys; and the admin PIN's attempt record ("pinAttemptBox").
//
// Process-wide: `init` opens the boxes in a folder before anything reads them; `clearAll`
// (log-out) empties them, so every read gives the defaults again. A stored value of the
// wrong kind makes the read throw pelmo::TypeError. A stored receipt port is used only when
// it is one of the platform's listed ports or a device inside the serial folder given at
// `init` (test and demo ptys); any other value gives the default, with a warning. Qt thread
// only.
#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace kiosk {

class LocalBoxClient {
 public:
  static void init(const QString& folder, const QString& serialDir = {});
  static bool isOpen();
  static void close();

  static std::optional<QString> getBaudRate();
  static QString setBaudRate(const QString& rate);
  static QString getPort();
  static QString setPort(const QString& port);
  static bool getSoundOn();
  static bool setSoundOn(bool on);
  static QString getMotionGraphic();
  static QString setMotionGraphic(const QString& profile);
  static QString getMotionGraphicImg();
  static QString setMotionGraphicImg(const QString& path);

  // The code of the default payment method chosen on the settings page; none until a save.
  static std::optional<QString> getPaymentMethod();
  static QString setPaymentMethod(const QString& code);

  // The admin PIN's attempt record ("pinAttemptBox"): wrong entries in a row and the end of
  // the entry lock in ms since the epoch (0 when none); zeros when nothing is stored. Kept
  // by `clearAll`, so logging out does not lift a lock.
  static std::pair<qint64, qint64> getPinAttempts();
  static void setPinAttempts(qint64 wrongInARow, qint64 lockedUntilMs);

  // Empties the five boxes in order, then the payment-method box; they stay open.
  static void clearAll();

  static QString defaultPort();
  static bool isListedPort(const QString& port);
};

}  // namespace kiosk
