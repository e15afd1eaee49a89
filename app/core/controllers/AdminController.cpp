/*
 * Backs the admin settings page: it holds the values staff edit, loads them from the store's app
 * settings and the local boxes, saves them back, and watches whether the terminal is paused.
 * `init` fills the fields, loads the language, picks the layout and default payment method, and
 * reads port, baud rate, sound and animations from LocalBoxClient. The `...Temp` methods change
 * only the page's fields. `onSave` writes the server settings one by one, stopping at the first
 * failure, then writes the local boxes and reloads settings before leaving the page. Every change
 * ends with `update`.
 */
#include "controllers/AdminController.h"

#include <QPointer>
#include <QRegularExpression>

#include "boxes/LocalBoxClient.h"
#include "di/AppServices.h"
#include "intl/AppIntl.h"
#include "pelmo/Pelmo.h"
#include "platform/AppLog.h"
#include "platform/AppTimers.h"
#include "platform/PlatformInfo.h"

namespace kiosk {
namespace {

const QString kTag = QStringLiteral("AdminController");
constexpr std::chrono::milliseconds kPauseDialogDelay{200};
constexpr std::chrono::seconds kPauseRecheck{60};

// Accepts an optional minus and one to nine digits, so the result always fits in an int. "12a", ""
// and "1234567890" give none.
std::optional<int> wholeNumber(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,9}$"));
  if (!digits.match(text).hasMatch()) return std::nullopt;
  return text.toInt();
}

void warn(const QString& text) {
  AppLog::error([text] { return text; }, kTag);
}

}  // namespace

// Values in place before `init`: the first device size (layout 1, horizontal) and the platform's
// profile and animations at index 1 on Windows, 0 elsewhere.
AdminController::AdminController(QObject* parent) : QObject(parent) {
  deviceSize = Constants::availableDeviceSizes().at(0);
  const int profile = PlatformInfo::isWindows() ? 1 : 0;
  receiptPortName = LocalBoxClient::defaultPort();
  motionGraphic = Constants::availableMotionGraphics().at(profile);
  payGifPath = Constants::payGif().at(profile);
  orderCompleteGifPath = Constants::orderCompleteGif().at(profile);
}

// Marks a running pause ended, so the pause timer and stack handler that share it stop at their
// next check.
AdminController::~AdminController() {
  if (pause_) pause_->ended = true;
}

AdminController& AdminController::to() {
  return controller<AdminController>();
}

// `changed` goes out first, then one `updated` per id in the order given.
void AdminController::update(const QStringList& ids) {
  emit changed();
  for (const QString& id : ids) emit updated(id);
}

bool AdminController::isLanguageOn(Languages which) const {
  switch (which) {
    case Languages::en:
      return isEnglishOn;
    case Languages::ko:
      return isKoreanOn;
    case Languages::zh:
      return isChineseOn;
    case Languages::ja:
      return isJapaneseOn;
  }
  // Reached only for a value outside the four languages.
  return false;
}

void AdminController::setLanguageOn(Languages which, bool on) {
  switch (which) {
    case Languages::en:
      isEnglishOn = on;
      break;
    case Languages::ko:
      isKoreanOn = on;
      break;
    case Languages::zh:
      isChineseOn = on;
      break;
    case Languages::ja:
      isJapaneseOn = on;
      break;
  }
}

void AdminController::setOfferedLanguages(const QString& supportedLanguage) {
  const QList<Languages> offered = supportedLanguages(supportedLanguage);
  // Each of the four languages is set on or off, and observers get one update after all are set.
  for (Languages which : languageOrder()) setLanguageOn(which, offered.contains(which));
  update();
}

QStringList AdminController::offeredLanguages() const {
  QStringList codes;
  for (Languages which : languageOrder()) {
    if (isLanguageOn(which)) codes << localeCode(which);
  }
  return codes;
}

