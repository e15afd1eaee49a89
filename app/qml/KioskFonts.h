// The four Pretendard families the theme names, drawn with the installed Noto Sans CJK
// faces (Hangul, kana and Han), so every language renders without font files of our own.
#pragma once

#include <thread>

namespace kiosk {

void installFontFallbacks();

// Reads the system's font configuration (fontconfig's files and caches) on a thread of its
// own, so that the first text laid out does not wait for it: Qt's font database finds it
// loaded. Start it before the first window; the thread is joined when the result goes.
std::jthread preloadFontConfig();

}  // namespace kiosk
