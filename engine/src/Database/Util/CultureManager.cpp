/*
 * Implements the process-wide culture object declared in the header. `initCulture` reads the
 * language and currency country from OperationBL and the culture row from BasBL. It then sets
 * MonetaryCalculator's scale and rounding and runs `initLocale`, which derives `_localeLanguage`
 * from the country. Last, it stores the symbol, configures CurrencyFormatter and calls the
 * platform. Date texts are built with snprintf, and their before/after-noon markers come from a
 * fixed table picked by `_localeLanguage`. Modes 1 and 2 therefore show the intended marker only
 * after `initLocale` has run. The app term map picks a language column per term; the receipt map
 * comes whole from BasBL.
 */
#include "Database/Util/CultureManager.h"

#include <charconv>
#include <chrono>
#include <cstdio>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/Util/Decimal.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Util/CurrencyFormatter.h"
#include "Util/Log.h"
#include "pelmo/Pelmo.h"

namespace pelmo {
namespace {

constexpr const char* kTag = "CultureManager";

// Parses the whole text as a signed 64-bit integer, with one leading '+' allowed. `from_chars`
// would reject the '+', so it is skipped first. For example, "+12" gives 12, while "12a", "" and
// an overflowing text give nullopt.
std::optional<std::int64_t> integerOf(std::string_view text) {
  std::int64_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  auto [end, error] = std::from_chars(first, last, value);
  // `first == last` catches both an empty text and a lone "+", which `from_chars` is never given.
  if (first == last || error != std::errc() || end != last) return std::nullopt;
  return value;
}

// The UI term text of a language code; every unknown code (and "KOR") reads Korean.
const std::optional<std::string>& uiColumn(const entity::I18NTerm& term, std::string_view code) {
  if (code == "ENG") return term.english;
  if (code == "KAZ") return term.kazakhstan;
  if (code == "JPN") return term.japanese;
  if (code == "CHI") return term.chinese;
  if (code == "GER") return term.german;
  if (code == "SPA") return term.spanish;
  if (code == "POR") return term.portuguese;
  if (code == "VIE") return term.vietnamese;
  if (code == "FRA") return term.french;
  if (code == "RUS") return term.russian;
  if (code == "ARA") return term.arabic;
  if (code == "THA") return term.thai;
  return term.korean;
}

struct Markers {
  std::string_view locale, am, pm;
};

// Before- and after-noon markers of the date locales (the common locale data's
// abbreviated day periods).
constexpr Markers kMarkers[] = {
    {"ko", "\uC624\uC804", "\uC624\uD6C4"},
    {"en", "AM", "PM"},
    {"vi", "SA", "CH"},
    {"fr", "AM", "PM"},
    {"ru", "AM", "PM"},
    {"ar", "\u0635", "\u0645"},
    {"th", "\u0E01\u0E48\u0E2D\u0E19\u0E40\u0E17\u0E35\u0E48\u0E22\u0E07",
     "\u0E2B\u0E25\u0E31\u0E07\u0E40\u0E17\u0E35\u0E48\u0E22\u0E07"},
    {"ka", "AM", "PM"},
    {"ja", "\u5348\u524D", "\u5348\u5F8C"},
    {"zh", "\u4E0A\u5348", "\u4E0B\u5348"},
    {"de", "AM", "PM"},
    {"es", "a.\u00A0m.", "p.\u00A0m."},
    {"pt", "AM", "PM"},
};

// A locale missing from the table, or an empty one, falls back to `kMarkers[1]`, the "AM"/"PM"
// pair.
const Markers& markersOf(std::string_view locale) {
  for (const Markers& m : kMarkers)
    if (m.locale == locale) return m;
  return kMarkers[1];
}

}  // namespace

CultureManager& CultureManager::instance() {
  static CultureManager manager;
  return manager;
}

CultureManager::CultureManager()
    : _basBL(BasBL::instance()), _operationBL(OperationBL::instance()) {}

std::string CultureManager::languageOfCountry(std::string_view country) {
  static constexpr std::pair<std::string_view, std::string_view> kTable[] = {
      {"US", "ENG"}, {"KR", "KOR"}, {"JP", "JPN"}, {"CN", "CHI"}, {"DE", "GER"},
      {"ES", "SPA"}, {"PT", "POR"}, {"VN", "VIE"}, {"FR", "FRA"}, {"RU", "RUS"},
      {"AE", "ARA"}, {"TH", "THA"}, {"KZ", "KAZ"}};
  // The search is linear over the table; any other country, including an empty text, reaches the
  // "KOR" fallback.
  for (const auto& [c, language] : kTable)
    if (c == country) return std::string(language);
  return "KOR";
}

std::string CultureManager::dateLocaleOf(std::string_view languageCode) {
  // No date data exists under a three-letter code, so the first two letters name the
  // locale ("KAZ" gives "ka"). For JPN, CHI, GER, SPA and POR those letters name no
  // locale; their own languages' locales stand in.
  if (languageCode == "JPN") return "ja";
  if (languageCode == "CHI") return "zh";
  if (languageCode == "GER") return "de";
  if (languageCode == "SPA") return "es";
  if (languageCode == "POR") return "pt";
  // Takes the first two letters and lowercases only ASCII A-Z: "ENG" gives "en" and "RUS" gives
  // "ru". A code shorter than two characters is kept as it is.
  std::string locale(languageCode.substr(0, 2));
  for (char& c : locale)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return locale;
}

void CultureManager::initCulture() {
  _language = _operationBL.getLanguage();
  const std::string country = _operationBL.getCurrency();

  // These defaults hold when there is no culture row. A missing data4 still gives "#", and a data9
  // that is not an integer keeps half-up rounding.
  std::string symbol = "#";
  int roundingMode = Decimal::kHalfUp;
  if (const auto culture = _basBL.getCultureInfo()) {
    symbol = culture->data4.value_or("#");
    if (culture->data9) {
      if (const auto mode = integerOf(*culture->data9)) roundingMode = static_cast<int>(*mode);
    }
  }
  // "KR" prices have no decimals; every other country, including an empty one, gets 2.
  MonetaryCalculator::decimalPlaces = country == "KR" ? 0 : 2;
  MonetaryCalculator::roundingMode = roundingMode;
  // `initLocale` reads the currency country again. `_localeLanguage`, which date markers depend
  // on, changes only here.
  initLocale();
  // The date texts come from fixed tables (datetimeToLocaleFormatString), so no locale data
  // has to be loaded here.
  _currencySymbol = symbol;
  Log::d(kTag, "initCulture");
  Log::d(kTag, "Language = " + _language);
  Log::d(kTag, "Currency = " + country);
  _operationBL.setCurrencySymbol(symbol);
  CurrencyFormatter::set(country);
  const Json params = {{"initCulture", true}};
  Pelmo::platformInvoke("ext.init", params);  // not awaited
}

void CultureManager::initLocale() {
  const std::string country = _operationBL.getCurrency();
  _localeLanguage = languageOfCountry(country);
  _localeCountry = country;
  Log::i(kTag, "Locale Language = " + _localeLanguage + ", Country = " + country);
  Log::i(kTag, "Locale = " + _localeLanguage + "_" + country);
}

std::string CultureManager::currencyFormat(std::optional<double> amount) const {
  return CurrencyFormatter::currencyFormat(amount);
}

double CultureManager::currencyFormatToDouble(std::string_view text) const {
  return CurrencyFormatter::currencyFormatToDouble(text);
}

std::string CultureManager::datetimeToLocaleFormatString(LocalDateTime dateTime, int mode) const {
  // Splits the time into its day and its time of day. Flooring to seconds drops any fraction, so
  // 13:05:09.7 shows as 13:05:09.
  const auto day = std::chrono::floor<std::chrono::days>(dateTime);
  const std::chrono::year_month_day ymd(day);
  const std::chrono::hh_mm_ss time(std::chrono::floor<std::chrono::seconds>(dateTime - day));
  const int year = static_cast<int>(ymd.year());
  const unsigned month = static_cast<unsigned>(ymd.month());
  const unsigned dayOfMonth = static_cast<unsigned>(ymd.day());
  const int hours = static_cast<int>(time.hours().count());
  const int minutes = static_cast<int>(time.minutes().count());
  const int seconds = static_cast<int>(time.seconds().count());

  char buffer[64];
  if (mode == 1 || mode == 2) {
    const Markers& markers = markersOf(dateLocaleOf(_localeLanguage));
    // Maps the 24-hour clock to 12 hours: hour 0 gives 12 with the morning marker, 12 gives 12
    // with the afternoon marker, and 13 gives 1 with the afternoon marker.
    const int hour12 = hours % 12 == 0 ? 12 : hours % 12;
    const std::string_view marker = hours < 12 ? markers.am : markers.pm;
    // The format ends in a space so the marker follows the time; mode 1 writes four-digit years,
    // mode 2 the last two digits.
    if (mode == 1)
      std::snprintf(buffer, sizeof buffer, "%04d/%02u/%02u %02d:%02d:%02d ", year, month,
                    dayOfMonth, hour12, minutes, seconds);
    else
      std::snprintf(buffer, sizeof buffer, "%02d/%02u/%02u %02d:%02d:%02d ", year % 100, month,
                    dayOfMonth, hour12, minutes, seconds);
    return std::string(buffer) + std::string(marker);
  }
  // Every mode but 1 and 2 writes a 24-hour clock with no marker.
  std::snprintf(buffer, sizeof buffer, "%02d/%02u/%02u %02d:%02d:%02d", year % 100, month,
                dayOfMonth, hours, minutes, seconds);
  return buffer;
}

BaseBL::TermMap CultureManager::getLangMapList() {
  const bool showCode = _operationBL.isShowCode();
  // Reads the language again on each call, so the map follows a changed setting without another
  // `initCulture`.
  _language = _operationBL.getLanguage();
  BaseBL::TermMap terms;
  for (const auto& term : _basBL.getI18NTermList()) {
    // Terms with no id or a non-integer id are skipped. When two terms share a numeric id, such as
    // "7" and "+7", the later one overwrites the earlier.
    if (!term.i18nTermId) continue;
    const auto key = integerOf(*term.i18nTermId);
    if (!key) continue;
    // A term with no text in the chosen column maps to the empty text, and an unknown language
    // code reads the Korean column.
    std::string text = uiColumn(term, _language).value_or("");
    if (showCode) text = "[" + *term.i18nTermId + "]" + text;
    terms[*key] = std::move(text);
  }
  return terms;
}

BaseBL::TermMap CultureManager::getReceiptLangMapList() {
  return _basBL.getI18NTermSparseArrayForApp(_operationBL.getReceiptLanguage());
}

}  // namespace pelmo
