// Console logging that also hands entries to the trace log, which stores them for upload.
//
// The trace log is reached through a sink that the trace-log owner installs at start-up;
// with no sink installed entries are only printed. `d` and `w` hand entries over only
// while the trace switch is on; `dd` and `e` always. Runs on the engine thread; the
// sink is called synchronously and must not throw (a throwing sink is reported and
// the entry dropped: logging never fails toward its caller).
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace pelmo {

class TLog {
 public:
  // level is one of "DEBUG", "WARN", "ERR", "EXCEPTION".
  using TraceSink =
      std::function<void(std::string_view level, std::string_view tag, std::string_view message)>;

  static void d(std::string_view tag, std::string_view message);
  static void w(std::string_view tag, std::string_view message);
  static void e(std::string_view tag, std::string_view message,
                std::optional<std::string_view> error = std::nullopt);
  static void dd(std::string_view tag, std::string_view message);

  static void enable(bool on);
  static void pingEnable(bool on);
  static bool enabled();

  // Installs where trace entries go; returns the previous sink.
  static TraceSink setTraceSink(TraceSink sink);
};

}  // namespace pelmo
