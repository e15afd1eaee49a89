/*
 * Reads the local wall-clock time once, from the Windows call or from the POSIX real-time clock,
 * and fills the broken-down fields.
 */
#include "LocalClock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

namespace vst::port {

LocalDateTime LocalNow() {
  LocalDateTime t;
#ifdef _WIN32
  SYSTEMTIME st;
  GetLocalTime(&st);
  t.year = st.wYear;
  t.month = st.wMonth;
  t.day = st.wDay;
  t.hour = st.wHour;
  t.minute = st.wMinute;
  t.second = st.wSecond;
  t.millisecond = st.wMilliseconds;
#else
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // `tm` counts years from 1900 and months from 0.
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  // Truncates rather than rounds: 999999999 ns gives 999.
  t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
#endif
  return t;
}

}  // namespace vst::port
