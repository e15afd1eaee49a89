// The app-wide holder of the kiosk settings as the screens use them. Made once at start;
// the settings load and the admin screens' operations fill and change it.
//
// `update(ids)` tells listeners what changed; the id "init" makes the root view rebuild the
// whole app (language and layout changes). Reaches the store, the engine, the router and the
// timers through the global container. Qt thread only.
//
// Save (`onSave`): the settings are written one by one; the first write the engine refuses
// ends the save with an error popup, the page left open with the entered values.
//
// Pause: at most one pause popup and one re-check timer at a time; the popup is closed by
// its handle when the pause ends, and opened again when a page change removed it before.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

#include "boxes/Constants.h"
#include "engine/PelmoApiRes.h"
#include "intl/Languages.h"
#include "store/Models.h"

namespace kiosk {

class AdminController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString languageCode READ languageCode NOTIFY changed)
  Q_PROPERTY(bool isSoundOn READ isSoundOnValue NOTIFY changed)
  Q_PROPERTY(int returnTime READ returnTimeValue NOTIFY changed)
  Q_PROPERTY(bool isSaving READ isSavingValue NOTIFY changed)

 public:
  explicit AdminController(QObject* parent = nullptr);
  ~AdminController() override;
  static AdminController& to();

  QString storeNameField, ceoNameField, primaryAddressField, detailAddressField;
  QString businessNumberField, telNumberField;
  QString orderStartNumberField = QStringLiteral("0");
  QString orderLastNumberField = QStringLiteral("0");
  QString receiptPrinterField = QStringLiteral("0");
  bool isPointOn = false;
  bool isSmsOn = false;
  int returnTime = 60;
  bool isSoundOn = true;
  Languages language = Languages::ko;
  bool isSaving = false;
  bool isKoreanOn = false, isEnglishOn = false, isJapaneseOn = false, isChineseOn = false;
  DeviceSizeMd deviceSize;
  QList<TenderListPaymentMethodsRes> paymentMethods;
  std::optional<TenderListPaymentMethodsRes> defaultPaymentMethod;
  std::optional<TenderListPaymentMethodsRes> selectedPaymentMethod;
  QString receiptPortSpeed = QStringLiteral("9600");
  QString receiptPortName;
  QString motionGraphic;
  QString payGifPath;
  QString orderCompleteGifPath;
  QString saleSearchMode = QStringLiteral("searchByOrderNumber");
  QStringList selectedReceiptNos;
  bool isPaused = false;
  // The screen orientations last asked of the platform.
  QStringList preferredOrientations;

  // Fills every field from the settings in the store and from the local boxes. Values it
  // cannot use: a store address that is not the expected object leaves the address fields
  // empty; a return time or screen type that is not a whole number (or no layout) keeps its
  // earlier value; each with a warning. A box value of the wrong kind or an unknown stored
  // animation stops it (thrown).
  QCoro::Task<> init();
  // Sets the offered flags to the languages of the setting's comma-separated codes ("KOR,ENG";
  // an unknown code counts as Korean), every other flag off, as `init` does: a tick staff
  // never saved is gone when the settings page opens again.
  void setOfferedLanguages(const QString& supportedLanguage);
  // The locale codes of the languages whose offered flag is on, in the order of language
  // lists: the settings page's ticks, saved or not (customers are offered the saved ones,
  // `AppContext::offeredLanguages`).
  QStringList offeredLanguages() const;
  QCoro::Task<> changeLocale(Languages newLanguage);
  // The language popup's confirm: a locale code ("ko", "en", "zh", "ja"); others do nothing.
  Q_INVOKABLE void changeLocale(const QString& locale);
  QCoro::Task<> changeDeviceOrientation();

  void changePaymentMethodTemp(const TenderListPaymentMethodsRes& method);
  void changeAppSizeTemp(int index);
  void changeLanguageTemp(bool on, Languages which);
  void changeTimeDurationTemp(int seconds);
  void changeMotionGraphicsTemp(const QString& profile);
  void changeMotionPicTemp(int index);
  void changeSound(bool on);
  void changeBaudRate(const QString& rate);
  void changePort(const QString& port);

  QCoro::Task<> onSave();

  // Asks the engine whether the back office paused the kiosk and shows or closes the pause
  // popup accordingly.
  QCoro::Task<> checkTerminalState();
  bool hasPauseTimer() const { return pause_ != nullptr; }

  void onSearchSaleListRadioChanged(const QString& mode);
  void selectSale(const QString& receiptNo);
  void unSelectSale(const QString& receiptNo);
  void cancelPaymentMultiple();
  QCoro::Task<> cancelPayment(QString salesId, double amount = 0,
                              std::optional<QString> receiptNo = std::nullopt);

  QString languageCode() const { return localeCode(language); }
  bool isSoundOnValue() const { return isSoundOn; }
  int returnTimeValue() const { return returnTime; }
  bool isSavingValue() const { return isSaving; }

  // Notifies listeners; with ids, each id is announced too ("init" rebuilds the app root).
  Q_INVOKABLE void update(const QStringList& ids = {});

 signals:
  void changed();
  void updated(const QString& id);

 private:
  struct Pause {
    bool ended = false;
    std::optional<int> popup;
    QMetaObject::Connection watch;
  };
  bool isLanguageOn(Languages which) const;
  void setLanguageOn(Languages which, bool on);
  QCoro::Task<bool> askPaused();
  QCoro::Task<> runPauseTimer(std::shared_ptr<Pause> pause);
  void endPause();
  std::optional<int> _showPauseDialog();
  void sendPortToEngine();
  // The engine's answer to one "settings.set".
  QCoro::Task<PelmoApiRes> setSetting(QString key, QString value);
  void changeMotionGraphics(const QString& profile);
  void changeMotionPic(int index);

  std::shared_ptr<Pause> pause_;
};

}  // namespace kiosk