QCoro::Task<> AdminController::init() {
  // Each co_await may outlive the controller. The QPointer becomes null then, and the coroutine
  // returns without touching members.
  QPointer<AdminController> self = this;
  const AppSettingsMd settings = Container::global().get<Store>().state().pelmoState.settings;
  const StoreSettings& shop = settings.storeSettings;
  const KioskSettings& kiosk = settings.kioskSettings;

  storeNameField = shop.name;
  ceoNameField = shop.ceoName;
  const pelmo::Json address = pelmo::Json::parse(shop.primaryAddress.toStdString(), nullptr, false);
  // The address is JSON text with "primary" and "detail" strings. Anything else, such as a plain
  // string, a missing key or a non-string value, clears both fields.
  const bool addressReadable = address.is_object() && address.contains("primary") &&
                               address["primary"].is_string() && address.contains("detail") &&
                               address["detail"].is_string();
  if (addressReadable) {
    primaryAddressField = QString::fromStdString(address["primary"].get<std::string>());
    detailAddressField = QString::fromStdString(address["detail"].get<std::string>());
  } else {
    primaryAddressField.clear();
    detailAddressField.clear();
    warn(QStringLiteral("The store address is not readable; the address fields stay empty"));
  }
  businessNumberField = shop.businessRegistrationNumber;
  telNumberField = shop.telNumber;
  orderStartNumberField = kiosk.pagerNumberStart;
  orderLastNumberField = kiosk.pagerNumberEnd;
  receiptPrinterField = settings.printerSettings.receiptType;

  // Only the exact text "1" turns these on; any other value, including empty, leaves them off.
  isPointOn = kiosk.pointType == QLatin1String("1");
  isSmsOn = kiosk.smsType == QLatin1String("1");

  // An unreadable value keeps whatever returnTime already held.
  if (const auto seconds = wholeNumber(kiosk.returnTime)) {
    returnTime = *seconds;
  } else {
    warn(QStringLiteral("The return time is not a whole number; it stays %1").arg(returnTime));
  }

  setOfferedLanguages(kiosk.supportedLanguage);

  language = strToLanguages(settings.localeSettings.language);
  // Writes the language back to the settings and reloads them; the language's texts are then
  // loaded here.
  changeLocale(language);
  co_await AppIntl::load(localeCode(language));
  if (!self) co_return;

  const auto screenType = wholeNumber(kiosk.screenType);
  std::optional<DeviceSizeMd> size;
  // The last size with a matching layout number wins. No match keeps the layout set in the
  // constructor.
  if (screenType) {
    for (const DeviceSizeMd& candidate : Constants::availableDeviceSizes()) {
      if (candidate.layoutNumber == *screenType) size = candidate;
    }
  }
  if (size) {
    deviceSize = *size;
  } else {
    warn(QStringLiteral("The screen type \"%1\" names no layout; the layout stays")
             .arg(kiosk.screenType));
  }
  co_await changeDeviceOrientation();
  if (!self) co_return;

  paymentMethods = settings.paymentsSettings.payments;
  // The method chosen at the last save, while the store still offers it; else the first.
  defaultPaymentMethod = paymentMethods.isEmpty()
                             ? std::nullopt
                             : std::optional<TenderListPaymentMethodsRes>(paymentMethods.first());
  if (const std::optional<QString> chosen = LocalBoxClient::getPaymentMethod()) {
    for (const TenderListPaymentMethodsRes& method : paymentMethods) {
      if (method.paymentMethodCode == *chosen) {
        defaultPaymentMethod = method;
        break;
      }
    }
  }
  selectedPaymentMethod = defaultPaymentMethod;

  // With no stored rate, the field's current value is written, so later reads find one.
  if (const std::optional<QString> rate = LocalBoxClient::getBaudRate()) {
    receiptPortSpeed = *rate;
  } else {
    LocalBoxClient::setBaudRate(receiptPortSpeed);
  }
  logger(QStringLiteral("baudRate: ") + receiptPortSpeed);
  receiptPortName = LocalBoxClient::getPort();
  logger(QStringLiteral("port: ") + receiptPortName);
  // Sent only after both the rate and the port are read, so the engine gets the pair together.
  sendPortToEngine();

  isSoundOn = LocalBoxClient::getSoundOn();
  motionGraphic = LocalBoxClient::getMotionGraphic();
  const QString storedGif = LocalBoxClient::getMotionGraphicImg();
  // The stored pay animation must be a payGif entry; its index also picks the order-complete
  // animation. For example, the vestran pay file at index 1 pairs with the vestran receipt file.
  const qsizetype gif = Constants::payGif().indexOf(storedGif);
  if (gif < 0)
    throw std::runtime_error("the stored pay animation is not a known one: " +
                             storedGif.toStdString());
  payGifPath = Constants::payGif().at(gif);
  orderCompleteGifPath = Constants::orderCompleteGif().at(gif);
  update();
}

