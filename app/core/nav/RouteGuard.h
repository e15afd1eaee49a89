// Guards decide whether a navigation to a route may go on.
//
// `AuthGuard` lets every navigation pass. `AdminGuard` lets the admin route open only with
// a pass from `AdminAccess::unlock`, and uses the pass up. `AdminAccess` compares the PIN in
// constant time with the store's "kiosk.adminPin" setting; an empty or missing setting
// unlocks nothing. Qt thread only.
#pragma once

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
  explicit AdminAccess(PinSource pin) : pin_(std::move(pin)) {}

  // True and one pass granted when the PIN matches the setting.
  bool unlock(const QString& pin);
  // Uses the pass up; false when there was none.
  bool takePass();
  bool hasPass() const { return pass_; }
  // The length of the PIN held now (the PIN itself is never handed out).
  qsizetype pinLength() const { return pin_ ? pin_().size() : 0; }

 private:
  PinSource pin_;
  bool pass_ = false;
};

class AdminGuard : public RouteGuard {
 public:
  explicit AdminGuard(std::shared_ptr<AdminAccess> access) : access_(std::move(access)) {}
  bool onNavigation(const QString&) override { return access_ && access_->takePass(); }

 private:
  std::shared_ptr<AdminAccess> access_;
};

}  // namespace kiosk
