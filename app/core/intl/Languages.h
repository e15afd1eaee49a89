// The four user-interface languages and their text forms: the settings code ("KOR"), the
// locale code ("ko") and the display-name message.
#pragma once

#include <QList>
#include <QString>

namespace kiosk {

enum class Languages { en, ko, zh, ja };

QString settingsCode(Languages language);
QString localeCode(Languages language);
// "ENG", "KOR", "CHN", "JPN"; any other text gives ko.
Languages strToLanguages(const QString& code);
// ko, en, zh, ja: the order of language lists and of the language-to-locale map.
const QList<Languages>& languageOrder();
// The languages of a "kiosk.supportedLanguage" setting (comma-separated settings codes, each
// read as `strToLanguages` reads it), once each, in the order of language lists.
QList<Languages> supportedLanguages(const QString& setting);
// The supported locales in the toolkit's order: ko, en, ja, zh.
const QStringList& supportedLocales();

}  // namespace kiosk
