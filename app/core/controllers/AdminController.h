// The app-wide holder of the kiosk settings as the screens use them. Made once at start;
// the settings load and the admin screens' operations fill and change it.
//
// `update(ids)` tells listeners what changed; the id "init" makes the root view rebuild the
// whole app (language and layout changes). Qt thread only.
#pragma once

#include <QObject>
#include <QStringList>
#include <optional>

#include "boxes/Constants.h"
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

  QString languageCode() const { return localeCode(language); }
  bool isSoundOnValue() const { return isSoundOn; }
  int returnTimeValue() const { return returnTime; }
  bool isSavingValue() const { return isSaving; }

  // Notifies listeners; with ids, each id is announced too ("init" rebuilds the app root).
  Q_INVOKABLE void update(const QStringList& ids = {});

 signals:
  void changed();
  void updated(const QString& id);
};

}  // namespace kiosk
