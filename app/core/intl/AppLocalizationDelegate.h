// The localisation hook the root view installs: which locales the app's texts support
// (by language code only), how they load, and that a rebuild with the same hook loads
// nothing again: `apply` loads a table only when the language differs from the one shown.
#pragma once

#include <QLocale>

#include "intl/AppIntl.h"

namespace kiosk {

class AppLocalizationDelegate {
 public:
  static QString languageOf(const QLocale& locale) { return locale.name().section(QLatin1Char('_'), 0, 0); }
  static bool isSupported(const QLocale& locale) { return supportedLocales().contains(languageOf(locale)); }
  static QCoro::Task<std::shared_ptr<AppIntl>> load(const QLocale& locale) { return AppIntl::load(languageOf(locale)); }
  static bool shouldReload(const AppLocalizationDelegate&) { return false; }
  // The root view's rebuild with the locale of the current language: loads its texts (every
  // bound text follows) unless they are the ones loaded; an unsupported locale changes nothing.
  static void apply(const QLocale& locale) {
    if (!isSupported(locale)) return;
    if (AppIntl::hasCurrent() && AppIntl::currentLocale() == languageOf(locale)) return;
    load(locale);
  }
};

}  // namespace kiosk
