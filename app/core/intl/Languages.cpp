/*
 * Converts the four languages to and from settings codes and locale codes, and turns a settings
 * string into an ordered language list; any unmatched code or enum value ends at ko.
 */
#include "intl/Languages.h"

#include <QStringList>

namespace kiosk {

QString settingsCode(Languages language) {
  switch (language) {
    case Languages::en: return QStringLiteral("ENG");
    case Languages::zh: return QStringLiteral("CHN");
    case Languages::ja: return QStringLiteral("JPN");
    case Languages::ko: break;
  }
  return QStringLiteral("KOR");
}

QString localeCode(Languages language) {
  switch (language) {
    case Languages::en: return QStringLiteral("en");
    case Languages::zh: return QStringLiteral("zh");
    case Languages::ja: return QStringLiteral("ja");
    case Languages::ko: break;
  }
  return QStringLiteral("ko");
}

Languages strToLanguages(const QString& code) {
  if (code == QLatin1String("ENG")) return Languages::en;
  if (code == QLatin1String("CHN")) return Languages::zh;
  if (code == QLatin1String("JPN")) return Languages::ja;
  return Languages::ko;
}

// Static, so every caller shares one list; it fixes the order that supportedLanguages returns.
const QList<Languages>& languageOrder() {
  static const QList<Languages> order = {Languages::ko, Languages::en, Languages::zh, Languages::ja};
  return order;
}

QList<Languages> supportedLanguages(const QString& setting) {
  QList<Languages> listed;
  // Splits on commas without trimming, so " ENG" reads as ko and an empty setting yields ko alone;
  // e.g. "JPN,ENG,JPN" gives en then ja, each once, in language-list order.
  for (const QString& code : setting.split(QLatin1Char(','))) listed << strToLanguages(code);
  QList<Languages> languages;
  for (Languages which : languageOrder()) {
    if (listed.contains(which)) languages << which;
  }
  return languages;
}

const QStringList& supportedLocales() {
  static const QStringList locales = {"ko", "en", "ja", "zh"};
  return locales;
}

}  // namespace kiosk
