/*
 * Checks Shell start-up and window preparation against recording fakes. The setup test runs once
 * as Windows and once not, each time with a fresh container. It checks the window calls, the
 * logger, box opening, the registration order and which controllers are made. The window test
 * starts from each leftover state and checks the exact sequence of window calls.
 */
#include "di/Shell.h"

#include "controllers/LoginController.h"
#include "controllers/PelmoController.h"
#include "controllers/TimerController.h"
#include "controllers/ToolTipController.h"

#include <gtest/gtest.h>

#include "testing/Await.h"

#include <QTemporaryDir>

#include "boxes/LocalBoxClient.h"
#include "controllers/AdminController.h"
#include "controllers/SoundController.h"
#include "platform/AppLog.h"
#include "platform/PlatformInfo.h"
#include "testing/TestPeers.h"

namespace kiosk {
namespace {

using testing::RecordingAudioPlayer;
using testing::RecordingWindowControl;

class ShellTest : public ::testing::Test {
 protected:
  // Undoes the platform override, the opened boxes and the disabled logger, so the next test
  // starts from defaults.
  void TearDown() override {
    PlatformInfo::overrideWindows(std::nullopt);
    LocalBoxClient::close();
    AppLog::setEnabled(true);
  }
  QTemporaryDir folder;
};

TEST_F(ShellTest, SetupPreparesTheSameAppOnEveryPlatformButTouchesTheWindowOnlyOnWindows) {
  struct Case {
    bool windows;
    QStringList windowCalls;
  };
  // Only the Windows case expects the two size limit calls; the other expects no window call at
  // all.
  for (const Case& c : {Case{true, {"setMaximumSize 1080x1920", "setMinimumSize 1080x1920"}}, Case{false, {}}}) {
    SCOPED_TRACE(c.windows);
    PlatformInfo::overrideWindows(c.windows);
    AppLog::setEnabled(true);
    Container container;
    RecordingWindowControl window;
    auto player = std::make_shared<RecordingAudioPlayer>();
    // Set inside the player maker, so it records whether the boxes were already open when the
    // player was asked for.
    bool boxesOpenWhenPlayerMade = false;
    testing::await(Shell::_setup({&container, &window,
                                  [&] {
                                    boxesOpenWhenPlayerMade = LocalBoxClient::isOpen();
                                    return player;
                                  },
                                  folder.path(), {}}));
    EXPECT_EQ(window.calls, c.windowCalls);
    EXPECT_FALSE(AppLog::isEnabled());
    EXPECT_TRUE(boxesOpenWhenPlayerMade);
    // Six entries in registration order: the three made controllers, then the three makers.
    ASSERT_EQ(container.registrationOrder().size(), 6u);
    EXPECT_EQ(container.registrationOrder()[0], typeid(AdminController).name());
    EXPECT_EQ(container.registrationOrder()[1], typeid(PelmoController).name());
    EXPECT_EQ(container.registrationOrder()[2], typeid(SoundController).name());
    EXPECT_EQ(container.registrationOrder()[3], typeid(LoginController).name());
    EXPECT_EQ(container.registrationOrder()[4], typeid(TimerController).name());
    EXPECT_EQ(container.registrationOrder()[5], typeid(ToolTipController).name());
    EXPECT_FALSE(container.isMade<LoginController>()) << "made on first lookup";
    EXPECT_FALSE(container.isMade<TimerController>()) << "made on first lookup";
    EXPECT_FALSE(container.isMade<ToolTipController>()) << "made on first lookup";
    EXPECT_EQ(container.get<SoundController>().player, player);
    // The admin controller's receipt port follows the overridden platform in force when `_setup`
    // built it.
    EXPECT_EQ(container.get<AdminController>().receiptPortName, c.windows ? "COM5" : "/dev/ttyS0");
  }
}

TEST_F(ShellTest, WindowPreparationLeavesItsStateResizesCentresAndGoesFullScreen) {
  struct Case {
    const char* name;
    bool fullScreen, maximized, minimized;
    std::optional<QRect> visible;
    QStringList leave;
    QString position;
  };
  // Positions follow the centring in prepareWindow. With a visible area of (0, 40, 1920, 1040), x
  // = 0 + 960 - 540 = 420 and y = 40 + 520 - 960 = -400. The other cases have no visible area and
  // fall back to the display size at the origin.
  const std::vector<Case> cases = {
      {"from full screen", true, false, false, QRect(0, 40, 1920, 1040), {"setFullScreen 0"}, "setPosition 420,-400"},
      {"maximised", false, true, false, std::nullopt, {"unmaximize"}, "setPosition 420,-420"},
      {"minimised", false, false, true, std::nullopt, {"restore"}, "setPosition 420,-420"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingWindowControl window;
    window.fullScreen = c.fullScreen;
    window.maximized = c.maximized;
    window.minimized = c.minimized;
    window.visibleArea = c.visible;
    testing::await(Shell::prepareWindow(window));
    QStringList expected = {"waitUntilReadyToShow"};
    expected << c.leave << "setSize 1080x1920" << c.position << "setFullScreen 1" << "setSkipTaskbar 1"
             << "setTitleBarHidden 1 1" << "show" << "focus";
    EXPECT_EQ(window.calls, expected);
  }
}

}  // namespace
}  // namespace kiosk
