// The two process-wide money formats: `withSymbolCurrency` (receipts, reports, discount
// names) and `noSymbolCurrency` (bill counts of cashier-in and cashier-out).
//
// `set(countryCode)` switches both to the currency of a country: "KR" (won, no decimals,
// the won word behind), "US" (dollar in front), "KZ" (tenge behind) and "RU" (rouble
// behind); any other code leaves them as they are. Until the first `set` both are the "KZ"
// formats. The patterns, separators and symbols are fixed tables here rather than the
// machine's locale data, whose symbols differ between library versions (for example the
// rouble's "₽" against "руб."): printed amounts must come out the same everywhere.
//
// Engine thread only (the formats are plain statics, read and written without locks).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Util/MoneyFormat.h"

namespace pelmo {

class CurrencyFormatter {
 public:
  static const MoneyFormat& withSymbolCurrency() { return withSymbol_; }
  static const MoneyFormat& noSymbolCurrency() { return noSymbol_; }

  // Switches both formats to the country's currency; none or an unknown code changes
  // nothing. Returns whether the formats changed.
  static bool set(std::optional<std::string_view> countryCode);

  // An amount with its symbol; none counts as 0; a negative amount is "-" followed by the
  // text of its absolute value, so the minus always stands first.
  static std::string currencyFormat(std::optional<double> amount);

  // The amount in a text that `currencyFormat` wrote; otherwise the text read as a plain
  // decimal number; 0 for an empty text and for a text neither reading accepts.
  static double currencyFormatToDouble(std::string_view text);

 private:
  static MoneyFormat withSymbol_;
  static MoneyFormat noSymbol_;
};

}  // namespace pelmo
