/*
 * Keeps both process-wide settings in file-local variables. `isWindows` prefers a set override
 * over the compile-time answer. The layout flag starts horizontal.
 */
#include "platform/PlatformInfo.h"

namespace kiosk {
namespace {
std::optional<bool> windowsOverride;
bool horizontalLayout = true;
}  // namespace

bool PlatformInfo::isWindows() {
  if (windowsOverride) return *windowsOverride;
#ifdef _WIN32
  return true;
#else
  return false;
#endif
}

void PlatformInfo::overrideWindows(std::optional<bool> windows) { windowsOverride = windows; }

bool AppLayout::isHorizontalLayout() { return horizontalLayout; }
void AppLayout::setHorizontalLayout(bool horizontal) { horizontalLayout = horizontal; }

}  // namespace kiosk
