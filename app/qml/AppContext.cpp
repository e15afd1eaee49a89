/*
 * Holds the process-wide App singleton. The constructor records itself in a file-local pointer
 * that instance() and the QML factory return, and the destructor clears it only while it is still
 * the recorded one. It relays the store's changed as storeChanged. When the admin controller
 * reports the "init" update, it applies that language's locale and emits layoutChanged, then
 * rebuilt. Device start and both sound prompts run as coroutines that are started and not awaited,
 * with prompt failures logged.
 */
#include "AppContext.h"

#include <QFile>

#include <QJSEngine>
#include <QJsonDocument>
#include <QQmlEngine>

#include "boxes/Constants.h"
#include "controllers/TimerController.h"
#include "di/AppServices.h"
#include "intl/AppIntl.h"
#include "intl/AppLocalizationDelegate.h"
#include "intl/Languages.h"
#include "nav/NavigationService.h"
#include "platform/AppLog.h"
#include "platform/PlatformInfo.h"

namespace kiosk {
namespace {

AppContext* current = nullptr;

// The router goes into the action as its context, with isBack false.
QCoro::Task<> runDeviceStart(Store* store, QPointer<AppRouter> router) {
  GetInitDeviceAction start;
  start.context = router;
  start.isBack = false;
  co_await store->dispatch(std::move(start));
}

// The QPointer skips the reload if the context is destroyed while the prompt plays. The reload
// still runs after a failed prompt, and with no sound controller it runs at once.
QCoro::Task<> playThenReload(QPointer<AppContext> app, SoundController* sound) {
  try {
    if (sound) co_await sound->playSelectMenu();
  } catch (const std::exception& failure) {
    const QString why = QString::fromUtf8(failure.what());
    AppLog::error([why] { return QStringLiteral("select-menu prompt failed: ") + why; }, "Sound");
  }
  if (app) app->reloadTexts();
}

// Callers check that sound is non-null before starting this.
QCoro::Task<> playLogged(SoundController* sound) {
  try {
    co_await sound->playPayFinish();
  } catch (const std::exception& failure) {
    const QString why = QString::fromUtf8(failure.what());
    AppLog::error([why] { return QStringLiteral("pay-finish prompt failed: ") + why; }, "Sound");
  }
}

}  // namespace

AppContext::AppContext(Parts parts, QObject* parent) : QObject(parent), parts_(parts) {
  // A second AppContext replaces the first as the one instance() returns.
  current = this;
  if (parts_.store) connect(parts_.store, &Store::changed, this, &AppContext::storeChanged);
  if (parts_.admin) {
    connect(parts_.admin, &AdminController::updated, this, [this](const QString& id) {
      if (id != QLatin1String("init")) return;
      // The language of the rebuilt app: every text on screen follows at once.
      AppLocalizationDelegate::apply(QLocale(localeCode(parts_.admin->language)));
      // The controller sets the layout flag itself; the window takes the design size now.
      emit layoutChanged();
      emit rebuilt();
    });
  }
}

AppContext::~AppContext() {
  if (current == this) current = nullptr;
}

AppContext* AppContext::instance() { return current; }

AppContext* AppContext::create(QQmlEngine*, QJSEngine*) {
  // C++ ownership keeps the QML engine from deleting the context. The result is null if none was
  // made yet.
  QJSEngine::setObjectOwnership(current, QJSEngine::CppOwnership);
  return current;
}

bool AppContext::isHorizontalLayout() const { return AppLayout::isHorizontalLayout(); }

void AppContext::setHorizontalLayout(bool horizontal) {
  AppLayout::setHorizontalLayout(horizontal);
  emit layoutChanged();
}

QVariantMap AppContext::kioskSettings() const {
  if (!parts_.store) return {};
  const pelmo::Json map = parts_.store->state().pelmoState.settings.kioskSettings.toJson();
  // Round-trips the settings through JSON text to get a QVariantMap for QML. It is an empty map
  // without a store.
  return QJsonDocument::fromJson(QByteArray::fromStdString(map.dump())).toVariant().toMap();
}

QStringList AppContext::offeredLanguages() const {
  if (!parts_.store) return {};
  QStringList codes;
  for (Languages which : supportedLanguages(parts_.store->state().pelmoState.settings.kioskSettings.supportedLanguage))
    codes << localeCode(which);
  return codes;
}

void AppContext::startDevice() {
  // The navigation context is registered before the start action is dispatched. deviceStarts_
  // counts calls even when no store is set.
  if (parts_.navigation) parts_.navigation->registerContext(parts_.router);
  ++deviceStarts_;
  if (parts_.store) runDeviceStart(parts_.store, parts_.router);
}

void AppContext::reloadTexts() {
  // Falls back to "ko" when there is no admin controller.
  const QString locale = parts_.admin ? localeCode(parts_.admin->language) : QStringLiteral("ko");
  AppIntl::loadNow(locale);
  emit textsReloaded();
}

void AppContext::playSelectMenuThenReloadTexts() { playThenReload(this, parts_.sound); }

CartController* AppContext::cart() const { return &CartController::to(); }

ToolTipController* AppContext::toolTip() const { return &ToolTipController::to(); }

void AppContext::notifyUserActivity() {
  if (TimerController* timer = TimerController::made()) timer->resetTimer();
  // The isMade check keeps a touch from reaching CartController::to() when no cart controller
  // exists yet.
  if (Container::global().isMade<CartController>()) CartController::to().noteTouch();
  ++userActivityCount_;
  emit userActivity();
}

void AppContext::playPayFinish() {
  if (parts_.sound) playLogged(parts_.sound);
}

QString AppContext::urlOfPage(const QString& component) {
  static const QMap<QString, QString> folders = {
      {"HomePage", "pages"},         {"HomePageWrapper", "pages"}, {"CartPageWrapper", "pages"},
      {"AdminPageWrapper", "pages"}, {"LoginPageWrapper", "pages"}, {"LoadingPopup", "popups"},
      {"ErrorPopup", "popups"},      {"LoginErrorPopup", "popups"},  {"PopupAppPaused", "popups"},
  };
  // Lookup order is the fixed table, then the admin folder, then popups, horizontal and vertical.
  // Anything still unfound goes to pages. For example, "ErrorPopup" resolves to
  // qrc:/qt/qml/Kiosk/popups/ErrorPopup.qml.
  QString folder = folders.value(component);
  if (folder.isEmpty() && QFile::exists(QStringLiteral(":/qt/qml/Kiosk/admin/%1.qml").arg(component)))
    folder = QStringLiteral("admin");
  if (folder.isEmpty()) {
    // Popups live with the shared parts or with the screens of their layout.
    for (const char* place : {"popups", "horizontal", "vertical", "admin"}) {
      if (QFile::exists(QStringLiteral(":/qt/qml/Kiosk/%1/%2.qml").arg(QLatin1String(place), component))) {
        folder = QLatin1String(place);
        break;
      }
    }
    if (folder.isEmpty()) folder = QStringLiteral("pages");
  }
  return QStringLiteral("qrc:/qt/qml/Kiosk/%1/%2.qml").arg(folder, component);
}

void AppContext::closePopup(int handle) {
  if (parts_.router) parts_.router->closePopup(handle);
}

LoginController* AppContext::login() const {
  LoginController* controller = &LoginController::to();
  // Marked C++-owned so the QML engine does not collect it once returned to QML.
  QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
  return controller;
}

RefundController* AppContext::putRefundController() {
  std::shared_ptr<RefundController> controller(new RefundController(),
                                               [](RefundController* gone) { gone->deleteLater(); });
  QJSEngine::setObjectOwnership(controller.get(), QJSEngine::CppOwnership);
  Container::global().put<RefundController>(controller);
  return controller.get();
}

void AppContext::deleteRefundController(RefundController* controller) {
  auto registered = Container::global().find<RefundController>();
  // Removes only the registered controller, so a stale page closing cannot remove a newer one.
  if (controller && registered.get() == controller) Container::global().remove<RefundController>();
}

QString AppContext::priceText(double amount) const { return currencyFormatter(amount); }

}  // namespace kiosk
