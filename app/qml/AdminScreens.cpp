/*
 * Backs the admin screens' QML singleton. Most getters read the AdminController taken from
 * AppContext at construction and return an empty, false or zero value once it is gone. Tap
 * handlers forward to that controller, the global router or a service found in the global
 * container. The controller's changed signal is relayed as this object's changed, so every NOTIFY
 * property rereads together. PIN digits are built by pinPress up to the length AdminAccess
 * reports, then checked by confirmPin. One pad object writes its digits-only text into whichever
 * order-number field keyboardField_ names.
 */
#include "AdminScreens.h"

#include <QFile>
#include <QJSEngine>
#include <QRegularExpression>

#include "AppContext.h"
#include "boxes/Constants.h"
#include "boxes/LocalBoxClient.h"
#include "controllers/AdminController.h"
#include "controllers/Keyboardk21vController.h"
#include "controllers/LoginController.h"
#include "controllers/RefundController.h"
#include "di/AppServices.h"
#include "intl/AppIntl.h"
#include "nav/RouteGuard.h"
#include "platform/AppLog.h"
#include "platform/PlatformInfo.h"
#include "platform/ProgramExit.h"

namespace kiosk {
namespace {

// A function-local static shared by every instance and by the static now(). While it is empty, the
// system time is used.
std::function<QDateTime()>& clock() {
  static std::function<QDateTime()> current;
  return current;
}

// The pad label that removes the last digit of the entry.
const QString kBackspace = QStringLiteral("C");

// The length of the PIN held now, read at each press.
qsizetype pinLength() {
  // Returns 0 when no AdminAccess is registered, so pinPress then refuses every digit: any entry's
  // size is already >= 0.
  auto access = Container::global().find<AdminAccess>();
  return access ? access->pinLength() : 0;
}

// Keeps ASCII 0-9 only, dropping spaces, signs and letters. For example, "A-0012 " becomes "0012",
// with the leading zeros kept.
QString digitsOnly(const QString& text) {
  QString digits;
  for (const QChar ch : text) {
    if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) digits += ch;
  }
  return digits;
}

}  // namespace

// admin_ is a QPointer, so it reads null once the controller is destroyed, and every getter checks
// it. If AppContext was not made yet, admin_ stays null for this object's life. The pad is
// parented to this object and calls onOrderNumberTyped after each key.
AdminScreens::AdminScreens(QObject* parent) : QObject(parent) {
  if (AppContext* app = AppContext::instance()) admin_ = app->admin();
  if (admin_) connect(admin_, &AdminController::changed, this, &AdminScreens::changed);
  keyboard_ = new Keyboardk21vController([this] { onOrderNumberTyped(); }, true, this);
}

AdminScreens* AdminScreens::create(QQmlEngine*, QJSEngine*) { return new AdminScreens(); }

// Passing an empty function restores the system time.
void AdminScreens::setClock(std::function<QDateTime()> next) { clock() = std::move(next); }

QDateTime AdminScreens::now() { return clock() ? clock()() : QDateTime::currentDateTime(); }

void AdminScreens::adoptClock(QObject* refundController) const {
  // The lambda calls now() at each use, so a later setClock also reaches this refund controller.
  // Objects that are not RefundController make qobject_cast return null and are ignored.
  if (auto* refund = qobject_cast<RefundController*>(refundController)) refund->clock = [] { return now(); };
}

// Order matters. The lock is checked first, then clear, then backspace. Backspace still works on a
// full entry because it comes before the length cap. With a PIN of length 4, entry "123" and key
// "5" give "1235"; another "6" leaves "1235"; "C" gives "123".
QString AdminScreens::pinPress(const QString& entry, const QString& label) const {
  if (pinLockSeconds() > 0) return QString();
  if (label == AppIntl::text(QStringLiteral("deleted"))) return QString();  // the clear key, as labelled now
  if (label == kBackspace) return entry.isEmpty() ? entry : entry.left(entry.size() - 1);
  if (entry.size() >= pinLength()) return entry;
  if (label.size() != 1 || !label.at(0).isDigit()) return entry;
  return entry + label;
}

