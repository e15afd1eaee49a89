#include "ScreenCheck.h"

#include <QColor>
#include <QJSValue>
#include <QQuickWindow>
#include <algorithm>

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

// Scrolled content (inside a list, a flickable or a swipe view up to the clipping frame, or
// anywhere inside a clipping one, such as a grid's clipped cards) may lie partly or wholly
// outside the frame: that is scrolling, not a cut text.
bool scrolls(const QQuickItem* item) {
  bool clipped = false;
  for (const QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
    if (at->inherits("QQuickFlickable") && (!clipped || at->clip())) return true;
    if (at->clip()) clipped = true;
  }
  return false;
}

// The control a text labels: its closest ancestor that takes taps (a control of the toolkit,
// or an item with a mouse area or tap handler of its own), looked for up to the nearest
// scrolled frame. None for a text that labels nothing.
const QQuickItem* controlOf(const QQuickItem* item) {
  for (const QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
    if (at->inherits("QQuickFlickable")) return nullptr;
    if (at->inherits("QQuickControl")) return at;
    for (const QObject* child : at->children()) {
      if (child->inherits("QQuickMouseArea") || child->inherits("QQuickTapHandler")) return at;
    }
  }
  return nullptr;
}

// The part of a text's box its letters cover across, after alignment (a text wider than its
// box spills to the side its alignment leaves open, or to both when centred).
QRectF lettersOf(const QQuickItem* text, qreal contentWidth) {
  const int align = text->property("effectiveHorizontalAlignment").toInt();
  qreal left = 0;
  if (align & Qt::AlignHCenter) left = (text->width() - contentWidth) / 2;
  else if (align & Qt::AlignRight) left = text->width() - contentWidth;
  return text->mapRectToScene(QRectF(left, 0, contentWidth, text->height()));
}

// A text named for a fault line: its own object name, else its type inside the closest named
// ancestor.
QString nameOf(const QQuickItem* text) {
  if (!text->objectName().isEmpty()) return text->objectName();
  QString type = QString::fromLatin1(text->metaObject()->className());
  type = type.left(type.indexOf(QLatin1String("_QML")));
  for (const QQuickItem* at = text->parentItem(); at; at = at->parentItem()) {
    if (!at->objectName().isEmpty()) return type + QStringLiteral(" in ") + at->objectName();
  }
  return type;
}

void checkTexts(QQuickItem* item, const QRectF& window, qreal smallest, QStringList& faults) {
  if (item->inherits("QQuickText") && shown(item)) {
    const QString text = item->property("text").toString();
    if (!text.trimmed().isEmpty()) {
      const bool elides = item->property("elide").toInt() != Qt::ElideNone;
      const QString where = QStringLiteral("\"%1\"").arg(text.left(40).replace('\n', ' '));
      if (item->property("truncated").toBool()) {
        if (!elides) faults << "text cut: " + where;
        else if (!item->property("storeData").toBool())
          faults << QStringLiteral("text elided: %1 \"%2\"").arg(nameOf(item), QString(text).replace('\n', ' '));
      }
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
      // A control does not clip its label: letters past its edges overlap what lies beside.
      if (const QQuickItem* control = controlOf(item)) {
        const QRectF letters = lettersOf(item, elides ? std::min(contentWidth, item->width()) : contentWidth);
        const QRectF face = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
        if (letters.left() < face.left() - 1.5 || letters.right() > face.right() + 1.5) {
          faults << "text runs past its control: " + where;
        }
      }
      // The size drawn, after any shrinking to fit.
      const qreal size = item->property("fontInfo").value<QJSValue>().property(QStringLiteral("pixelSize")).toNumber();
      if (smallest > 0 && size > 0 && size < smallest - 0.5) {
        faults << QStringLiteral("text smaller than %1 px (%2 px): ").arg(smallest).arg(size) + where;
      }
    }
  }
  for (QQuickItem* child : item->childItems()) checkTexts(child, window, smallest, faults);
}

