#include "platform/AppLog.h"

#include <cstdio>

#include "pelmo/CallLog.h"

namespace kiosk {
namespace {

bool enabled = true;
long built = 0;

void toStandardError(AppLog::Level level, const QString& tag, const QString& text) {
  static const char* names[] = {"D", "I", "E", "LOG"};
  const QByteArray line = (tag.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(tag)).toUtf8() +
                          text.toUtf8();
  std::fprintf(stderr, "%s/kiosk: %s\n", names[static_cast<int>(level)], line.constData());
}

AppLog::Sink& sink() {
  static AppLog::Sink current = toStandardError;
  return current;
}

}  // namespace

void AppLog::setEnabled(bool on) { enabled = on; }
bool AppLog::isEnabled() { return enabled; }

void AppLog::write(Level level, const Builder& text, const QString& tag) {
  if (!enabled) return;
  ++built;
  sink()(level, tag, text());
}

void AppLog::debug(const Builder& text, const QString& tag) { write(Level::Debug, text, tag); }
void AppLog::info(const Builder& text, const QString& tag) { write(Level::Info, text, tag); }
void AppLog::error(const Builder& text, const QString& tag) { write(Level::Error, text, tag); }

void AppLog::developer(const QString& text) { sink()(Level::Developer, {}, text); }

AppLog::Sink AppLog::setSink(Sink next) {
  Sink old = std::move(sink());
  sink() = next ? std::move(next) : Sink(toStandardError);
  return old;
}

long AppLog::builtTexts() { return built; }

void logger(const QString& value, const QString& hint) {
  // What the call log hides stays hidden here: a text that holds a JSON map or list (a
  // settings file, an answer) is masked as one, any other text is scrubbed of card data.
  const pelmo::Json masked = pelmo::CallLog::masked(pelmo::Json(value.toStdString()));
  AppLog::developer(hint);
  AppLog::developer(QString::fromStdString(masked.get<std::string>()));
  AppLog::developer(hint);
}

}  // namespace kiosk