int AdminScreens::pinLockSeconds() const {
  auto access = Container::global().find<AdminAccess>();
  return access ? static_cast<int>(access->lockedSeconds()) : 0;
}

// A failed unlock emits changed only when it started a lock, so the popup rereads pinLockSeconds.
bool AdminScreens::confirmPin(const QString& entry, int popupHandle) {
  auto access = Container::global().find<AdminAccess>();
  if (!access || !access->unlock(entry)) {
    if (access && access->lockedSeconds() > 0) emit changed();  // the popup shows the lock
    return false;
  }
  AppRouter* router = globalRouter();
  if (!router) return false;
  // The PIN popup is closed before the admin route is pushed.
  router->closePopup(popupHandle);
  router->push(QStringLiteral("AdminRouteWrapper"));
  return true;
}

// Formats the date as a four-digit year, then two-digit month and day, joined by dots, using the
// settable clock.
QString AdminScreens::today() const { return now().toString(QStringLiteral("yyyy.MM.dd")); }

QString AdminScreens::assetUrl(const QString& path) const {
  const QString resource = QStringLiteral(":/qt/qml/Kiosk/") + path;
  // "qrc" plus the ":/" resource path forms a "qrc:/qt/qml/Kiosk/..." URL. An empty path returns
  // empty without a lookup.
  return !path.isEmpty() && QFile::exists(resource) ? QStringLiteral("qrc") + resource : QString();
}

void AdminScreens::exitSetup() {
  // Back to the home page the admin screens were opened from: a new one on top of it would
  // leave the old one alive below (its slider and pictures) on every visit.
  const QString home = QStringLiteral("HomeRouteWrapper");
  // popTo fails when home is not on the stack, and the current page is then replaced with it.
  if (AppRouter* router = globalRouter(); router && !router->popTo(home)) router->replace(home);
}

void AdminScreens::openPage(const QString& component) {
  if (AppRouter* router = globalRouter()) router->pushServicePage(component);
}

void AdminScreens::closePage() {
  if (AppRouter* router = globalRouter()) router->pop();
}

int AdminScreens::openConfirmation(const QString& component) {
  AppRouter* router = globalRouter();
  // Returns -1 when there is no router; otherwise returns the router's handle, which confirmPin or
  // closePopup take later.
  return router ? router->openPopup(component, {}, true) : -1;
}

void AdminScreens::logOut() { LoginController::to().logOut(); }

void AdminScreens::exitProgram() {
  auto exit = Container::global().find<ProgramExit>();
  // Without a registered ProgramExit, the tap is only logged and the program keeps running.
  if (!exit) {
    AppLog::error([] { return QStringLiteral("No program exit registered"); }, "Admin");
    return;
  }
  exit->exitProgram();
}

void AdminScreens::initAdmin() {
  if (!admin()) return;
  // The coroutine lambda is started and not awaited. It takes the controller as a QPointer copy,
  // and a thrown load failure is logged rather than propagated to QML.
  [](QPointer<AdminController> admin) -> QCoro::Task<> {
    try {
      co_await admin->init();
    } catch (const std::exception& failure) {
      const QString why = QString::fromUtf8(failure.what());
      AppLog::error([why] { return QStringLiteral("Admin settings load failed: ") + why; }, "Admin");
    }
  }(admin_);
}

void AdminScreens::changeTimeDuration(int seconds) {
  if (admin()) admin()->changeTimeDurationTemp(seconds);
}

void AdminScreens::changeAppSize(int index) {
  if (admin()) admin()->changeAppSizeTemp(index);
}

void AdminScreens::changeLanguage(bool on, const QString& code) {
  // Maps the settings code to its Languages value by scanning languageOrder. A code that matches
  // none changes nothing.
  for (Languages which : languageOrder()) {
    if (settingsCode(which) == code && admin()) admin()->changeLanguageTemp(on, which);
  }
}

void AdminScreens::changePaymentMethod(const QString& name) {
  if (!admin()) return;
  // The first method whose name matches is chosen. An unknown name is ignored.
  for (const TenderListPaymentMethodsRes& method : admin()->paymentMethods) {
    if (method.paymentMethodName == name) {
      admin()->changePaymentMethodTemp(method);
      return;
    }
  }
}