QCoro::Task<> AdminController::changeLocale(Languages newLanguage) {
  language = newLanguage;
  update({QStringLiteral("init")});
  Store& store = Container::global().get<Store>();
  // The write is awaited before the reload, so the reloaded settings carry the new language.
  Action write = SetSettingsAction{QStringLiteral("locale.language"), settingsCode(newLanguage)};
  co_await store.dispatch(std::move(write));
  Action reload = GetAppSettingsAction{false};
  co_await store.dispatch(std::move(reload));
}

// Unknown locale codes change nothing.
void AdminController::changeLocale(const QString& locale) {
  for (Languages which : languageOrder()) {
    if (localeCode(which) == locale) {
      changeLocale(which);
      return;
    }
  }
}

QCoro::Task<> AdminController::changeDeviceOrientation() {
  const bool portrait = !deviceSize.landscape;
  AppLayout::setHorizontalLayout(!portrait);
  // Either orientation of the chosen family is allowed, for example both portrait directions.
  preferredOrientations =
      portrait ? QStringList{QStringLiteral("portraitUp"), QStringLiteral("portraitDown")}
               : QStringList{QStringLiteral("landscapeLeft"), QStringLiteral("landscapeRight")};
  // The design-size measure is refreshed by the root view's rebuild.
  update({QStringLiteral("init")});
  co_return;
}

void AdminController::changePaymentMethodTemp(const TenderListPaymentMethodsRes& method) {
  selectedPaymentMethod = method;
  update();
}

void AdminController::changeAppSizeTemp(int index) {
  const QList<DeviceSizeMd> sizes = Constants::availableDeviceSizes();
  // An out-of-range index is ignored, and no update is sent.
  if (index < 0 || index >= sizes.size()) return;
  deviceSize = sizes.at(index);
  update();
}

void AdminController::changeLanguageTemp(bool on, Languages which) {
  setLanguageOn(which, on);
  update();
}

void AdminController::changeTimeDurationTemp(int seconds) {
  returnTime = seconds;
  update();
}

void AdminController::changeMotionGraphicsTemp(const QString& profile) {
  logger(profile, QStringLiteral("MOTION GRAPHIC NAME"));
  motionGraphic = profile;
  update();
  // An unknown profile gives indexOf -1, which changeMotionPicTemp ignores, so the animations keep
  // their values.
  changeMotionPicTemp(static_cast<int>(Constants::availableMotionGraphics().indexOf(profile)));
}

void AdminController::changeMotionPicTemp(int index) {
  if (index < 0 || index >= Constants::payGif().size()) return;
  payGifPath = Constants::payGif().at(index);
  orderCompleteGifPath = Constants::orderCompleteGif().at(index);
  update();
}

void AdminController::changeSound(bool on) {
  isSoundOn = on;
  LocalBoxClient::setSoundOn(on);
  update();
}

void AdminController::changeBaudRate(const QString& rate) {
  receiptPortSpeed = rate;
  LocalBoxClient::setBaudRate(rate);
  update();
}

void AdminController::changePort(const QString& port) {
  receiptPortName = port;
  LocalBoxClient::setPort(port);
  update();
}

// Unlike the Temp form, this stores the profile and, through changeMotionPic, its pay animation.
void AdminController::changeMotionGraphics(const QString& profile) {
  LocalBoxClient::setMotionGraphic(profile);
  update();
  const int index = static_cast<int>(Constants::availableMotionGraphics().indexOf(profile));
  logger(QString::number(index), QStringLiteral("MOTION_GRAPHIC_INDEX"));
  changeMotionPic(index);
  update();
}

// Only the pay animation is stored. `init` finds the order-complete one again by the same index.
void AdminController::changeMotionPic(int index) {
  if (index < 0 || index >= Constants::payGif().size()) return;
  payGifPath = Constants::payGif().at(index);
  orderCompleteGifPath = Constants::orderCompleteGif().at(index);
  LocalBoxClient::setMotionGraphicImg(payGifPath);
  update();
}

