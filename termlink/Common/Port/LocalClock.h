// Local wall-clock time with milliseconds, and a replaceable clock.
//
// The log writer names its daily files and stamps its lines with local time; tests
// replace the clock to pin the date. `LocalNow` is thread-safe.
#pragma once

#include <functional>

namespace vst::port {

struct LocalDateTime {
  int year = 0;    // e.g. 2022
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59 (60 on a leap second)
  int millisecond = 0;
};

// The system's local time now.
LocalDateTime LocalNow();

using LocalClock = std::function<LocalDateTime()>;

}  // namespace vst::port