void AdminScreens::changeMotionGraphics(int index) {
  const QStringList& names = Constants::availableMotionGraphics();
  // An index outside the motion-graphics table is ignored.
  if (admin() && index >= 0 && index < names.size()) admin()->changeMotionGraphicsTemp(names.at(index));
}

void AdminScreens::changeSound(bool on) {
  if (admin()) admin()->changeSound(on);
}

void AdminScreens::changeBaudRate(const QString& rate) {
  if (admin()) admin()->changeBaudRate(rate);
}

void AdminScreens::changePort(const QString& port) {
  if (admin()) admin()->changePort(port);
}

void AdminScreens::save() {
  // The isSaving check keeps a second tap from starting another save while one runs.
  if (!admin() || admin()->isSaving) return;
  admin()->onSave();
}

QObject* AdminScreens::orderNumberKeyboard() const { return keyboard_; }

void AdminScreens::openOrderNumberKeyboard(const QString& field) {
  // Any other field name is ignored, leaving the pad's field and text as they were.
  if (field != QLatin1String("start") && field != QLatin1String("last")) return;
  keyboardField_ = field;
  const QString text = field == QLatin1String("start") ? orderStartNumber() : orderLastNumber();
  // The pad continues the field's digits, so backspace edits what is shown.
  keyboard_->typedText = digitsOnly(text);
  // The pad's own changed shows the preloaded digits, and this object's changed makes
  // orderNumberKeyboardField reread.
  emit keyboard_->changed();
  emit changed();
}

void AdminScreens::closeOrderNumberKeyboard() {
  // Closing an already closed pad emits nothing.
  if (keyboardField_.isEmpty()) return;
  keyboardField_.clear();
  emit changed();
}

// Runs after each pad key. With the pad closed (field empty), the typed text is dropped.
void AdminScreens::onOrderNumberTyped() {
  if (keyboardField_ == QLatin1String("start")) {
    setOrderStartNumber(keyboard_->typedText);
  } else if (keyboardField_ == QLatin1String("last")) {
    setOrderLastNumber(keyboard_->typedText);
  }
}

void AdminScreens::onSearchSaleListRadioChanged(const QString& mode) {
  if (admin()) admin()->onSearchSaleListRadioChanged(mode);
}

void AdminScreens::toggleSale(const QString& index) {
  if (!admin()) return;
  // Membership in selectedReceiptNos decides whether the tap unselects or selects.
  if (admin()->selectedReceiptNos.contains(index)) {
    admin()->unSelectSale(index);
  } else {
    admin()->selectSale(index);
  }
}

void AdminScreens::cancelOne() {
  if (admin()) admin()->cancelPayment(QString(), 0, QString());
}

void AdminScreens::cancelSelected() {
  if (admin()) admin()->cancelPaymentMultiple();
}

QString AdminScreens::storeName() const { return admin() ? admin()->storeNameField : QString(); }
QString AdminScreens::ceoName() const { return admin() ? admin()->ceoNameField : QString(); }
QString AdminScreens::businessNumber() const { return admin() ? admin()->businessNumberField : QString(); }
QString AdminScreens::telNumber() const { return admin() ? admin()->telNumberField : QString(); }
QString AdminScreens::primaryAddress() const { return admin() ? admin()->primaryAddressField : QString(); }
QString AdminScreens::detailAddress() const { return admin() ? admin()->detailAddressField : QString(); }
bool AdminScreens::isPointOn() const { return admin() && admin()->isPointOn; }
bool AdminScreens::isSmsOn() const { return admin() && admin()->isSmsOn; }

void AdminScreens::setPointOn(bool on) {
  if (!admin()) return;
  admin()->isPointOn = on;
  // Each direct field write is followed by the controller's update().
  admin()->update();
}

void AdminScreens::setSmsOn(bool on) {
  if (!admin()) return;
  admin()->isSmsOn = on;
  admin()->update();
}

int AdminScreens::returnTime() const { return admin() ? admin()->returnTime : 0; }
QString AdminScreens::orderStartNumber() const { return admin() ? admin()->orderStartNumberField : QString(); }
QString AdminScreens::orderLastNumber() const { return admin() ? admin()->orderLastNumberField : QString(); }

