// The idle countdown on the manual clock: the seconds, the way home, restarts, the option
// balloon at 5 s and a return time changed while it runs.
#include "controllers/TimerController.h"

#include <gtest/gtest.h>

#include "controllers/ToolTipController.h"
#include "testing/CartFixture.h"

namespace kiosk {
namespace {

using namespace kiosk::testing;
using namespace std::chrono_literals;

class TimerControllerTest : public ::testing::Test {
 protected:
  // Every test starts on the cart route with a 6-second return time unless it sets another.
  TimerControllerTest() {
    AdminController::to().returnTime = 6;
    app().router.replace("CartRouteWrapper");
  }
  AppFixture& app() { return cart.app; }
  // One second on the clock; the text after it.
  int tick(std::chrono::milliseconds by = 1000ms) {
    // The clock moves first so the countdown's sleep ends, then one event pass lets the tick run;
    // -1 means no instance is made.
    app().timers->advance(by);
    QCoreApplication::processEvents();
    return TimerController::made() ? TimerController::made()->remainingSeconds() : -1;
  }
  CartFixture cart;
};

// The sixth tick sends the app home but leaves the basket. Only remove, which runs onClose, resets
// it, together with takeout and the category.
TEST_F(TimerControllerTest, CountsDownFromTheReturnTimeThenGoesHomeAndLeavingResetsTheBasket) {
  const QList<CategoryMd> categories = {CategoryMd::all(), CategoryMd::fromJson(category("G1", "Coffee", 1))};
  cart.setMenu({CartFixture::entry("latte", 4500)}, categories);
  CartController::to()._selectQuietly(categories[1]);
  CartController::to().setIsTakeout(false);
  CartController::to().addItemToBasket(CartFixture::line("latte", 4500), 1, std::nullopt, true);

  TimerController& timer = TimerController::to();
  EXPECT_EQ(timer.remainingSeconds(), 6);
  EXPECT_TRUE(timer.isRunning());
  std::vector<int> texts;
  for (int second = 1; second <= 5; ++second) texts.push_back(tick());
  EXPECT_EQ(texts, std::vector<int>({5, 4, 3, 2, 1}));
  EXPECT_EQ(app().router.currentRouteName(), "CartRouteWrapper");
  EXPECT_EQ(tick(), 1) << "the last text stays";
  EXPECT_EQ(app().router.currentRouteName(), "HomeRouteWrapper");
  EXPECT_FALSE(timer.isRunning());
  EXPECT_EQ(CartController::to().basket().size(), 1) << "the basket goes with the cart page";

  TimerController::remove();  // the cart part that owned it went away
  EXPECT_EQ(TimerController::made(), nullptr);
  EXPECT_TRUE(CartController::to().basket().isEmpty());
  EXPECT_TRUE(CartController::to().isTakeout());
  EXPECT_EQ(CartController::to().selectedCategory().menuGroupId, "-1");
  EXPECT_EQ(TimerController::to().remainingSeconds(), 6) << "the next visit makes a fresh one";
}

// The reset comes at 50.4 s, and the old countdown's wake at 51.0 s is dropped for its stale
// generation. The new countdown ticks first at 51.4 s with 59 left and goes home 60 s after the
// release.
TEST_F(TimerControllerTest, AReleaseRestartsFromTheFullTimeAfterTheNextTick) {
  AdminController::to().returnTime = 60;
  TimerController& timer = TimerController::to();
  for (int second = 0; second < 50; ++second) tick();
  ASSERT_EQ(timer.remainingSeconds(), 10);
  tick(400ms);
  timer.resetTimer();
  EXPECT_EQ(timer.remainingSeconds(), 10) << "until the new countdown's first tick";
  EXPECT_EQ(tick(600ms), 10) << "the old second is gone";
  EXPECT_EQ(tick(400ms), 59);
  for (int second = 0; second < 58; ++second) tick();
  EXPECT_EQ(app().router.currentRouteName(), "CartRouteWrapper");
  tick();
  EXPECT_EQ(app().router.currentRouteName(), "HomeRouteWrapper") << "60 s after the release";

  timer.cancelTimer();
  EXPECT_FALSE(timer.isRunning());
  timer.resetTimer();
  EXPECT_TRUE(timer.isRunning()) << "a release starts a stopped countdown";
}

// With return time 8, the third tick leaves 5 and closes the balloon registered as open, once. The
// unregistered balloon is never touched, and the fourth tick, with 4 left, closes nothing.
TEST_F(TimerControllerTest, ARegisteredOpenBalloonClosesAtFiveSecondsLeft) {
  AdminController::to().returnTime = 8;
  Balloon registered, other;
  ToolTipController::to().setOpenTooltip(&registered);
  TimerController::to();
  tick();
  tick();
  EXPECT_EQ(registered.closes, 0);
  EXPECT_EQ(tick(), 5);
  EXPECT_EQ(registered.closes, 1);
  EXPECT_EQ(other.closes, 0) << "only the registered balloon";
  EXPECT_EQ(ToolTipController::to().openTooltip(), &registered);
  registered.opened = true;
  tick();
  EXPECT_EQ(registered.closes, 1) << "only at 5";
}

// After 10 ticks, raising the return time to 90 gives 90 - 11 = 79. Lowering it to 5 is already
// passed at n = 11, so the app goes home with 50 still shown. A 5 s step after 2 ticks lands on n
// = 7, with 53 left. A 15 s step after 50 ticks lands on n = 65, past 60.
TEST_F(TimerControllerTest, TheReturnTimeIsReadAtEveryTickAndAnyTickPastItGoesHome) {
  struct Case {
    const char* name;
    int ticksBefore;
    int newReturnTime;
    std::chrono::milliseconds step;
    int textAfter;
    bool home;
  };
  const std::vector<Case> cases = {
      {"raised", 10, 90, 1000ms, 79, false},
      {"lowered above the count", 10, 30, 1000ms, 19, false},
      {"lowered below the count", 10, 5, 1000ms, 50, true},
      {"a held-up loop jumps ahead", 2, 60, 5000ms, 53, false},
      {"a held-up loop past the end", 50, 60, 15000ms, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdminController::to().returnTime = 60;
    app().router.replace("CartRouteWrapper");
    // remove then to gives each case a fresh countdown from 60 on the cart route.
    TimerController::remove();
    TimerController::to();
    for (int second = 0; second < c.ticksBefore; ++second) tick();
    AdminController::to().returnTime = c.newReturnTime;
    EXPECT_EQ(tick(c.step), c.textAfter);
    EXPECT_EQ(app().router.currentRouteName(), c.home ? "HomeRouteWrapper" : "CartRouteWrapper");
  }
}

}  // namespace
}  // namespace kiosk
