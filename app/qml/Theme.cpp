#include "Theme.h"

namespace kiosk {

QFont ThemeTextStyle::at(int pixelSize) const {
  // The setters Qt.font() calls, in its order, so the font (and what it marks as set) is the
  // same as the QML style's was.
  QFont font;
  font.setFamily(family_);
  font.setItalic(false);
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Weight(weight_));
  return font;
}

}  // namespace kiosk
