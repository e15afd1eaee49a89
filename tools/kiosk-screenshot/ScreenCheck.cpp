#include "ScreenCheck.h"

#include <QQuickWindow>

namespace kiosk::screenshot {

namespace {

bool shown(const QQuickItem* item) {
  for (const QQuickItem* at = item; at; at = at->parentItem()) {
    if (!at->isVisible() || at->opacity() <= 0.01) return false;
  }
  return true;
}

// The closest clipping ancestor's scene rectangle (the window when none clips).
QRectF clipOf(const QQuickItem* item, const QRectF& window) {
  for (const QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
    if (at->clip()) return at->mapRectToScene(QRectF(0, 0, at->width(), at->height())) & window;
  }
  return window;
}

// Scrolled content (inside a list, a flickable or a swipe view up to the clipping frame) may
// lie partly or wholly outside the frame: that is scrolling, not a cut text.
bool scrolls(const QQuickItem* item) {
  for (const QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
    if (at->inherits("QQuickFlickable")) return true;
    if (at->clip()) return false;
  }
  return false;
}

void checkTexts(QQuickItem* item, const QRectF& window, QStringList& faults) {
  if (item->inherits("QQuickText") && shown(item)) {
    const QString text = item->property("text").toString();
    if (!text.trimmed().isEmpty()) {
      const bool elides = item->property("elide").toInt() != Qt::ElideNone;
      const QString where = QStringLiteral("\"%1\"").arg(text.left(40).replace('\n', ' '));
      if (item->property("truncated").toBool() && !elides) faults << "text cut: " + where;
      const qreal contentWidth = item->property("contentWidth").toReal();
      const qreal contentHeight = item->property("contentHeight").toReal();
      if (!elides && contentWidth > item->width() + 1.5 && item->width() > 0) faults << "text wider than its box: " + where;
      if (!elides && contentHeight > item->height() + 1.5 && item->height() > 0 &&
          item->property("maximumLineCount").toInt() >= 1'000'000) {
        faults << "text taller than its box: " + where;
      }
      const qreal drawnWidth = elides ? item->width() : std::max(item->width(), contentWidth);
      const QRectF drawn = item->mapRectToScene(QRectF(0, 0, drawnWidth, std::max(item->height(), contentHeight)));
      if (!scrolls(item) && !clipOf(item, window).adjusted(-1, -1, 1, 1).contains(drawn)) {
        faults << "text outside the screen or its frame: " + where;
      }
    }
  }
  for (QQuickItem* child : item->childItems()) checkTexts(child, window, faults);
}

}  // namespace

QStringList checkScreen(QQuickItem* root, const QImage& picture) {
  QStringList faults;
  if (picture.isNull()) return {QStringLiteral("no picture")};
  const QRgb first = picture.pixel(0, 0);
  bool blank = true;
  for (int y = 0; y < picture.height() && blank; y += 3) {
    for (int x = 0; x < picture.width(); x += 3) {
      if (picture.pixel(x, y) != first) {
        blank = false;
        break;
      }
    }
  }
  if (blank) faults << QStringLiteral("blank picture");
  if (root) checkTexts(root, QRectF(0, 0, picture.width(), picture.height()), faults);
  faults.removeDuplicates();
  return faults;
}

}  // namespace kiosk::screenshot
