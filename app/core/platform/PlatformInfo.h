// Process-wide facts about where the app runs, behind a seam tests can set: the operating
// system family (read at the moment of each question) and the screen layout flag.
#pragma once

#include <optional>

namespace kiosk {

class PlatformInfo {
 public:
  static bool isWindows();
  // Tests pretend to run on the other family; nullopt restores the real answer.
  static void overrideWindows(std::optional<bool> windows);
};

// True for the 10-inch horizontal layout (design 1024 x 600), false for the 21-inch vertical
// one (1080 x 1920). Horizontal until the admin settings apply the stored screen type. Read
// by views when they are built; nothing listens to it.
class AppLayout {
 public:
  static bool isHorizontalLayout();
  static void setHorizontalLayout(bool horizontal);
};

}  // namespace kiosk
