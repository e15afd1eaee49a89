#include "KioskFonts.h"

#include <QFont>
#include <QStringList>
#include <fontconfig/fontconfig.h>

namespace kiosk {

void installFontFallbacks() {
  const QStringList faces = {"Noto Sans CJK KR", "Noto Sans CJK JP", "Noto Sans CJK SC", "Noto Sans"};
  for (const char* family : {"PretendardBold", "PretendardSemiBold", "PretendardMedium", "PretendardRegular"}) {
    QFont::insertSubstitutions(QString::fromLatin1(family), faces);
  }
}

std::jthread preloadFontConfig() {
  return std::jthread([] { FcInit(); });
}

}  // namespace kiosk
