#include "KioskFonts.h"

#include <fontconfig/fontconfig.h>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>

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

void prepareText(const QFont& font, const QString& text) {
  // A Text item measures its font's line height, compares its font with the application's
  // default one (so that font is loaded too), shapes its text and draws its glyphs.
  (void)QFontMetricsF(font).height();
  (void)QFontInfo(QFont()).weight();
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QImage image(layout.boundingRect().size().toSize() + QSize(1, 1),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  layout.draw(&painter, QPointF());
}

}  // namespace kiosk
