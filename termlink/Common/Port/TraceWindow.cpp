/*
 * Finds a trace window by its class and copies the line's bytes, with no terminating zero, to it
 * through WM_COPYDATA, which returns once that window has handled it.
 */
#include "TraceWindow.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vst::port {

bool SendToTraceWindow(std::string_view line) {
#ifdef _WIN32
  HWND window = FindWindowA("MfxTraceWindow", nullptr);
  if (window == nullptr) return false;
  COPYDATASTRUCT data{};
  data.cbData = static_cast<DWORD>(line.size());
  data.lpData = const_cast<char*>(line.data());
  SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  return true;
#else
  (void)line;
  return false;
#endif
}

}  // namespace vst::port
