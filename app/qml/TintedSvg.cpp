#include "TintedSvg.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace kiosk {

TintedSvg::TintedSvg(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void TintedSvg::setSource(const QString& source) {
  if (source == source_) return;
  source_ = source;
  update();
  emit changed();
}

void TintedSvg::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
  emit changed();
}

void TintedSvg::paint(QPainter* painter) {
  const QSize size = boundingRect().size().toSize();
  if (size.isEmpty() || source_.isEmpty()) return;
  QString path = source_;
  if (path.startsWith(QLatin1String("qrc:"))) path = path.mid(3);
  // Qt's SVG image plugin draws the shape at the item's size; it loads with the first SVG
  // shown, not with the program.
  QImageReader reader(path, "svg");
  reader.setScaledSize(size);
  QImage image = reader.read();
  if (image.isNull()) return;
  image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  {
    QPainter shape(&image);
    shape.setCompositionMode(QPainter::CompositionMode_SourceIn);
    shape.fillRect(image.rect(), color_);
  }
  painter->drawImage(0, 0, image);
}

}  // namespace kiosk
