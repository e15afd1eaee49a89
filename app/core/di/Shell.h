// The program's start-up before the first screen, and the Windows window preparation.
//
// `_setup`: on Windows the window's size limits (1080 x 1920, not awaited), the console
// logger off, the local boxes opened, then the controllers registered: AdminController,
// PelmoController, SoundController with its player, and the makers of LoginController,
// TimerController and ToolTipController. Elsewhere no window call is made.
// `prepareWindow` (Windows only, after the window control is ready): leave full screen,
// maximised or minimised state, 1080 x 1920, centred on the display's visible area, full
// screen, off the task bar, no title bar, shown and focused. Qt thread only.
#pragma once

#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

#include "di/Container.h"
#include "platform/AudioPlayer.h"
#include "platform/WindowControl.h"

namespace kiosk {

struct ShellEnvironment {
  Container* container = nullptr;
  WindowControl* window = nullptr;  // may be null where the platform has none to prepare
  std::function<std::shared_ptr<AudioPlayer>()> makePlayer;
  QString boxFolder;
  QString serialDir;
};

class Shell {
 public:
  static constexpr int kWindowWidth = 1080;
  static constexpr int kWindowHeight = 1920;

  static QCoro::Task<> _setup(ShellEnvironment environment);
  static QCoro::Task<> prepareWindow(WindowControl& window);
};

}  // namespace kiosk
