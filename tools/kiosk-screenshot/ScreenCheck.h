// Checks one rendered screen: the picture is not blank (one colour), and no visible text is
// cut off or runs out of its box or the window, unless it is elided on purpose.
#pragma once

#include <QImage>
#include <QQuickItem>
#include <QStringList>

namespace kiosk::screenshot {

// One line per fault; empty when the screen passes.
QStringList checkScreen(QQuickItem* root, const QImage& picture);

}  // namespace kiosk::screenshot
