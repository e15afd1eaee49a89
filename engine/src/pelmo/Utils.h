// Helpers that every domain object carries (as a base class): the one writer of the
// response map and the bounds of a search date range.
//
// All static; `parseSearchDate` reads today from the engine's clock (`Clock::current()`),
// so tests fix it as they fix every other time. Engine thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Util/Clock.h"
#include "pelmo/Json.h"

namespace pelmo {

class Utils {
 public:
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
};

}  // namespace pelmo
