/*
 * Serves translated UI texts from per-language JSON tables in the Qt resources, with Korean as the
 * fallback. Tables are read on first request and cached. `initializeMessages` maps locale names to
 * them, and `loadNow` sets the current locale and announces it. Lookups resolve that locale to a
 * registered table and fall back to the Korean table for any key it lacks. Placeholders written as
 * {name} are filled in one pass.
 */
#include "intl/AppIntl.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <optional>
#include <stdexcept>

namespace kiosk {
namespace {

using Table = QHash<QString, QString>;

struct Registry {
  std::map<QString, std::unique_ptr<Table>> built;  // by language, built on first request
  std::map<QString, const Table*> registered;       // by locale name
  bool initialized = false;
  std::optional<QString> currentLocale;
  std::shared_ptr<AppIntl> current;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

// The only languages with a table; findExact refuses any other name.
const QStringList kLoaders = {"en", "ja", "ko", "zh"};

// The platform's canonical form: language lower case, "_" before the country.
QString canonical(const QString& name) {
  // For example "ko-KR" gives "ko_KR" and "EN-us" gives "en_us"; only the language part changes
  // case.
  QString result = name;
  result.replace(QLatin1Char('-'), QLatin1Char('_'));
  const qsizetype cut = result.indexOf(QLatin1Char('_'));
  if (cut < 0) return result.toLower();
  return result.left(cut).toLower() + result.mid(cut);
}

// The first candidate of the name that `accepts`: itself, canonical, first two letters.
template <class Accepts>
std::optional<QString> resolve(const QString& name, Accepts accepts) {
  // Candidates are tried in order, so "ko_KR" is first looked up as itself and only then as "ko".
  const QStringList candidates = {name, canonical(name), name.left(2).toLower(), QStringLiteral("fallback")};
  for (const QString& candidate : candidates) {
    if (accepts(candidate)) return candidate;
  }
  return std::nullopt;
}

const Table* findExact(const QString& language) {
  if (!kLoaders.contains(language)) return nullptr;
  // The slot is created on first request and kept, so each language's file is read at most once;
  // an unreadable file or non-object JSON still leaves an empty table cached.
  auto& slot = registry().built[language];
  if (!slot) {
    auto table = std::make_unique<Table>();
    QFile file(QStringLiteral(":/kiosk/i18n/%1.json").arg(language));
    if (file.open(QIODevice::ReadOnly)) {
      const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
      for (auto it = object.begin(); it != object.end(); ++it) table->insert(it.key(), it.value().toString());
    }
    slot = std::move(table);
  }
  return slot.get();
}

const Table* currentTable() {
  Registry& r = registry();
  if (!r.currentLocale) return nullptr;
  // "ko_KR" falls to the "ko" entry when only that was registered; no match gives null.
  auto name = resolve(*r.currentLocale, [&](const QString& n) { return r.registered.count(n) != 0; });
  return name ? r.registered[*name] : nullptr;
}

// One pass, so an inserted value is never searched for placeholders itself.
QString fill(const QString& text, const QHash<QString, QString>& values) {
  if (values.isEmpty()) return text;
  QString result;
  qsizetype at = 0;
  while (at < text.size()) {
    const qsizetype open = text.indexOf(QLatin1Char('{'), at);
    const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('}'), open);
    // An opening brace with no closing one ends the scan, and the rest is copied unchanged.
    if (close < 0) break;
    const QString name = text.mid(open + 1, close - open - 1);
    result += text.mid(at, open - at);
    // Unknown names keep their braces: "{a} and {b}" with only a = 1 gives "1 and {b}".
    result += values.contains(name) ? values.value(name) : text.mid(open, close - open + 1);
    at = close + 1;
  }
  return result + text.mid(at);
}

}  // namespace

bool AppIntl::initializeMessages(const QString& localeName) {
  Registry& r = registry();
  // A name that matches no table language, such as "fr", returns false and registers nothing.
  auto name = resolve(localeName, [](const QString& n) { return kLoaders.contains(n); });
  if (!name) return false;
  r.initialized = true;
  // Registration happens once per resolved name; "ko_KR" resolves to "ko" and is stored under "ko"
  // and its canonical form, also "ko".
  if (r.registered.count(*name) == 0) {
    auto language = resolve(canonical(*name), [](const QString& n) { return findExact(n) != nullptr; });
    if (language) {
      const Table* table = findExact(*language);
      r.registered[*name] = table;
      r.registered[canonical(*name)] = table;
    }
  }
  return true;
}

std::shared_ptr<AppIntl> AppIntl::loadNow(const QString& locale) {
  const QString name = canonical(locale);
  // The result is ignored: an unknown locale still becomes current, and its lookups then use the
  // Korean table.
  initializeMessages(name);
  Registry& r = registry();
  r.currentLocale = name;
  // A new instance on each load, so holders of the previous one keep it while `current` returns
  // the new one.
  r.current = std::make_shared<AppIntl>();
  emit IntlEvents::instance().loaded(name);
  return r.current;
}

QCoro::Task<std::shared_ptr<AppIntl>> AppIntl::load(QString locale) { co_return loadNow(locale); }

std::shared_ptr<AppIntl> AppIntl::current() {
  if (!registry().current) throw std::logic_error("AppIntl::current read before the first load");
  return registry().current;
}

bool AppIntl::hasCurrent() { return registry().current != nullptr; }
QString AppIntl::currentLocale() { return registry().currentLocale.value_or(QString()); }
int AppIntl::registeredNames() { return static_cast<int>(registry().registered.size()); }
int AppIntl::builtTables() { return static_cast<int>(registry().built.size()); }

void AppIntl::resetForTests() {
  Registry& r = registry();
  r.registered.clear();
  r.built.clear();
  r.initialized = false;
  r.currentLocale.reset();
  r.current.reset();
}

QString AppIntl::format(const QString& key, const QHash<QString, QString>& values) {
  const Table* table = currentTable();
  if (table && table->contains(key)) return fill(table->value(key), values);
  // A key missing from the current table, or any key when there is no current table, is read from
  // the Korean table.
  return fill(findExact(QStringLiteral("ko"))->value(key), values);
}

QStringList AppIntl::formatAround(const QString& key, const QString& placeholder,
                                  const QHash<QString, QString>& values) {
  // The text is split before filling, so the placeholder itself is never filled: "Pay {amount}
  // now" split around "amount" gives "Pay " and " now".
  const QString text = format(key, {});
  const QString mark = QLatin1Char('{') + placeholder + QLatin1Char('}');
  const qsizetype at = text.indexOf(mark);
  // Without the placeholder, the filled text comes first and the second part is empty.
  if (at < 0) return {fill(text, values), QString()};
  return {fill(text.left(at), values), fill(text.mid(at + mark.size()), values)};
}

QString AppIntl::text(const QString& key) { return format(key, {}); }

QHash<QString, QString> AppIntl::texts() {
  const Table& korean = *findExact(QStringLiteral("ko"));
  const Table* table = currentTable();
  // Keys come only from the Korean table; the current table overrides their values but adds none
  // of its own.
  if (!table || table == &korean) return korean;
  Table all = korean;
  for (auto it = all.begin(); it != all.end(); ++it) {
    auto found = table->constFind(it.key());
    if (found != table->constEnd()) it.value() = found.value();
  }
  return all;
}

QString AppIntl::tableText(const QString& language, const QString& key) {
  const Table* table = findExact(language);
  return table ? table->value(key) : QString();
}

QStringList AppIntl::keys() { return findExact(QStringLiteral("ko"))->keys(); }

QString AppIntl::seconds(qint64 count) const { return format("seconds", {{"count", QString::number(count)}}); }
QString AppIntl::member(qint64 number) const { return format("member", {{"number", QString::number(number)}}); }
QString AppIntl::won(qint64 amount) const { return format("won", {{"amount", QString::number(amount)}}); }
QString AppIntl::testVersion(const QString& version) const { return format("testVersion", {{"version", version}}); }
QString AppIntl::optionCheck1(const QString& group) const { return format("optionCheck1", {{"group", group}}); }
QString AppIntl::optionCheck2(const QString& group) const { return format("optionCheck2", {{"group", group}}); }
QString AppIntl::optionCheck3(const QString& group, qint64 max) const {
  return format("optionCheck3", {{"group", group}, {"max", QString::number(max)}});
}

QString AppIntl::languageName(Languages language) const {
  switch (language) {
    case Languages::en: return english();
    case Languages::zh: return chinese();
    case Languages::ja: return japanese();
    case Languages::ko: break;
  }
  // Korean is also the answer for any value outside the listed cases.
  return korean();
}

IntlEvents& IntlEvents::instance() {
  static IntlEvents events;
  return events;
}

}  // namespace kiosk
