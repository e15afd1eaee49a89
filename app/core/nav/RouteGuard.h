// Guards decide whether a navigation to a route may go on.
//
// `AuthGuard` lets every navigation pass. `AdminGuard` lets the admin route open only with
// a pass from `AdminAccess::unlock`, and uses the pass up. `AdminAccess` compares the PIN in
// constant time with the store's "kiosk.adminPin" setting; an empty or missing setting
// unlocks nothing.
//
// Attempt limit (the PIN guards refunds on a public screen): every 5th wrong PIN in a row
// locks entry for 30 s, doubling with each further lock (up to 2^10 times); while locked
// `unlock` refuses without comparing. A right PIN ends the streak. The streak and the end of
// the lock are kept in the local PIN-attempt box while the local boxes are open (so they
// outlast the popup and the program), else in memory. A lock never lasts longer than its
// length from now, whatever the wall clock did. Qt thread only.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

namespace kiosk {

class RouteGuard {
 public:
  virtual ~RouteGuard() = default;
  virtual bool onNavigation(const QString& routeName) = 0;
};

class AuthGuard : public RouteGuard {
 public:
  bool onNavigation(const QString&) override { return true; }
};

class AdminAccess {
 public:
  using PinSource = std::function<QString()>;
  using Clock = std::function<QDateTime()>;
  static constexpr int kAttemptsPerLock = 5;
  static constexpr qint64 kFirstLockSeconds = 30;

  explicit AdminAccess(PinSource pin) : pin_(std::move(pin)) {}

  // The clock of the attempt limit (tests set their own).
  Clock clock = [] { return QDateTime::currentDateTimeUtc(); };

  // True and one pass granted when the PIN matches the setting; false without comparing
  // while entry is locked.
  bool unlock(const QString& pin);
  // Whole seconds until entry opens again; 0 when it is open.
  qint64 lockedSeconds() const;
  // Uses the pass up; false when there was none.
  bool takePass();
  bool hasPass() const { return pass_; }
  // The length of the PIN held now (the PIN itself is never handed out).
  qsizetype pinLength() const { return pin_ ? pin_().size() : 0; }

 private:
  struct Attempts {
    qint64 wrongInARow = 0;
    qint64 lockedUntilMs = 0;  // ms since the epoch; 0: never locked
  };
  Attempts loadAttempts() const;
  void storeAttempts(const Attempts& attempts);
  static qint64 lockLengthMs(qint64 wrongInARow);

  PinSource pin_;
  bool pass_ = false;
  Attempts attempts_;  // while the local boxes are closed
};

class AdminGuard : public RouteGuard {
 public:
  explicit AdminGuard(std::shared_ptr<AdminAccess> access) : access_(std::move(access)) {}
  bool onNavigation(const QString&) override { return access_ && access_->takePass(); }

 private:
  std::shared_ptr<AdminAccess> access_;
};

}  // namespace kiosk
