// Converts date-time columns stored as INTEGER milliseconds since the epoch to local
// date-times and back, through `Clock::current()`'s time zone. Stateless; never throws.
#pragma once

#include <cstdint>
#include <optional>

#include "Util/Clock.h"

namespace pelmo {

class DateTimeConverter {
 public:
  // None counts as 0: the epoch in local time.
  static LocalDateTime decode(std::optional<std::int64_t> millis);
  // None gives 0.
  static std::int64_t encode(std::optional<LocalDateTime> time);
};

}  // namespace pelmo
