/*
 * Runs start-up before the first screen and prepares the Windows kiosk window. `_setup` pins the
 * window size on Windows, turns logging off and opens the local boxes. It then registers the
 * controllers in the given container, some made now and some only as makers. `prepareWindow` waits
 * for the window and leaves any full-screen, maximised or minimised state. It then sizes and
 * centres the window and makes it full screen, title-less and off the task bar.
 */
#include "di/Shell.h"

#include "boxes/LocalBoxClient.h"
#include "controllers/AdminController.h"
#include "controllers/LoginController.h"
#include "controllers/PelmoController.h"
#include "controllers/SoundController.h"
#include "controllers/TimerController.h"
#include "controllers/ToolTipController.h"
#include "platform/AppLog.h"
#include "platform/PlatformInfo.h"

namespace kiosk {

QCoro::Task<> Shell::_setup(ShellEnvironment environment) {
  const QSize windowSize(kWindowWidth, kWindowHeight);
  if (PlatformInfo::isWindows() && environment.window) {
    environment.window->setMaximumSize(windowSize);
    environment.window->setMinimumSize(windowSize);
  }
  AppLog::setEnabled(false);
  // The boxes are open before the player maker runs; the test checks that the player is made with
  // them open.
  LocalBoxClient::init(environment.boxFolder, environment.serialDir);

  Container& container = *environment.container;
  // Kept as a local because SoundController takes the admin controller by reference.
  auto admin = std::make_shared<AdminController>();
  container.put<AdminController>(admin);
  container.put<PelmoController>(std::make_shared<PelmoController>());
  auto player = environment.makePlayer();
  container.put<SoundController>(std::make_shared<SoundController>(player, *admin));
  container.lazyPut<LoginController>([] { return std::make_shared<LoginController>(); });
  TimerController::registerMaker(container);
  container.lazyPut<ToolTipController>([] { return std::make_shared<ToolTipController>(); });
  co_return;
}

QCoro::Task<> Shell::prepareWindow(WindowControl& window) {
  co_await window.waitUntilReadyToShow();
  if (window.isFullScreen()) {
    window.setFullScreen(false);
  }
  if (window.isMaximized()) {
    window.unmaximize();
  }
  if (window.isMinimized()) {
    window.restore();
  }
  const QSize size(kWindowWidth, kWindowHeight);
  window.setSize(size);
  const QRect visible = window.displayVisibleArea().value_or(QRect(QPoint(0, 0), window.displaySize()));
  const QSize current = window.size();
  window.setPosition(QPoint(visible.left() + visible.width() / 2 - current.width() / 2,
                            visible.top() + visible.height() / 2 - current.height() / 2));
  window.setFullScreen(true);
  window.setSkipTaskbar(true);
  window.setTitleBarHidden(true, true);
  window.show();
  window.focus();
}

}  // namespace kiosk
