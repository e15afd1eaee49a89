/*
 * Builds the standard response map and turns an optional date text into the first or last second
 * of a search day. `convertStringToDate` checks the length and digits, then the calendar and clock
 * ranges. `parseSearchDate` uses that date or the clock's current time, drops the time of day and
 * shifts by `days` only when no date was given.
 */
#include "pelmo/Utils.h"

#include <stdexcept>

namespace pelmo {
namespace {

using namespace std::chrono;

// The caller must have checked that each character is a digit and that the span lies inside the
// text; "2024" gives 2024.
int digits(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// "yyyyMMdd", optionally followed by "HH", "HHmm", "HHmmss" or "HHmmssSSS".
LocalDateTime convertStringToDate(std::string_view text) {
  auto bad = [&] { return std::invalid_argument("Invalid date: " + std::string(text)); };
  const std::size_t n = text.size();
  // Only lengths 8, 10, 12, 14 and 17 are accepted, so "2024013" (7) and "202401312" (9) throw.
  if (n != 8 && n != 10 && n != 12 && n != 14 && n != 17) throw bad();
  for (char c : text) {
    if (c < '0' || c > '9') throw bad();
  }
  year_month_day ymd{year{digits(text, 0, 4)}, month{static_cast<unsigned>(digits(text, 4, 2))},
                     day{static_cast<unsigned>(digits(text, 6, 2))}};
  int h = n >= 10 ? digits(text, 8, 2) : 0;
  int m = n >= 12 ? digits(text, 10, 2) : 0;
  int s = n >= 14 ? digits(text, 12, 2) : 0;
  int ms = n >= 17 ? digits(text, 14, 3) : 0;
  // `ok()` rejects month 13 and 29 February of a non-leap year. Milliseconds have three digits, so
  // they cannot exceed 999.
  if (!ymd.ok() || h > 23 || m > 59 || s > 59) throw bad();
  return LocalDateTime{local_days{ymd}} + hours{h} + minutes{m} + seconds{s} + milliseconds{ms};
}

}  // namespace

Json Utils::bizResponse(std::int64_t code, std::optional<std::string> message, Json content) {
  Json common = mapWithRoom(2);
  common["resCode"] = code;
  common["resMessage"] = message ? Json(std::move(*message)) : Json(nullptr);
  Json response = mapWithRoom(2);
  response["common"] = std::move(common);
  // A null content becomes a new empty map on each call; any other value, arrays included, is kept
  // as given.
  response["content"] = content.is_null() ? Json::object() : std::move(content);
  return response;
}

LocalDateTime Utils::parseSearchDate(std::optional<std::string_view> date, bool isStart, int days) {
  LocalDateTime when;
  if (date && !date->empty()) {
    when = convertStringToDate(*date);
    // A given date is never shifted, and an empty text falls through to the current time like no
    // date at all.
    days = 0;
  } else {
    when = Clock::current().now();
  }
  // Flooring drops the time of day. With now at 2024-03-10 15:30 and days 7, the start is
  // 2024-03-03 00:00:00 and the end is 2024-03-17 23:59:59.
  const local_days day = floor<std::chrono::days>(when);
  if (isStart) return LocalDateTime{day - std::chrono::days{days}};
  // The end always has 0 ms, so a given time of 23:59:59.999 still yields 23:59:59.000.
  return LocalDateTime{day + std::chrono::days{days}} + hours{23} + minutes{59} + seconds{59};
}

}  // namespace pelmo
