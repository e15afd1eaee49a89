// The app's copy of the terminal settings: ten groups, each read strictly from the one flat
// map of dotted keys that "settings.get" answers for "all". Every key is required and of its
// kind ("store.aspServerUrl" alone may be absent); any other value fails the group's
// `fromJson` with ModelError, and the caller keeps the settings it had.
//
// Each group's keys are listed once below (type, field, key, reader); the fields, the
// readers and the map forms are built from that list, in its order.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/MenuModels.h"

namespace kiosk {

using OptionalText = std::optional<QString>;
using PaymentList = QList<TenderListPaymentMethodsRes>;

// Each row is type, field, dotted key and reader kind; a row becomes a field, a read_<kind> call
// in fromJson and a write(field) entry in toJson, so a new kind also needs a reader and a write
// overload for its type. aspServerUrl alone is optional, and an empty value is stored as absent.
#define KIOSK_STORE_SETTINGS(X)                                                    \
  X(QString, name, "store.name", text)                                             \
  X(QString, businessRegistrationNumber, "store.businessRegistrationNumber", text) \
  X(QString, primaryAddress, "store.primaryAddress", text)                         \
  X(QString, detailAddress, "store.detailAddress", text)                           \
  X(QString, zipCode, "store.zipCode", text)                                       \
  X(QString, telNumber, "store.telNumber", text)                                   \
  X(QString, ceoName, "store.ceoName", text)                                       \
  X(bool, isTaxFree, "store.isTaxFree", flag)                                      \
  X(double, taxPercent, "store.taxPercent", real)                                  \
  X(OptionalText, aspServerUrl, "store.aspServerUrl", optionalText)                \
  X(QString, loginId, "store.loginId", text)

#define KIOSK_WEBKASSA_SETTINGS(X)   \
  X(bool, use, "webKassa.use", flag) \
  X(bool, autoRegistration, "webKassa.autoRegistration", flag)

// The key column, not the field name, is what is looked up: storageDir is read from the hyphenated
// system.storage-dir.
#define KIOSK_SYSTEM_SETTINGS(X)       \
  X(bool, debug, "system.debug", flag) \
  X(QString, storageDir, "system.storage-dir", text)

// barcodeScannerType is the only field of any group read as an integer.
#define KIOSK_DEVICE_SETTINGS(X)                                    \
  X(QString, barcodeScannerMode, "device.barcodeScannerMode", text) \
  X(qint64, barcodeScannerType, "device.barcodeScannerType", integer)

#define KIOSK_POS_SETTINGS(X)                                  \
  X(QString, storeTerminalName, "pos.storeTerminalName", text) \
  X(QString, posType, "pos.posType", text)                     \
  X(QString, defaultWareHouse, "pos.defaultWareHouse", text)

#define KIOSK_LOCALE_SETTINGS(X)                              \
  X(QString, language, "locale.language", text)               \
  X(QString, receiptLanguage, "locale.receiptLanguage", text) \
  X(QString, currency, "locale.currency", text)

// Keys are matched exactly as written, case included, as with printer.IsPrintBillChangedItem and
// its capital I.
#define KIOSK_PRINTER_SETTINGS(X)                                                     \
  X(bool, isOrderPrintingPoint, "printer.isOrderPrintingPoint", flag)                 \
  X(bool, isPrintOrderChangedItem, "printer.isPrintOrderChangedItem", flag)           \
  X(bool, isPrintOrder, "printer.isPrintOrder", flag)                                 \
  X(bool, isPrintBillChangedItem, "printer.IsPrintBillChangedItem", flag)             \
  X(bool, isPrintBill, "printer.isPrintBill", flag)                                   \
  X(bool, isPrintCardReceiptToStore, "printer.isPrintCardReceiptToStore", flag)       \
  X(bool, isPrintCardReceiptToCustomer, "printer.isPrintCardReceiptToCustomer", flag) \
  X(bool, isPrintCardReceiptToCompany, "printer.isPrintCardReceiptToCompany", flag)   \
  X(QString, receiptModel, "printer.receipt.model", text)                             \
  X(QString, receiptType, "printer.receipt.type", text)                               \
  X(QString, receiptTypeCode, "printer.receipt.typeCode", text)                       \
  X(QString, receiptPrinterBTAddress, "printer.receipt.printerBTAddress", text)       \
  X(QString, receiptPaperSize, "printer.receipt.paperSize", text)                     \
  X(QString, kitchenModel, "printer.kitchen.model", text)                             \
  X(QString, kitchenType, "printer.kitchen.type", text)                               \
  X(QString, kitchenTypeCode, "printer.kitchen.typeCode", text)                       \
  X(QString, kitchenPrinterBTAddress, "printer.kitchen.printerBTAddress", text)       \
  X(QString, kitchenPaperSize, "printer.kitchen.paperSize", text)

// The only list field; its key has no group prefix, and the value must be an array whose entries
// are read by listOf into payment methods and written back by each method's toJson.
#define KIOSK_PAYMENTS_SETTINGS(X) X(PaymentList, payments, "payments", payments)

#define KIOSK_APP_SETTINGS(X)                       \
  X(bool, showItemImage, "app.showItemImage", flag) \
  X(QString, syncLastTime, "app.syncLastTime", text)

// Every field here is read as text, the pager numbers included, so a value of another kind fails
// the whole group; supportedLanguage is the comma-separated setting that supportedLanguages
// parses.
#define KIOSK_KIOSK_SETTINGS(X)                                     \
  X(QString, pagerNumberStart, "kiosk.pagerNumber.start", text)     \
  X(QString, pagerNumberEnd, "kiosk.pagerNumber.end", text)         \
  X(QString, pagerNumberCurrent, "kiosk.pagerNumber.current", text) \
  X(QString, returnTime, "kiosk.returnTime", text)                  \
  X(QString, returnPopupTime, "kiosk.returnPopupTime", text)        \
  X(QString, slideTime, "kiosk.slideTime", text)                    \
  X(QString, screenType, "kiosk.screen.type", text)                 \
  X(QString, hallType, "kiosk.hall.type", text)                     \
  X(QString, togoType, "kiosk.togo.type", text)                     \
  X(QString, pointType, "kiosk.point.type", text)                   \
  X(QString, smsType, "kiosk.sms.type", text)                       \
  X(QString, adminPin, "kiosk.adminPin", text)                      \
  X(QString, supportedLanguage, "kiosk.supportedLanguage", text)    \
  X(QString, imageUrlLogo1, "kiosk.imageUrl.logo1", text)           \
  X(QString, imageUrlLogo2, "kiosk.imageUrl.logo2", text)           \
  X(QString, imageUrlCart1, "kiosk.imageUrl.cart1", text)           \
  X(QString, imageUrlCart2, "kiosk.imageUrl.cart2", text)           \
  X(QString, imageUrlIntro1, "kiosk.imageUrl.intro1", text)         \
  X(QString, imageUrlIntro2, "kiosk.imageUrl.intro2", text)         \
  X(QString, imageUrlIntro3, "kiosk.imageUrl.intro3", text)         \
  X(QString, imageUrlIntro4, "kiosk.imageUrl.intro4", text)         \
  X(QString, imageUrlIntro5, "kiosk.imageUrl.intro5", text)         \
  X(QString, imageUrlIntro6, "kiosk.imageUrl.intro6", text)         \
  X(QString, imageUrlIntro7, "kiosk.imageUrl.intro7", text)         \
  X(QString, imageUrlIntro8, "kiosk.imageUrl.intro8", text)         \
  X(QString, imageUrlIntro9, "kiosk.imageUrl.intro9", text)         \
  X(QString, imageUrlIntro10, "kiosk.imageUrl.intro10", text)

// Value-initialised: empty texts and lists, false flags, zero numbers and an absent optional,
// which is exactly what initial() returns.
#define KIOSK_SETTINGS_FIELD(type, field, key, reader) type field{};

// Gives a group struct its fields, initial(), the two map conversions and a defaulted == that
// compares every field; it is undefined after the group structs so only they use it.
#define KIOSK_SETTINGS_MEMBERS(Name, LIST)           \
  LIST(KIOSK_SETTINGS_FIELD)                         \
  static Name initial() {                            \
    return {};                                       \
  }                                                  \
  static Name fromJson(const pelmo::Json& settings); \
  pelmo::Json toJson() const;                        \
  bool operator==(const Name&) const = default;

// Like every group below, holds only what its key list generates; KioskSettings alone adds
// methods.
struct StoreSettings {
  KIOSK_SETTINGS_MEMBERS(StoreSettings, KIOSK_STORE_SETTINGS)
};

struct WebKassaSettings {
  KIOSK_SETTINGS_MEMBERS(WebKassaSettings, KIOSK_WEBKASSA_SETTINGS)
};

struct SystemSettings {
  KIOSK_SETTINGS_MEMBERS(SystemSettings, KIOSK_SYSTEM_SETTINGS)
};

struct DeviceSettings {
  KIOSK_SETTINGS_MEMBERS(DeviceSettings, KIOSK_DEVICE_SETTINGS)
};

struct PosSettings {
  KIOSK_SETTINGS_MEMBERS(PosSettings, KIOSK_POS_SETTINGS)
};

struct LocaleSettings {
  KIOSK_SETTINGS_MEMBERS(LocaleSettings, KIOSK_LOCALE_SETTINGS)
};

struct PrinterSettings {
  KIOSK_SETTINGS_MEMBERS(PrinterSettings, KIOSK_PRINTER_SETTINGS)
};

struct PaymentsSettings {
  KIOSK_SETTINGS_MEMBERS(PaymentsSettings, KIOSK_PAYMENTS_SETTINGS)
};

struct APPSettings {
  KIOSK_SETTINGS_MEMBERS(APPSettings, KIOSK_APP_SETTINGS)
};

struct KioskSettings {
  KIOSK_SETTINGS_MEMBERS(KioskSettings, KIOSK_KIOSK_SETTINGS)
  // Exactly "1" offers eating in / taking out.
  bool isEatIn() const;
  bool isTakeOut() const;
  bool isEatInTakeOut() const;
  // The intro slides' web addresses in key order; "0", empty and malformed values dropped.
  QStringList kioskImageUrlIntroList() const;
};

#undef KIOSK_SETTINGS_MEMBERS

// One of each group; it declares no fromJson, so each group is read on its own from the same flat
// map.
struct AppSettingsMd {
  StoreSettings storeSettings;
  WebKassaSettings webKassaSettings;
  SystemSettings systemSettings;
  DeviceSettings deviceSettings;
  PosSettings posSettings;
  LocaleSettings localeSettings;
  PrinterSettings printerSettings;
  PaymentsSettings paymentsSettings;
  APPSettings appSettings;
  KioskSettings kioskSettings;

  // All ten groups value-initialised, with every field empty, false, zero or absent.
  static AppSettingsMd initial() { return {}; }
  pelmo::Json toJson() const;
  // Compares all ten groups field by field, so settings read again from an unchanged map compare
  // equal to the ones held.
  bool operator==(const AppSettingsMd&) const = default;
};

// Whether a text has the form of a web address as the intro slides accept it.
bool isWebAddress(const QString& text);

}  // namespace kiosk