void AdminController::sendPortToEngine() {
  const pelmo::Json params = {{"printer.receipt.portName", receiptPortName.toStdString()},
                              {"printer.receipt.portSpeed", receiptPortSpeed.toStdString()}};
  // The result callback ignores both the error and the answer.
  Container::global().get<EngineApi>().invoke(QStringLiteral("settings.set"), params, this,
                                              [](std::exception_ptr, const pelmo::Json&) {});
}

QCoro::Task<PelmoApiRes> AdminController::setSetting(QString key, QString value) {
  Action write = SetSettingsAction{std::move(key), std::move(value)};
  const ActionResult result = co_await Container::global().get<Store>().dispatch(std::move(write));
  co_return apiResult(result);
}

QCoro::Task<> AdminController::onSave() {
  QPointer<AdminController> self = this;
  isSaving = true;
  update();
  co_await changeDeviceOrientation();
  QStringList codes;
  // Languages that are on are written as settings codes in this fixed order, joined by commas.
  const Languages order[] = {Languages::en, Languages::ko, Languages::ja, Languages::zh};
  for (Languages which : order) {
    if (isLanguageOn(which)) codes << settingsCode(which);
  }
  const QString on = QStringLiteral("1"), off = QStringLiteral("0");
  const std::vector<std::pair<QString, QString>> writes = {
      {QStringLiteral("kiosk.sms.type"), isSmsOn ? on : off},
      {QStringLiteral("kiosk.point.type"), isPointOn ? on : off},
      {QStringLiteral("kiosk.returnTime"), QString::number(returnTime)},
      {QStringLiteral("kiosk.screen.type"), QString::number(deviceSize.layoutNumber)},
      {QStringLiteral("kiosk.pagerNumber.start"), orderStartNumberField},
      {QStringLiteral("kiosk.pagerNumber.end"), orderLastNumberField},
      {QStringLiteral("kiosk.supportedLanguage"), codes.join(QLatin1Char(','))},
  };
  // Each write is awaited before the next starts, so the store sees them in this order.
  for (const auto& [key, value] : writes) {
    const PelmoApiRes written = co_await setSetting(key, value);
    if (!self) co_return;
    if (!written.isSuccess) {
      // Nothing more is written and the page stays with what staff entered, to save again.
      const QString what = key, why = written.error.resMsg;
      AppLog::error([what, why] { return QStringLiteral("Setting %1 not saved: %2").arg(what, why); }, "Admin");
      RunPelmoApi::showErrorPopup(why, QStringLiteral("AdminController => onSave"));
      isSaving = false;
      update();
      co_return;
    }
  }
  // The payment method and local boxes are written only once every server write has succeeded.
  defaultPaymentMethod = selectedPaymentMethod;
  if (defaultPaymentMethod) LocalBoxClient::setPaymentMethod(defaultPaymentMethod->paymentMethodCode);
  update();
  changeSound(isSoundOn);
  // changeMotionGraphics already sets the animations by the profile's index; the next call sets
  // the same index again.
  changeMotionGraphics(motionGraphic);
  changeMotionPic(static_cast<int>(Constants::availableMotionGraphics().indexOf(motionGraphic)));
  sendPortToEngine();
  Store& store = Container::global().get<Store>();
  Action reload = GetAppSettingsAction{false};
  co_await store.dispatch(std::move(reload));
  if (!self) co_return;
  // The device chain is run as a return (isBack), after the settings reload has finished.
  GetInitDeviceAction chain;
  chain.isBack = true;
  co_await store.dispatch(std::move(chain));
  if (!self) co_return;
  isSaving = false;
  update();
  // The page is left only after isSaving is cleared and observers are updated.
  if (AppRouter* router = globalRouter()) router->pop();
}

// Any failure, of the call itself or of reading its answer, counts as not paused, so errors never
// open the pause popup.
QCoro::Task<bool> AdminController::askPaused() {
  pelmo::Json answer;
  try {
    pelmo::Json none = pelmo::Json::object();
    answer = co_await Container::global().get<EngineApi>().call(QStringLiteral("device.isPaused"),
                                                                none, this);
  } catch (...) {
    co_return false;
  }
  try {
    co_return pelmo::Pelmo::successful(answer);
  } catch (...) {
    co_return false;
  }
}

