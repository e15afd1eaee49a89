/*
 * Runs the router against the real route table, with a NavigationService and ManualTimers put into
 * the global container and error log lines gathered through a replaced sink. Each test starts from
 * the initial [HomeRoute] stack. The tests show that pages own the entries above them and that
 * refused names and guards leave the stack alone. They also cover the one-use admin pass, back on
 * the root page, and the shared popups driven through RunPelmoApi.
 */
#include "nav/AppRouter.h"

#include <gtest/gtest.h>

#include "testing/Await.h"

#include "di/Container.h"
#include "nav/NavigationService.h"
#include "platform/AppLog.h"
#include "platform/AppTimers.h"
#include "store/Actions.h"

namespace kiosk {
namespace {

QStringList stackOf(const AppRouter& router) {
  QStringList names;
  for (const auto& entry : router.entries()) names << entry.name;
  return names;
}

class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Container::global().reset();
    Container::global().put<NavigationService>(navigation);
    Container::global().put<AppTimers>(timers);
    AppLog::setEnabled(true);
    // Only error lines are kept; logging is switched on first so the expected errors reach the
    // sink.
    oldSink_ = AppLog::setSink([this](AppLog::Level level, const QString&, const QString& text) {
      if (level == AppLog::Level::Error) errors << text;
    });
  }
  void TearDown() override {
    AppLog::setSink(std::move(oldSink_));
    Container::global().reset();
  }

  std::shared_ptr<AdminAccess> access = std::make_shared<AdminAccess>([] { return QStringLiteral("4321"); });
  // SetUp does not register this router as the global context; tests that need it call
  // registerContext themselves.
  AppRouter router{AppRouter::appRoutes(access)};
  std::shared_ptr<NavigationService> navigation = std::make_shared<NavigationService>();
  std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
  QStringList errors;
  AppLog::Sink oldSink_;
};

TEST_F(RouterTest, PagesOwnThePopupsAboveThem) {
  EXPECT_EQ(router.currentRouteName(), "HomeRoute");
  router.openPopup("ErrorPopup");
  router.pop();
  EXPECT_EQ(stackOf(router), QStringList{"HomeRoute"}) << "pop closes the popup";
  router.pop();
  EXPECT_EQ(stackOf(router), QStringList{"HomeRoute"}) << "pop on one page does nothing";

  router.openPopup("LoginErrorPopup");
  // HomeRoute and its popup both sit at or above the top route page, so replace removes both.
  ASSERT_TRUE(router.replace("LoginWrapperRoute"));
  EXPECT_EQ(stackOf(router), QStringList{"LoginWrapperRoute"}) << "replacing the page closes its popups";

  router.push("CartRouteWrapper");
  router.openPopup("A");
  navigation->registerContext(&router);
  navigation->to("AdminSubPage");
  router.openPopup("B");
  // The top route page is CartRouteWrapper, so it goes together with A, the service page
  // AdminSubPage and B.
  router.replace("HomeRouteWrapper");
  EXPECT_EQ(stackOf(router), QStringList({"LoginWrapperRoute", "HomeRouteWrapper"}));
  EXPECT_EQ(router.currentRouteName(), "HomeRouteWrapper");
}

TEST_F(RouterTest, PopToGoesBackToThePageBelowAndReplaceAllStartsAnew) {
  ASSERT_TRUE(router.replace("HomeRouteWrapper"));
  ASSERT_TRUE(router.push("CartRouteWrapper"));
  router.openPopup("A");
  navigation->registerContext(&router);
  navigation->to("AdminSubPage");
  // popTo matches route pages only, and LoginRouteWrapper is not in the stack.
  EXPECT_FALSE(router.popTo("LoginRouteWrapper")) << "no such page: nothing changes";
  EXPECT_EQ(stackOf(router), QStringList({"HomeRouteWrapper", "CartRouteWrapper", "A", "AdminSubPage"}));
  // AdminSubPage is an entry of the Page kind, so topEntryPopup reports nothing.
  EXPECT_EQ(router.topEntryPopup(), std::nullopt) << "a service page is on top";
  EXPECT_TRUE(router.popTo("CartRouteWrapper"));
  EXPECT_EQ(stackOf(router), QStringList({"HomeRouteWrapper", "CartRouteWrapper"})) << "its popups go too";
  EXPECT_EQ(router.topEntryPopup(), std::nullopt);
  const int popup = router.openPopup("B");
  EXPECT_EQ(router.topEntryPopup(), popup);
  EXPECT_TRUE(router.popTo("HomeRouteWrapper"));
  EXPECT_EQ(stackOf(router), QStringList{"HomeRouteWrapper"});
  EXPECT_TRUE(router.popTo("HomeRouteWrapper")) << "already there";
  EXPECT_EQ(stackOf(router), QStringList{"HomeRouteWrapper"});

  router.push("CartRouteWrapper");
  router.openPopup("C");
  ASSERT_TRUE(router.replaceAll("LoginRouteWrapper"));
  EXPECT_EQ(stackOf(router), QStringList{"LoginRouteWrapper"});
  // No pass was granted, so AdminGuard refuses even a full reset.
  EXPECT_FALSE(router.replaceAll("AdminRouteWrapper")) << "the guard still decides";
  EXPECT_EQ(stackOf(router), QStringList{"LoginRouteWrapper"});
}

