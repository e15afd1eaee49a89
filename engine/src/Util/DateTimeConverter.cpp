/*
 * Converts between stored epoch milliseconds and local date-times in the current clock's zone; at
 * +9h, 1 ms is 09:00:00.001 local.
 */
#include "Util/DateTimeConverter.h"

namespace pelmo {

LocalDateTime DateTimeConverter::decode(std::optional<std::int64_t> millis) {
  return Clock::current().toLocal(UtcTime(Milliseconds(millis.value_or(0))));
}

std::int64_t DateTimeConverter::encode(std::optional<LocalDateTime> time) {
  if (!time) return 0;
  return Clock::current().toUtc(*time).time_since_epoch().count();
}

}  // namespace pelmo
