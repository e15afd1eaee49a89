// The four Pretendard families the theme names, drawn with the installed Noto Sans CJK
// faces (Hangul, kana and Han), so every language renders without font files of our own.
#pragma once

#include <thread>

class QFont;
class QString;

namespace kiosk {

void installFontFallbacks();

// Reads the system's font configuration (fontconfig's files and caches) on a thread of its
// own, so that the first text laid out does not wait for it: Qt's font database finds it
// loaded. Start it before the first window; the thread is joined when the result goes.
std::jthread preloadFontConfig();

// Lays `text` out in `font` and draws it once on the calling thread, as a Text item does when
// it is first shown: Qt's font database, the fallback families, the font engines and their
// glyphs (which Qt keeps per thread) are then ready for the first screen. The program does it
// while Qt's type loader thread reads the first screen's QML.
void prepareText(const QFont& font, const QString& text);

}  // namespace kiosk
