/*
 * Keeps the process-wide money formats and switches them by country from fixed tables. `set`
 * rebuilds both formats from one table row, except KR, which is built by hand. `currencyFormat`
 * writes the minus itself and formats the absolute value. `currencyFormatToDouble` tries the
 * symbol format's parser, then a plain Decimal reading, then gives 0. Both statics start from the
 * KZ row.
 */
#include "Util/CurrencyFormatter.h"

#include <cmath>
#include <exception>

#include "Database/Util/Decimal.h"
#include "Util/Log.h"

namespace pelmo {
namespace {

constexpr const char* kTag = "CultureManager";
constexpr const char* kNbsp = "\u00A0";

struct CurrencyPattern {
  std::string_view country;
  bool symbolInFront;
  std::string_view groupSeparator;
  std::string_view decimalSeparator;
  int fractionDigits;
  std::string_view symbol;
};

// The standard currency formats of en_US, kk_KZ and ru_RU as the common locale data
// defines them; symbol behind the number with a no-break space between.
constexpr CurrencyPattern kPatterns[] = {
    {"US", true, ",", ".", 2, "$"},
    {"KZ", false, kNbsp, ",", 2, "\u20B8"},
    {"RU", false, kNbsp, ",", 2, "\u0440\u0443\u0431."},
};

// A trailing symbol comes after a no-break space that stays even without the symbol, so the plain
// KZ format of 1234.5 ends "234,50" and then a no-break space.
MoneyFormat build(const CurrencyPattern& p, bool withSymbol) {
  const std::string symbol = withSymbol ? std::string(p.symbol) : std::string();
  if (p.symbolInFront)
    return MoneyFormat(symbol, "", std::string(p.groupSeparator), std::string(p.decimalSeparator),
                       p.fractionDigits);
  return MoneyFormat("", std::string(kNbsp) + symbol, std::string(p.groupSeparator),
                     std::string(p.decimalSeparator), p.fractionDigits);
}

const CurrencyPattern& kazakh() {
  // Row 1 of kPatterns is KZ; reordering the table changes the start-up formats.
  return kPatterns[1];
}

}  // namespace

MoneyFormat CurrencyFormatter::withSymbol_ = build(kazakh(), true);
MoneyFormat CurrencyFormatter::noSymbol_ = build(kazakh(), false);

bool CurrencyFormatter::set(std::optional<std::string_view> countryCode) {
  if (!countryCode) return false;
  // KR is outside the table because its plain format has no trailing space, which build would add.
  if (*countryCode == "KR") {
    // "#,##0 원": the won word behind a no-break space; the plain format has no suffix.
    withSymbol_ = MoneyFormat("", std::string(kNbsp) + "\uC6D0", ",", ".", 0);
    noSymbol_ = MoneyFormat("", "", ",", ".", 0);
    return true;
  }
  for (const CurrencyPattern& p : kPatterns) {
    if (p.country != *countryCode) continue;
    withSymbol_ = build(p, true);
    noSymbol_ = build(p, false);
    return true;
  }
  return false;
}

std::string CurrencyFormatter::currencyFormat(std::optional<double> amount) {
  const double value = amount.value_or(0.0);
  // -0.0 is not below 0, so it prints with no minus.
  if (value < 0) return "-" + withSymbol_.format(-value);
  return withSymbol_.format(value);
}

double CurrencyFormatter::currencyFormatToDouble(std::string_view text) {
  Log::d(kTag, "currencyFormatToDouble ; " + std::string(text));
  if (text.empty()) return 0.0;
  try {
    return withSymbol_.parse(text);
  } catch (const std::exception& e) {
    Log::d(kTag, e.what());
  }
  try {
    return Decimal::parse(text).toDouble();
  } catch (const std::exception& e) {
    Log::d(kTag, e.what());
  }
  return 0.0;
}

}  // namespace pelmo
