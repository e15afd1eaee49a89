/*
 * Writes each message to Log and also passes it to a replaceable trace sink. Debug and warning
 * lines reach the sink only while the switch is on; error and dd lines always do. Errors thrown by
 * the sink are logged under "TraceBL" and never reach the caller.
 */
#include "Util/TLog.h"

#include <exception>
#include <string>

#include "Util/Log.h"

namespace pelmo {
namespace {

bool traceSwitch = false;

TLog::TraceSink& traceSink() {
  static TLog::TraceSink sink;
  return sink;
}

void trace(std::string_view level, std::string_view tag, std::string_view message) {
  auto& sink = traceSink();
  // With no sink set, tracing does nothing.
  if (!sink) return;
  try {
    sink(level, tag, message);
  } catch (const std::exception& error) {
    Log::e("TraceBL", error.what());
  } catch (...) {
    Log::e("TraceBL", "unknown error while building a trace entry");
  }
}

}  // namespace

void TLog::d(std::string_view tag, std::string_view message) {
  Log::d(tag, message);
  if (traceSwitch) trace("DEBUG", tag, message);
}

void TLog::w(std::string_view tag, std::string_view message) {
  Log::w(tag, message);
  if (traceSwitch) trace("WARN", tag, message);
}

void TLog::e(std::string_view tag, std::string_view message,
             std::optional<std::string_view> error) {
  Log::e(tag, message);
  // Error lines are traced whether or not the switch is on.
  trace("ERR", tag, message);
  if (error) {
    Log::e(tag, *error);
    trace("EXCEPTION", tag, *error);
  }
}

void TLog::dd(std::string_view tag, std::string_view message) {
  Log::d(tag, message);
  trace("DEBUG", tag, message);
}

void TLog::enable(bool on) {
  Log::d("TLog", on ? "TLog enable" : "TLog disable");
  traceSwitch = on;
}

void TLog::pingEnable(bool on) {
  Log::d("TLog", on ? "TLog Ping enable" : "TLog Ping disable");
}

bool TLog::enabled() {
  return traceSwitch;
}

TLog::TraceSink TLog::setTraceSink(TraceSink sink) {
  // Returns the previous sink so a caller, such as a test, can put it back.
  TraceSink old = std::move(traceSink());
  traceSink() = std::move(sink);
  return old;
}

}  // namespace pelmo
