#include "TintedSvg.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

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
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) return;
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter shape(&image);
    renderer.render(&shape);
    shape.setCompositionMode(QPainter::CompositionMode_SourceIn);
    shape.fillRect(image.rect(), color_);
  }
  painter->drawImage(0, 0, image);
}

}  // namespace kiosk
