/*
 * Writes local date-times as fixed-field digit stamps, reads such stamps back with calendar carry,
 * and reads numbers from optional text without throwing. Writing splits the time into fields once
 * and shortens the full stamp by prefix. Reading takes each field at a fixed offset and lets
 * chrono's calendar arithmetic absorb out-of-range values. All double readers share the strict
 * parseDouble and map none or bad text to 0; integers go through Decimal so large values stay
 * exact.
 */
#include "Util/CommonUtil.h"

#include <charconv>
#include <cmath>
#include <exception>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "Database/Util/Decimal.h"
#include "Util/CurrencyFormatter.h"
#include "Util/Log.h"
#include "Util/Platform.h"

namespace pelmo {
namespace {

constexpr long long kMaxMillis = 1'000'000'000'000'000;

struct Fields {
  int year, month, day, hour, minute, second, millisecond;
};

Fields split(LocalDateTime time) {
  using namespace std::chrono;
  // Flooring to days keeps a time before the epoch in its own day with a positive time of day.
  const auto day = floor<days>(time);
  const year_month_day ymd(day);
  const hh_mm_ss<Milliseconds> hms(time - day);
  return {static_cast<int>(ymd.year()),
          static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>(hms.hours().count()),
          static_cast<int>(hms.minutes().count()),
          static_cast<int>(hms.seconds().count()),
          static_cast<int>(hms.subseconds().count())};
}

std::string_view trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// A decimal number in the usual notation, or none.
std::optional<double> parseDouble(std::string_view text) {
  text = trim(text);
  // from_chars rejects a leading '+', so it is dropped. The '-' stays for from_chars while the
  // digit check looks past it, so "+.5" reads 0.5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const std::string_view body = !text.empty() && text.front() == '-' ? text.substr(1) : text;
  // from_chars also reads "inf" and "nan", which are not numbers here
  if (body.empty() ||
      !(std::isdigit(static_cast<unsigned char>(body.front())) || body.front() == '.')) {
    return std::nullopt;
  }
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters or an out-of-range value give none.
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// An integer written with all the characters of `text`, or none.
std::optional<long long> readInteger(std::string_view text) {
  // No trimming and no '+': " 12" and "+3" give none.
  long long value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string CommonUtil::convertDateForm1(LocalDateTime time) {
  const Fields f = split(time);
  // Every stored row carries such stamps: the pattern is compiled, not read at each call.
  return fmt::format(FMT_COMPILE("{:04}{:02}{:02}{:02}{:02}{:02}{:03}"), f.year, f.month, f.day,
                     f.hour, f.minute, f.second, f.millisecond);
}

std::string CommonUtil::convertDateFormDateOnly(LocalDateTime time) {
  return convertDateForm1(time).substr(0, 8);
}

std::string CommonUtil::convertDateFormSeconds(LocalDateTime time) {
  return convertDateForm1(time).substr(0, 14);
}

LocalDateTime CommonUtil::convertStringToDate(std::optional<std::string_view> text) {
  using namespace std::chrono;
  if (!text) return Clock::current().now();
  const std::string_view s = *text;
  // `needed` is where the field ends: the field is read only if the text reaches that length, and
  // a slice that is not all digits takes the fallback, so "2024x3" gives month 1.
  auto field = [&](std::size_t from, std::size_t length, std::size_t needed, long long fallback) {
    if (s.size() < needed) return fallback;
    return readInteger(s.substr(from, length)).value_or(fallback);
  };
  const long long y = field(0, 4, 4, 1);
  const long long mo = field(4, 2, 6, 1);
  const long long d = field(6, 2, 8, 0);
  const long long h = field(8, 2, 10, 0);
  const long long mi = field(10, 2, 12, 0);
  const long long sec = field(12, 2, 14, 0);
  // Every character after the seconds is the millisecond count, at any length:
  // "20240101000000001500" gives 1500 ms, carried into 1.5 s.
  long long ms = s.size() > 14 ? readInteger(s.substr(14)).value_or(0) : 0;
  // Beyond some thirty thousand years the carry would overflow the time type.
  if (ms > kMaxMillis || ms < -kMaxMillis) ms = 0;

  // Calendar carry: start at the first of the (carried) month and add the rest as spans.
  const year_month ym = year_month(year(static_cast<int>(y)), month(1)) + months(mo - 1);
  const local_days first{ym / 1};
  // Day 0 is one day before the first of the month, so "202403" gives 2024-02-29.
  return LocalDateTime(first) + days(d - 1) + hours(h) + minutes(mi) + seconds(sec) +
         Milliseconds(ms);
}

double CommonUtil::toDouble(std::optional<std::string_view> text) {
  return parseDouble(text.value_or("0")).value_or(0);
}

std::optional<double> CommonUtil::toNullDouble(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  // A missing text stays none, but an unreadable one gives 0.
  return parseDouble(*text).value_or(0);
}

double CommonUtil::stringToDouble(std::optional<std::string_view> text) {
  if (!text || text->empty()) return 0;
  return parseDouble(*text).value_or(0);
}

std::int64_t CommonUtil::stringToInteger(std::optional<std::string_view> text) {
  if (!text || text->empty()) return 0;
  std::string_view s = trim(*text);
  try {
    // Exact decimal reading, so large integers are not bent by a double on the way.
    const std::string whole = Decimal::parse(s).round(0, Decimal::kDown).toString();
    // Truncation toward zero comes before the exact integer read: "-12.9" gives -12, and a whole
    // number past int64, such as 1e30, gives 0.
    return readInteger(whole).value_or(0);
  } catch (const FormatError&) {
    // Text that Decimal::parse rejects, such as "x1", gives 0.
    return 0;
  }
}

std::string CommonUtil::getVersionName() {
  try {
    Platform* platform = Platform::current();
    // A missing platform becomes an exception, so it takes the same log-and-fallback path as a
    // failing versionName.
    if (platform == nullptr) throw std::runtime_error("no platform");
    return platform->versionName();
  } catch (const std::exception& e) {
    Log::e("CommonUtil", std::string("getVersionName: ") + e.what() + "\n");
    return "1.0.0";
  }
}

std::string CommonUtil::getUserDefinedDiscountName(std::optional<bool> isRate,
                                                   std::optional<double> amount) {
  if (isRate.value_or(false)) {
    const double rate = std::trunc(amount.value_or(0.0));
    // std::trunc cuts toward zero, so 12.7 gives "12% D/C"; a non-finite rate is written as 0
    // rather than cast.
    return (std::isfinite(rate) ? std::to_string(static_cast<std::int64_t>(rate)) : "0") + "% D/C";
  }
  return CurrencyFormatter::currencyFormat(amount) + " D/C";
}

}  // namespace pelmo
