// How many processors this process may run on (its affinity, not the machine's total).
#pragma once

#include <sched.h>

#include <cstddef>
#include <thread>

namespace pelmo {

inline std::size_t usableProcessors() {
  cpu_set_t usable;
  if (sched_getaffinity(0, sizeof usable, &usable) == 0)
    return static_cast<std::size_t>(CPU_COUNT(&usable));
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

// Helpers working beside one busy thread: one fewer than the processors, at least one.
inline std::size_t helperLanes() {
  const std::size_t processors = usableProcessors();
  return processors > 1 ? processors - 1 : 1;
}

}  // namespace pelmo
