/*
 * Builds every settings group's fromJson and toJson from that group's key list: a reader per kind
 * pulls each field out of the flat settings map, and a write overload per field type stores it
 * back under the same dotted key. The kiosk group's eat-in and take-out answers and its intro
 * slide list are derived from its text fields, the latter filtered by a web-address pattern.
 */
#include "models/AppSettingsMd.h"

#include <QRegularExpression>

namespace kiosk {
namespace {

// Each reader forwards to the json helper of its kind; the key list's last column picks the reader
// through read_##reader.
QString read_text(const pelmo::Json& map, const char* key) {
  return json::text(map, key);
}
bool read_flag(const pelmo::Json& map, const char* key) {
  return json::flag(map, key);
}
double read_real(const pelmo::Json& map, const char* key) {
  return json::real(map, key);
}
qint64 read_integer(const pelmo::Json& map, const char* key) {
  return json::integer(map, key);
}
// An empty text is made absent too, so toJson writes it back as a default Json value rather than
// an empty string.
OptionalText read_optionalText(const pelmo::Json& map, const char* key) {
  const std::optional<QString> value = json::optTextOrNone(map, key);
  if (value && value->isEmpty()) return std::nullopt;
  return value;
}
PaymentList read_payments(const pelmo::Json& map, const char* key) {
  return json::listOf<TenderListPaymentMethodsRes>(json::array(map, key));
}

pelmo::Json write(const QString& value) {
  return value.toStdString();
}
pelmo::Json write(bool value) {
  return value;
}
pelmo::Json write(double value) {
  return value;
}
pelmo::Json write(qint64 value) {
  return value;
}
pelmo::Json write(const OptionalText& value) {
  return value ? write(*value) : pelmo::Json();
}
// Each payment method writes its own map, keeping list order.
pelmo::Json write(const PaymentList& value) {
  pelmo::Json list = pelmo::Json::array();
  for (const TenderListPaymentMethodsRes& method : value) list.push_back(method.toJson());
  return list;
}

}  // namespace

// Each key-list row becomes one statement: the read assigns its reader's result to the local
// group's field, the write stores the field under the same dotted key. Neither uses the type
// column.
#define KIOSK_SETTINGS_READ(type, field, key, reader) group.field = read_##reader(settings, key);
#define KIOSK_SETTINGS_WRITE(type, field, key, reader) map[key] = write(field);
// Defines both methods of one group from its key list; fields are read in list order, and a reader
// that throws ends fromJson before any group is returned.
#define KIOSK_SETTINGS_METHODS(Name, LIST)           \
  Name Name::fromJson(const pelmo::Json& settings) { \
    Name group;                                      \
    LIST(KIOSK_SETTINGS_READ)                        \
    return group;                                    \
  }                                                  \
  pelmo::Json Name::toJson() const {                 \
    pelmo::Json map = pelmo::Json::object();         \
    LIST(KIOSK_SETTINGS_WRITE)                       \
    return map;                                      \
  }

KIOSK_SETTINGS_METHODS(StoreSettings, KIOSK_STORE_SETTINGS)
KIOSK_SETTINGS_METHODS(WebKassaSettings, KIOSK_WEBKASSA_SETTINGS)
KIOSK_SETTINGS_METHODS(SystemSettings, KIOSK_SYSTEM_SETTINGS)
KIOSK_SETTINGS_METHODS(DeviceSettings, KIOSK_DEVICE_SETTINGS)
KIOSK_SETTINGS_METHODS(PosSettings, KIOSK_POS_SETTINGS)
KIOSK_SETTINGS_METHODS(LocaleSettings, KIOSK_LOCALE_SETTINGS)
KIOSK_SETTINGS_METHODS(PrinterSettings, KIOSK_PRINTER_SETTINGS)
KIOSK_SETTINGS_METHODS(PaymentsSettings, KIOSK_PAYMENTS_SETTINGS)
KIOSK_SETTINGS_METHODS(APPSettings, KIOSK_APP_SETTINGS)
KIOSK_SETTINGS_METHODS(KioskSettings, KIOSK_KIOSK_SETTINGS)

bool KioskSettings::isEatIn() const {
  // Compared as text, so "1" is on while "01", " 1" or "true" are off.
  return hallType == QLatin1String("1");
}
bool KioskSettings::isTakeOut() const {
  return togoType == QLatin1String("1");
}
bool KioskSettings::isEatInTakeOut() const {
  return isEatIn() && isTakeOut();
}

// Checks the ten intro fields in key order, 1 to 10, and keeps only those isWebAddress accepts, so
// the list has 0 to 10 entries.
QStringList KioskSettings::kioskImageUrlIntroList() const {
  const QString intros[] = {imageUrlIntro1, imageUrlIntro2, imageUrlIntro3, imageUrlIntro4,
                            imageUrlIntro5, imageUrlIntro6, imageUrlIntro7, imageUrlIntro8,
                            imageUrlIntro9, imageUrlIntro10};
  QStringList kept;
  for (const QString& intro : intros) {
    if (isWebAddress(intro)) kept << intro;
  }
  return kept;
}

// Anchored at both ends, so surrounding spaces fail; a text needs at least two leading characters,
// one host character, a dot and 2-6 letters, so "0" and empty never match.
bool isWebAddress(const QString& text) {
  // Optional http(s)/ftp(s) scheme; "www" or a letter or digit, then one more character;
  // host characters; a dot and a 2-6 letter top-level domain; ports; path parts.
  static const QRegularExpression pattern(
      QStringLiteral("^(?:(?:[hH][tT][tT][pP][sS]?|[fF][tT][pP][sS]?)://)?"
                     "(?:www.|[a-zA-Z0-9].)"
                     "[a-zA-Z0-9\\-.]+"
                     "\\.[a-zA-Z]{2,6}"
                     "(?::[0-9]{1,5})*"
                     "(?:/(?:$|[a-zA-Z0-9.,;?'\\\\+&%$#=~_\\-]+))*$"));
  return pattern.match(text).hasMatch();
}

// Nests each group's own map under its group name, so the result is not the single flat map the
// groups are read from.
pelmo::Json AppSettingsMd::toJson() const {
  return {{"storeSettings", storeSettings.toJson()},
          {"webKassaSettings", webKassaSettings.toJson()},
          {"systemSettings", systemSettings.toJson()},
          {"deviceSettings", deviceSettings.toJson()},
          {"posSettings", posSettings.toJson()},
          {"localeSettings", localeSettings.toJson()},
          {"printerSettings", printerSettings.toJson()},
          {"paymentsSettings", paymentsSettings.toJson()},
          {"appSettings", appSettings.toJson()},
          {"kioskSettings", kioskSettings.toJson()}};
}

}  // namespace kiosk
