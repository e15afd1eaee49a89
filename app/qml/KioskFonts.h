// The four Pretendard families the theme names, drawn with the installed Noto Sans CJK
// faces (Hangul, kana and Han), so every language renders without font files of our own.
#pragma once

namespace kiosk {

void installFontFallbacks();

}  // namespace kiosk
