// Helpers that every domain object carries (as a base class): the one writer of the
// response map and the bounds of a search date range.
//
// All static; `parseSearchDate` reads the local time through a replaceable clock so tests
// do not depend on the machine's clock or time zone. Engine thread (the clock seam is not
// guarded).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pelmo/Json.h"

namespace pelmo {

using LocalDateTime = std::chrono::local_time<std::chrono::milliseconds>;

class Utils {
 public:
  using Clock = std::function<LocalDateTime()>;

  // {"common": {"resCode": code, "resMessage": message}, "content": content}, with a new
  // empty map as content when none is given.
  static Json bizResponse(std::int64_t code, std::optional<std::string> message,
                          Json content = nullptr);

  // A given "yyyyMMdd[HHmmss[SSS]]" text names the day and is never shifted; without one
  // (none or empty) today is shifted back (isStart) or forward by `days`. The result is the
  // day at 00:00:00.000 (isStart) or 23:59:59.000. Throws std::invalid_argument for a text
  // that is not such a date.
  static LocalDateTime parseSearchDate(std::optional<std::string_view> date, bool isStart,
                                       int days = 0);

  // The current local date and time, from the clock.
  static LocalDateTime now();
  // Replaces the clock; an empty clock restores the system's local time. Returns the old one.
  static Clock setClock(Clock clock);
};

}  // namespace pelmo
