// Checks one rendered screen: the picture is not blank (one colour); no visible text is cut
// off or runs out of its box, the window or the control it labels, unless it is elided on
// purpose; and, when a smallest size is given, no text is drawn smaller (after shrinking to
// fit).
#pragma once

#include <QImage>
#include <QQuickItem>
#include <QStringList>

namespace kiosk::screenshot {

// One line per fault; empty when the screen passes.
QStringList checkScreen(QQuickItem* root, const QImage& picture, qreal smallestPixelSize = 0);

}  // namespace kiosk::screenshot
