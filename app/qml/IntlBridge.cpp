/*
 * Exposes the loaded language to QML. On construction and on every loaded signal, refresh copies
 * all current texts into a new JavaScript object in the engine that created the singleton, then
 * emits textsChanged so bindings that read texts or locale re-evaluate. The formatting methods
 * pass their values to AppIntl, turning numbers and QML maps into string maps.
 */
#include "IntlBridge.h"

#include <QJSEngine>

#include "intl/AppIntl.h"

namespace kiosk {

IntlBridge::IntlBridge(QJSEngine* engine) : engine_(engine) {
  refresh();
  connect(&IntlEvents::instance(), &IntlEvents::loaded, this, &IntlBridge::refresh);
}

IntlBridge* IntlBridge::create(QQmlEngine*, QJSEngine* engine) { return new IntlBridge(engine); }

QString IntlBridge::locale() const { return AppIntl::currentLocale(); }

void IntlBridge::refresh() {
  const QHash<QString, QString> all = AppIntl::texts();
  QJSValue next = engine_->newObject();
  for (auto it = all.begin(); it != all.end(); ++it) next.setProperty(it.key(), it.value());
  texts_ = std::move(next);
  emit textsChanged();
}

void IntlBridge::load(const QString& locale) { AppIntl::loadNow(locale); }

QString IntlBridge::seconds(int count) const { return AppIntl::format("seconds", {{"count", QString::number(count)}}); }
QString IntlBridge::won(double amount) const {
  // The cast to qint64 truncates the fraction, so 1500.9 becomes "1500".
  return AppIntl::format("won", {{"amount", QString::number(static_cast<qint64>(amount))}});
}
QString IntlBridge::member(double number) const {
  return AppIntl::format("member", {{"number", QString::number(static_cast<qint64>(number))}});
}
QString IntlBridge::testVersion(const QString& version) const {
  return AppIntl::format("testVersion", {{"version", version}});
}

namespace {

QHash<QString, QString> textsOf(const QVariantMap& values) {
  QHash<QString, QString> texts;
  // Each value goes through toString: the number 3 becomes "3", and a value with no string form
  // becomes an empty string.
  for (auto it = values.begin(); it != values.end(); ++it) texts.insert(it.key(), it.value().toString());
  return texts;
}

}  // namespace

QString IntlBridge::format(const QString& key, const QVariantMap& values) const {
  return AppIntl::format(key, textsOf(values));
}

QStringList IntlBridge::around(const QString& key, const QString& placeholder, const QVariantMap& values) const {
  return AppIntl::formatAround(key, placeholder, textsOf(values));
}

QString IntlBridge::accented(const QString& key, const QString& color) const {
  // Fills {accent} with an opening font tag in the colour and {plain} with the closing tag, so
  // colour "red" wraps the words in <font color='red'> and </font>.
  return AppIntl::format(key, {{"accent", QStringLiteral("<font color='%1'>").arg(color)}, {"plain", QStringLiteral("</font>")}});
}

QString IntlBridge::ownName(const QString& code) const {
  static const QHash<QString, QString> keys{
      {"ko", "korean"}, {"en", "english"}, {"ja", "japanese"}, {"zh", "chinese"}};
  const QString name = AppIntl::tableText(code, keys.value(code));
  // An unknown code, or a table that lacks the name, falls back to the code itself.
  return name.isEmpty() ? code : name;
}

}  // namespace kiosk