// The order numbers are a pager range: only digits are kept.
void AdminScreens::setOrderStartNumber(const QString& text) {
  if (!admin()) return;
  // For example, typed "01-99" is stored as "0199".
  admin()->orderStartNumberField = digitsOnly(text);
  admin()->update();
}

void AdminScreens::setOrderLastNumber(const QString& text) {
  if (!admin()) return;
  admin()->orderLastNumberField = digitsOnly(text);
  admin()->update();
}

QString AdminScreens::receiptPrinter() const { return admin() ? admin()->receiptPrinterField : QString(); }

QString AdminScreens::terminalName() const {
  auto store = Container::global().find<Store>();
  // Read from the Store, not the controller. It is empty when no Store is registered.
  return store ? store->state().pelmoState.settings.posSettings.storeTerminalName : QString();
}

QStringList AdminScreens::languageFlags() const {
  QStringList on;
  if (!admin()) return on;
  // The flags always come in this fixed order, whatever order the languages were switched on.
  if (admin()->isKoreanOn) on << QStringLiteral("KOR");
  if (admin()->isEnglishOn) on << QStringLiteral("ENG");
  if (admin()->isChineseOn) on << QStringLiteral("CHN");
  if (admin()->isJapaneseOn) on << QStringLiteral("JPN");
  return on;
}

QStringList AdminScreens::deviceSizeNames() const {
  QStringList names;
  for (const DeviceSizeMd& size : Constants::availableDeviceSizes()) names << size.displayName;
  return names;
}

QString AdminScreens::deviceSizeName() const {
  if (!admin()) return QString();
  // Prefers the table's display name for the controller's layout number. It falls back to the
  // controller's own name for a layout outside the table.
  for (const DeviceSizeMd& size : Constants::availableDeviceSizes()) {
    if (size.layoutNumber == admin()->deviceSize.layoutNumber) return size.displayName;
  }
  return admin()->deviceSize.displayName;
}

QStringList AdminScreens::paymentMethodNames() const {
  QStringList names;
  if (!admin()) return names;
  for (const TenderListPaymentMethodsRes& method : admin()->paymentMethods) names << method.paymentMethodName;
  return names;
}

QString AdminScreens::paymentMethodName() const {
  // Empty while no payment method is selected.
  if (!admin() || !admin()->selectedPaymentMethod) return QString();
  return admin()->selectedPaymentMethod->paymentMethodName;
}

bool AdminScreens::isSoundOn() const { return admin() && admin()->isSoundOn; }
QString AdminScreens::portName() const { return admin() ? admin()->receiptPortName : QString(); }
QString AdminScreens::portSpeed() const { return admin() ? admin()->receiptPortSpeed : QString(); }

QStringList AdminScreens::ports() const {
  QStringList list;
  const bool windows = PlatformInfo::isWindows();
  // Windows lists COM1 to COM8. Other systems list /dev/ttyS0 to /dev/ttyS9. The property is
  // CONSTANT, so the list is read once.
  for (int i = 0; i < (windows ? 8 : 10); ++i) {
    list << (windows ? QStringLiteral("COM%1").arg(i + 1) : QStringLiteral("/dev/ttyS%1").arg(i));
  }
  return list;
}

QStringList AdminScreens::baudRates() const { return Constants::baudRates(); }
QStringList AdminScreens::motionGraphicKeys() const { return Constants::motionGraphicKeys(); }
QString AdminScreens::motionGraphic() const { return admin() ? admin()->motionGraphic : QString(); }
int AdminScreens::motionGraphicIndex() const {
  // indexOf gives -1 for a name not in the table.
  return static_cast<int>(Constants::availableMotionGraphics().indexOf(motionGraphic()));
}
QString AdminScreens::payGifPath() const { return admin() ? admin()->payGifPath : QString(); }
bool AdminScreens::isSaving() const { return admin() && admin()->isSaving; }
QString AdminScreens::saleSearchMode() const { return admin() ? admin()->saleSearchMode : QString(); }
QStringList AdminScreens::selectedSales() const { return admin() ? admin()->selectedReceiptNos : QStringList(); }

}  // namespace kiosk
