// The `App` singleton of the QML module: what the screens reach of the app core (store,
// router, admin controller, layout flag) and the start steps of the root page and the page
// wrappers.
//
// One instance per process, made by the program (or a test) before the QML engine loads
// and handed to QML by `create`. Qt thread only; the store, router and controllers it
// points to must outlive it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "controllers/AdminController.h"
#include "controllers/CartController.h"
#include "controllers/ToolTipController.h"
#include "controllers/LoginController.h"
#include "controllers/RefundController.h"
#include "controllers/SoundController.h"
#include "nav/AppRouter.h"
#include "store/Store.h"

class QQmlEngine;
class QJSEngine;

namespace kiosk {

class NavigationService;

class AppContext : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(App)
  QML_SINGLETON
  Q_PROPERTY(kiosk::AppRouter* router READ router CONSTANT)
  Q_PROPERTY(kiosk::AdminController* admin READ admin CONSTANT)
  Q_PROPERTY(kiosk::CartController* cart READ cart CONSTANT)
  Q_PROPERTY(kiosk::ToolTipController* toolTip READ toolTip CONSTANT)
  // Made on first read (the login pages, the admin home's log-out).
  Q_PROPERTY(kiosk::LoginController* login READ login CONSTANT)
  Q_PROPERTY(bool isHorizontalLayout READ isHorizontalLayout NOTIFY layoutChanged)
  Q_PROPERTY(QVariantMap kioskSettings READ kioskSettings NOTIFY storeChanged)
  // The locale codes of the languages the saved kiosk settings offer customers, in the
  // language popup's row order (the settings page's unsaved ticks do not count).
  Q_PROPERTY(QStringList offeredLanguages READ offeredLanguages NOTIFY storeChanged)
  Q_PROPERTY(int userActivityCount READ userActivityCount NOTIFY userActivity)

 public:
  struct Parts {
    Store* store = nullptr;
    AppRouter* router = nullptr;
    AdminController* admin = nullptr;
    SoundController* sound = nullptr;
    NavigationService* navigation = nullptr;
  };
  explicit AppContext(Parts parts, QObject* parent = nullptr);
  ~AppContext() override;

  static AppContext* instance();
  static AppContext* create(QQmlEngine*, QJSEngine*);

  AppRouter* router() const { return parts_.router; }
  AdminController* admin() const { return parts_.admin; }
  CartController* cart() const;
  ToolTipController* toolTip() const;
  LoginController* login() const;
  bool isHorizontalLayout() const;
  QVariantMap kioskSettings() const;
  QStringList offeredLanguages() const;
  int userActivityCount() const { return userActivityCount_; }

  // Changes the layout flag; views built afterwards read the new value.
  Q_INVOKABLE void setHorizontalLayout(bool horizontal);
  // Root page start: register the navigation context, then start the device.
  Q_INVOKABLE void startDevice();
  // Loads the texts of the admin controller's current language.
  Q_INVOKABLE void reloadTexts();
  // Cart wrapper start: the select-menu prompt, then the texts (also after a failed prompt).
  Q_INVOKABLE void playSelectMenuThenReloadTexts();
  // A pointer release on the cart page or in a customer popup: restarts the idle countdown
  // when one is running.
  Q_INVOKABLE void notifyUserActivity();
  // The payment-finished prompt of the current language (silent with sound off), the one
  // road of both layouts' completed popups; not awaited, a prompt that cannot start is logged.
  Q_INVOKABLE void playPayFinish();
  Q_INVOKABLE QString pageUrl(const QString& component) const { return urlOfPage(component); }
  static QString urlOfPage(const QString& component);
  Q_INVOKABLE void closePopup(int handle);
  Q_INVOKABLE QString priceText(double amount) const;
  // The returns page opening: a new refund controller, registered in the container in
  // place of any earlier one; it stays until `deleteRefundController`.
  Q_INVOKABLE kiosk::RefundController* putRefundController();
  // The returns page closing: the controller leaves the container (when it is the
  // registered one) and is deleted once the loop is back.
  Q_INVOKABLE void deleteRefundController(kiosk::RefundController* controller);

  int deviceStarts() const { return deviceStarts_; }
  SoundController* sound() const { return parts_.sound; }

 signals:
  void layoutChanged();
  void storeChanged();
  void userActivity();
  void textsReloaded();
  // The admin controller announced "init": views choose their look and size again.
  void rebuilt();

 private:
  Parts parts_;
  int userActivityCount_ = 0;
  int deviceStarts_ = 0;
};

}  // namespace kiosk
