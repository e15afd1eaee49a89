// Shared conversions: the engine's compact date-time texts and lenient number reading.
//
// Stateless class functions; the current time comes from `Clock::current()`. Nothing here
// throws: unreadable input gives the documented default (0, or default date fields).
// The device id, version and term-text lookups that need the device domain, the
// database and the platform are provided by those layers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Util/Clock.h"

namespace pelmo {

class CommonUtil {
 public:
  // "yyyyMMddHHmmssSSS": the audit time stamp.
  static std::string convertDateForm1(LocalDateTime time);
  // "yyyyMMdd": the business-day form.
  static std::string convertDateFormDateOnly(LocalDateTime time);
  // "yyyyMMddHHmmss": clock-check and upload times.
  static std::string convertDateFormSeconds(LocalDateTime time);

  // Reads "yyyyMMddHHmmssSSS…" field by field: a field is read only when the text holds
  // it whole; a missing or non-integer field takes its default (year 1, month 1, day 0,
  // the rest 0); out-of-range values carry (day 0 is the last day of the month before).
  // No text gives the current local time.
  static LocalDateTime convertStringToDate(std::optional<std::string_view> text);
  static LocalDateTime convertDateForm2(std::optional<std::string_view> text) {
    return convertStringToDate(text);
  }

  // Decimal notation with optional sign, fraction and exponent, surrounding white space
  // ignored; none counts as 0 and an unparsable text gives 0.
  static double toDouble(std::optional<std::string_view> text);
  static std::optional<double> toNullDouble(std::optional<std::string_view> text);
  static double stringToDouble(std::optional<std::string_view> text);
  // As stringToDouble, truncated toward zero; 0 when the number does not fit.
  static std::int64_t stringToInteger(std::optional<std::string_view> text);
  static std::int64_t stringToLong(std::string_view text) { return stringToInteger(text); }

  // The display name of a discount typed at the kiosk: for a rate the whole number (cut
  // toward zero) and "% D/C", else the money text of the amount (none counts as 0) and
  // " D/C".
  static std::string getUserDefinedDiscountName(std::optional<bool> isRate,
                                                std::optional<double> amount);

  // "1.0.0" when the platform cannot tell (the failure is printed).
  static std::string getVersionName();

  // The text of a print template's term reference. A key of exactly four characters that
  // reads as a whole number is that entry of the receipt-language term map (none when the
  // map lacks it or is not loaded yet); four other characters give the fallback; any other
  // key is the translatable term of that id in the terminal language, or the fallback.
  // Engine thread (reads the POS database).
  static std::optional<std::string> getI18NText(std::string_view key,
                                                std::optional<std::string> fallback);
};

}  // namespace pelmo
