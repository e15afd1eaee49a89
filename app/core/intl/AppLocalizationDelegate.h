// The localisation hook the root view installs: which locales the app's texts support
// (by language code only), how they load, and that a rebuild with the same hook loads
// nothing again.
#pragma once

#include <QLocale>

#include "intl/AppIntl.h"

namespace kiosk {

class AppLocalizationDelegate {
 public:
  static bool isSupported(const QLocale& locale) {
    const QString language = locale.name().section(QLatin1Char('_'), 0, 0);
    return supportedLocales().contains(language);
  }
  static QCoro::Task<std::shared_ptr<AppIntl>> load(const QLocale& locale) { return AppIntl::load(locale.name()); }
  static bool shouldReload(const AppLocalizationDelegate&) { return false; }
};

}  // namespace kiosk
