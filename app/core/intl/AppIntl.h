// The app's fixed texts in four languages, by message key.
//
// Process-wide, like the platform's message lookup: a registry of loaded tables (never
// emptied), the current locale name set by every completed load, and the current AppIntl.
// Every accessor answers the text of the current locale's table; before the first load,
// for a locale without a table, or for a key the table lacks, the Korean text. Tables are
// read from the generated resources on first use, once per language. Qt thread only.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <memory>

#include "AppIntlMessages.h"
#include "intl/Languages.h"

namespace kiosk {

class AppIntl {
 public:
  // Registers the locale's table when there is one, makes the locale current and yields a
  // new current AppIntl; never fails.
  static QCoro::Task<std::shared_ptr<AppIntl>> load(QString locale);
  static std::shared_ptr<AppIntl> loadNow(const QString& locale);
  // The instance of the last load; throws std::logic_error before any load.
  static std::shared_ptr<AppIntl> current();
  static bool hasCurrent();
  static QString currentLocale();
  // True when the name resolves to one of the four tables (registered now or before).
  static bool initializeMessages(const QString& localeName);
  // Number of registered names and of tables built; for tests.
  static int registeredNames();
  static int builtTables();
  // Forgets everything; tests only.
  static void resetForTests();

  // The text of a key in the current language (the Korean text when the lookup finds none).
  static QString text(const QString& key);
  // Every key's text in the current language at once, as text() answers them.
  static QHash<QString, QString> texts();
  // The text with its "{name}" placeholders filled in.
  static QString format(const QString& key, const QHash<QString, QString>& values);
  // The text of a key cut at one placeholder (`placeholder` names "{name}" as "name"): the
  // words before it and after it, each with its other placeholders filled in, so a screen can
  // draw what goes there (a store's name it may cut) apart from the words around it. A text
  // without that placeholder is all before.
  static QStringList formatAround(const QString& key, const QString& placeholder,
                                  const QHash<QString, QString>& values);
  // The text of a key in one language's own table; empty for an unknown key or language.
  static QString tableText(const QString& language, const QString& key);
  static QStringList keys();

  KIOSK_APP_INTL_FIXED_ACCESSORS

  QString seconds(qint64 count) const;
  QString member(qint64 number) const;
  QString won(qint64 amount) const;
  QString testVersion(const QString& version) const;
  QString optionCheck1(const QString& group) const;
  QString optionCheck2(const QString& group) const;
  QString optionCheck3(const QString& group, qint64 max) const;

  // The display name of a language as the current table gives it: the Korean table names
  // each language in Korean, the others give each language its own name.
  QString languageName(Languages language) const;
};

// Tells the views that a load completed, so bound texts refresh.
class IntlEvents : public QObject {
  Q_OBJECT
 public:
  static IntlEvents& instance();
 signals:
  void loaded(const QString& locale);
};

}  // namespace kiosk
