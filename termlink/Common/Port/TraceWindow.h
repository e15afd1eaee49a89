// Hands a log line to a running trace-viewer window (class "MfxTraceWindow").
//
// Only Windows has such windows; elsewhere no window ever exists and the line is
// dropped. Thread-safe.
#pragma once

#include <string_view>

namespace vst::port {

// True when a trace window took the line.
bool SendToTraceWindow(std::string_view line);

}  // namespace vst::port
