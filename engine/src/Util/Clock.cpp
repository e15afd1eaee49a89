/*
 * Holds the process-wide clock pointer and the machine clock's conversions. `current` returns the
 * installed clock, or else a function-local SystemClock made on first call. `install` swaps the
 * pointer and returns the old one so a caller can restore it. SystemClock converts through the C
 * library's view of the local zone.
 */
#include "Util/Clock.h"

#include <ctime>

namespace pelmo {
namespace {

const Clock* installed = nullptr;

}  // namespace

const Clock& Clock::current() {
  static const SystemClock system;
  return installed != nullptr ? *installed : system;
}

const Clock* Clock::install(const Clock* clock) {
  const Clock* previous = installed;
  installed = clock;
  return previous;
}

UtcTime SystemClock::nowUtc() const {
  return std::chrono::time_point_cast<Milliseconds>(std::chrono::system_clock::now());
}

LocalDateTime SystemClock::toLocal(UtcTime instant) const {
  using namespace std::chrono;
  const auto secs = floor<seconds>(instant);
  const std::time_t t = secs.time_since_epoch().count();
  std::tm tm{};
  localtime_r(&t, &tm);
  // The zone offset for that second is added to the whole instant, which keeps the milliseconds:
  // at +9h, 00:00:00.250 UTC becomes 09:00:00.250.
  return LocalDateTime(seconds(tm.tm_gmtoff) + instant.time_since_epoch());
}

UtcTime SystemClock::toUtc(LocalDateTime local) const {
  using namespace std::chrono;
  const auto day = floor<days>(local);
  const year_month_day ymd(local_days(day.time_since_epoch()));
  const hh_mm_ss hms(floor<seconds>(local - day));
  std::tm tm{};
  tm.tm_year = static_cast<int>(ymd.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
  tm.tm_hour = static_cast<int>(hms.hours().count());
  tm.tm_min = static_cast<int>(hms.minutes().count());
  tm.tm_sec = static_cast<int>(hms.seconds().count());
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  const auto millis = local - floor<seconds>(local);
  return UtcTime(seconds(t)) + millis;
}

}  // namespace pelmo