TEST_F(RouterTest, RefusedNavigationsLeaveTheStackUnchanged) {
  router.replace("HomeRouteWrapper");
  const QStringList before = stackOf(router);
  // The third name is a path, not a route name, so the lookup fails just as it does for an unknown
  // name.
  for (const char* route : {"NoSuchRoute", "AdminRouteWrapper", "/home-page-wrapper"}) {
    SCOPED_TRACE(route);
    EXPECT_FALSE(router.push(route));
    EXPECT_FALSE(router.replace(route));
    EXPECT_EQ(stackOf(router), before);
  }
  EXPECT_FALSE(errors.isEmpty());
}

TEST_F(RouterTest, TheAdminRouteNeedsAOneUsePassFromTheRightPin) {
  struct Case {
    QString pin;
    bool opens;
  };
  // Three wrong PINs stay below the five that would start a lock, so the right PIN still unlocks.
  for (const Case& c : {Case{"1234", false}, Case{"", false}, Case{"43210", false}, Case{"4321", true}}) {
    SCOPED_TRACE(c.pin.toStdString());
    EXPECT_EQ(access->unlock(c.pin), c.opens);
    EXPECT_EQ(router.push("AdminRouteWrapper"), c.opens);
  }
  EXPECT_FALSE(router.push("AdminRouteWrapper")) << "the pass was used up";
  // An empty setting refuses even an empty PIN.
  AdminAccess noPinSet([] { return QString(); });
  EXPECT_FALSE(noPinSet.unlock(""));
}

TEST_F(RouterTest, TheRootPageRefusesBackRequests) {
  router.back();
  EXPECT_EQ(stackOf(router), QStringList{"HomeRoute"});
  router.push("CartRouteWrapper");
  // The cart page is popped, and the root page is left as before.
  router.back();
  EXPECT_EQ(stackOf(router), QStringList{"HomeRoute"});
}

TEST_F(RouterTest, PopupsWithoutAnyContextLogAndShowNothing) {
  EXPECT_FALSE(RunPelmoApi::showLoading());
  EXPECT_FALSE(RunPelmoApi::showErrorPopup("lost", "Tag"));
  EXPECT_FALSE(RunPelmoApi::_enterFieldsPopup());
  testing::await(RunPelmoApi::closeLoading());
  // Four errors are expected: one for loading, two for the error popup (its message and the
  // missing context), none for the login error popup, and one for closing.
  EXPECT_EQ(errors.size(), 4) << errors.join("|").toStdString();
  EXPECT_TRUE(errors.last().contains("closing the loading popup"));
  EXPECT_EQ(stackOf(router), QStringList{"HomeRoute"});

  // A context passed in directly is used even though no global one is registered.
  auto shown = RunPelmoApi::showErrorPopup("given", "Tag", &router);
  ASSERT_TRUE(shown) << "a given context is used without a global one";
  EXPECT_EQ(router.entries().back().props.value("title"), "Error");
  EXPECT_EQ(router.entries().back().props.value("message"), "given");
}

TEST_F(RouterTest, CloseLoadingClosesOnlyTheLoadingPopupAfter200Ms) {
  navigation->registerContext(&router);
  router.push("CartRouteWrapper");

  auto nothingOpen = RunPelmoApi::closeLoading();
  EXPECT_TRUE(nothingOpen.isReady()) << "nothing to close: no wait";
  EXPECT_EQ(timers->waiting(), 0u);

  const auto loading = RunPelmoApi::showLoading();
  ASSERT_TRUE(loading);
  const int error = *RunPelmoApi::showErrorPopup("above", "T");
  // Both calls find the same loading handle and each waits 200 ms; the second close then finds
  // nothing left to close.
  auto closing = RunPelmoApi::closeLoading();
  auto second = RunPelmoApi::closeLoading();
  // At 199 ms neither wait has ended.
  timers->advance(std::chrono::milliseconds(199));
  EXPECT_TRUE(router.isOpen(*loading));
  timers->advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(closing.isReady());
  EXPECT_TRUE(second.isReady());
  EXPECT_FALSE(router.isOpen(*loading));
  EXPECT_TRUE(router.isOpen(error)) << "the popup above it stays";
  EXPECT_EQ(stackOf(router), QStringList({"HomeRoute", "CartRouteWrapper", "ErrorPopup"}));
}

}  // namespace
}  // namespace kiosk