// The items in the order they are drawn (an item's own content after its children of
// negative z, before the others; siblings by z, then in their order), hidden ones left out.
void paintOrder(QQuickItem* item, QList<QQuickItem*>& order) {
  if (!item->isVisible() || item->opacity() <= 0.01) return;
  QList<QQuickItem*> children = item->childItems();
  std::stable_sort(children.begin(), children.end(),
                   [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
  for (QQuickItem* child : children) {
    if (child->z() < 0) paintOrder(child, order);
  }
  order << item;
  for (QQuickItem* child : children) {
    if (child->z() >= 0) paintOrder(child, order);
  }
}

// The scene rectangle a text's letters take, across and down, after alignment.
QRectF textInk(const QQuickItem* text) {
  const qreal contentWidth = text->property("contentWidth").toReal();
  const qreal contentHeight = text->property("contentHeight").toReal();
  const QRectF across = lettersOf(text, text->property("elide").toInt() != Qt::ElideNone
                                            ? std::min(contentWidth, text->width()) : contentWidth);
  const int align = text->property("verticalAlignment").toInt();
  qreal top = 0;
  if (align & Qt::AlignVCenter) top = (text->height() - contentHeight) / 2;
  else if (align & Qt::AlignBottom) top = text->height() - contentHeight;
  const QRectF down = text->mapRectToScene(QRectF(0, top, text->width(), contentHeight));
  return QRectF(across.left(), down.top(), across.width(), down.height());
}

// What an item paints over the scene, inside its clipping frame; empty when it paints
// nothing there (no content of its own, a fill-less frame, an empty text).
QRectF paintedArea(const QQuickItem* item, const QRectF& window) {
  if (!(item->flags() & QQuickItem::ItemHasContents)) return {};
  QRectF area;
  if (item->inherits("QQuickText")) {
    if (item->property("text").toString().trimmed().isEmpty()) return {};
    area = textInk(item);
  } else {
    const QJSValue gradient = item->property("gradient").value<QJSValue>();
    if (item->inherits("QQuickRectangle") && item->property("color").value<QColor>().alpha() == 0 &&
        (gradient.isUndefined() || gradient.isNull())) {
      return {};  // its border at most: a frame around, not a cover over
    }
    area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  }
  return area & clipOf(item, window);
}

bool inside(const QQuickItem* item, const QQuickItem* ancestor) {
  for (const QQuickItem* at = item; at; at = at->parentItem()) {
    if (at == ancestor) return true;
  }
  return false;
}

// Amounts covered: an amount (a `MoneyText`, which says so with its `money` property) must
// stay readable, so nothing drawn after it may lie over its letters. What lies behind a
// layer over the whole window (a popup's barrier, a page on top) is covered by design and
// left out.
void checkCoveredAmounts(QQuickItem* root, const QRectF& window, QStringList& faults) {
  QList<QQuickItem*> order;
  paintOrder(root, order);
  qsizetype front = 0;
  for (qsizetype i = 0; i < order.size(); ++i) {
    const QQuickItem* item = order.at(i);
    if ((item->flags() & QQuickItem::ItemHasContents) && !item->inherits("QQuickText") &&
        item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).adjusted(-1, -1, 1, 1).contains(window)) {
      front = i;
    }
  }
  for (qsizetype i = front; i < order.size(); ++i) {
    const QQuickItem* text = order.at(i);
    if (!text->inherits("QQuickText") || !text->property("money").toBool()) continue;
    const QRectF ink = paintedArea(text, window);
    if (ink.width() < 1 || ink.height() < 1) continue;
    for (qsizetype j = i + 1; j < order.size(); ++j) {
      const QQuickItem* over = order.at(j);
      if (inside(over, text)) continue;
      const QRectF shared = paintedArea(over, window) & ink;
      if (shared.width() >= 1 && shared.height() >= 1) {
        faults << QStringLiteral("amount covered: %1 \"%2\" under %3")
                      .arg(nameOf(text), text->property("text").toString(), nameOf(over));
        break;
      }
    }
  }
}

}  // namespace

QStringList checkScreen(QQuickItem* root, const QImage& picture, qreal smallestPixelSize) {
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
  if (root) {
    const QRectF window(0, 0, picture.width(), picture.height());
    checkTexts(root, window, smallestPixelSize, faults);
    checkCoveredAmounts(root, window, faults);
  }
  faults.removeDuplicates();
  return faults;
}

}  // namespace kiosk::screenshot
