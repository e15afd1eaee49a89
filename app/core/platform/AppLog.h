// The app's console logger (levels debug, info, error, an optional tag per line) and the
// developer log of `logger`.
//
// The console logger has an on/off switch that start-up turns off. Texts are passed as
// builders that run only while the switch is on, so a switched-off logger never formats
// anything (`builtTexts` counts the builders that ran). The developer log has no switch.
// Where lines go is a replaceable sink (standard error by default). Qt thread only.
#pragma once

#include <QString>
#include <functional>

namespace kiosk {

class AppLog {
 public:
  enum class Level { Debug, Info, Error, Developer };
  using Sink = std::function<void(Level level, const QString& tag, const QString& text)>;
  using Builder = std::function<QString()>;

  static void setEnabled(bool on);
  static bool isEnabled();

  static void debug(const Builder& text, const QString& tag = {});
  static void info(const Builder& text, const QString& tag = {});
  static void error(const Builder& text, const QString& tag = {});
  static void write(Level level, const Builder& text, const QString& tag = {});

  // One developer-log entry; always written.
  static void developer(const QString& text);

  // Replaces the sink; an empty one restores standard error. Returns the old one.
  static Sink setSink(Sink sink);
  static long builtTexts();
};

// Writes the hint, the value's text masked as the engine-call log masks it, and the hint
// again to the developer log.
void logger(const QString& value, const QString& hint = QStringLiteral("LOGGER"));

}  // namespace kiosk