QCoro::Task<> AdminController::checkTerminalState() {
  QPointer<AdminController> self = this;
  const bool paused = co_await askPaused();
  if (!self) co_return;
  isPaused = paused;
  if (!paused) {
    endPause();
    co_return;
  }
  if (pause_) co_return;  // already showing the one pause popup with its timer
  auto pause = std::make_shared<Pause>();
  pause_ = pause;
  // Home is shown first, and the popup opens after a 200 ms delay. If the pause ends during the
  // delay, no popup opens.
  if (AppRouter* router = globalRouter()) router->replace(QStringLiteral("HomeRouteWrapper"));
  std::shared_ptr<AppTimers> timers = appTimers();
  co_await timers->sleep(kPauseDialogDelay);
  if (!self || pause->ended) co_return;
  pause->popup = _showPauseDialog();
  // A page change above it (a paid order's dialogs going home) must not end the pause on
  // screen: the popup comes back at once while the pause lasts.
  if (AppRouter* router = globalRouter()) {
    // Opening the popup changes the stack itself. The flag stops the nested signal from opening a
    // second popup.
    auto reopening = std::make_shared<bool>(false);  // the opening itself changes the stack
    pause->watch = connect(router, &AppRouter::stackChanged, this, [this, pause, reopening] {
      AppRouter* now = globalRouter();
      if (pause->ended || *reopening || !pause->popup || !now || now->isOpen(*pause->popup)) return;
      *reopening = true;
      pause->popup = _showPauseDialog();
      *reopening = false;
    });
  }
  // Not awaited: the polling runs on its own while this method returns.
  runPauseTimer(pause);
}

QCoro::Task<> AdminController::runPauseTimer(std::shared_ptr<Pause> pause) {
  QPointer<AdminController> self = this;
  std::shared_ptr<AppTimers> timers = appTimers();
  while (true) {
    // Polls every 60 s. Each wake and each answer is checked against the pause's ended flag, since
    // endPause or the destructor may have run meanwhile.
    co_await timers->sleep(kPauseRecheck);
    if (!self || pause->ended) co_return;
    const bool paused = co_await askPaused();
    if (!self || pause->ended) co_return;
    isPaused = paused;
    if (!paused) {
      endPause();
      co_return;
    }
  }
}

// The shared Pause is marked ended before it is dropped, so the timer and any queued handler still
// holding it stop. The stack watch is cut and the popup is closed.
void AdminController::endPause() {
  if (!pause_) return;
  pause_->ended = true;
  disconnect(pause_->watch);
  if (pause_->popup) {
    if (AppRouter* router = globalRouter()) router->closePopup(*pause_->popup);
  }
  pause_.reset();
}

// Returns the popup's id for later closing, or none when there is no router.
std::optional<int> AdminController::_showPauseDialog() {
  AppRouter* router = globalRouter();
  if (!router) {
    warn(QStringLiteral("No screen context found for the pause popup"));
    return std::nullopt;
  }
  return router->openPopup(QStringLiteral("PopupAppPaused"),
                           {{QStringLiteral("refusesBack"), true}}, false);
}

void AdminController::onSearchSaleListRadioChanged(const QString& mode) {
  saleSearchMode = mode;
  update();
}

// No duplicate check is made: a receipt selected twice is listed twice, and removeOne takes out
// one copy.
void AdminController::selectSale(const QString& receiptNo) {
  selectedReceiptNos.push_back(receiptNo);
  update();
}

void AdminController::unSelectSale(const QString& receiptNo) {
  selectedReceiptNos.removeOne(receiptNo);
  update();
}

void AdminController::cancelPaymentMultiple() {
  const QStringList selected = selectedReceiptNos;
  // A copy is iterated, and each cancel is started without waiting for the one before.
  for (const QString& entry : selected) cancelPayment(entry);
}

QCoro::Task<> AdminController::cancelPayment(QString salesId, double,
                                             std::optional<QString> receiptNo) {
  GetCancelPaymentAction cancel;
  cancel.salesId = std::move(salesId);
  cancel.receiptNo = std::move(receiptNo);
  cancel.amount = 0;
  Action action = std::move(cancel);
  co_await Container::global().get<Store>().dispatch(std::move(action));
}

}  // namespace kiosk
