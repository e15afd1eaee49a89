// The terminal's culture: language, currency country, money scale and rounding mode,
// currency symbol, the money formats, the locale of date-time texts, and the two term
// maps (app language and receipt language).
//
// `initCulture` runs at every login and after a language setting changes; it sets, in
// order, the money scale and rounding mode (MonetaryCalculator), the locale (the language
// follows the currency country, not the terminal language), the symbol (kept, and stored
// in the preferences) and the money formats (CurrencyFormatter), then tells the platform.
// A failure stops it at that step and reaches the caller; earlier steps keep their effect.
// All locale texts come from fixed tables, never from the machine's locale data.
//
// One process-wide object; engine thread only. Database errors of the settings readers
// pass through (DatabaseNotOpen among them).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Database/BusinessLogic/BaseBL.h"
#include "Util/Clock.h"

namespace pelmo {

class BasBL;
class OperationBL;

class CultureManager {
 public:
  static CultureManager& instance();

  void initCulture();
  // The locale from the currency country: {"US": "ENG", "KR": "KOR", ... other: "KOR"}.
  void initLocale();

  // CurrencyFormatter::currencyFormat and currencyFormatToDouble.
  std::string currencyFormat(std::optional<double> amount) const;
  double currencyFormatToDouble(std::string_view text) const;

  // Mode 1 "yyyy/MM/dd hh:mm:ss aaa", mode 2 "yy/MM/dd hh:mm:ss aaa", any other mode
  // "yy/MM/dd HH:mm:ss"; the before/after-noon marker of the locale's language.
  std::string datetimeToLocaleFormatString(LocalDateTime dateTime, int mode) const;

  // Term number to text in the terminal language (with "[id]" in front while code display
  // is on); terms whose id is not an integer are left out.
  BaseBL::TermMap getLangMapList();
  // The numbered terms in the receipt language.
  BaseBL::TermMap getReceiptLangMapList();

  // The locale language's language code for a currency country.
  static std::string languageOfCountry(std::string_view country);
  // The date locale of a three-letter language code ("KOR" "ko", "KAZ" "ka", ...).
  static std::string dateLocaleOf(std::string_view languageCode);

  const std::string& language() const { return _language; }
  const std::string& localeLanguage() const { return _localeLanguage; }
  const std::string& localeCountry() const { return _localeCountry; }
  const std::string& currencySymbol() const { return _currencySymbol; }

 private:
  CultureManager();

  std::string _language;
  std::string _localeLanguage;
  std::string _localeCountry;
  std::string _currencySymbol;
  BasBL& _basBL;
  OperationBL& _operationBL;
};

}  // namespace pelmo
