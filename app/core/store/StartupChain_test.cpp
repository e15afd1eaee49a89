// The start-up chain on a scripted engine: commands in order, routes, popups, the login
// results, pairing, set-auth and the engine-event hooks.
#include <gtest/gtest.h>

#include "controllers/AdminController.h"
#include "controllers/CartController.h"
#include "controllers/LoginController.h"
#include "testing/AppFixture.h"

namespace kiosk {
namespace {

using namespace kiosk::testing;

// Whether `wanted` occurs in `sent` in this order (other commands may sit between them).
bool inOrder(const QStringList& sent, const QStringList& wanted) {
  // at counts how many entries of wanted have been matched so far, and each sent entry can only
  // match the next one; e.g. sent {a, x, b} with wanted {a, b} ends with at 2 and gives true,
  // while wanted {b, a} ends with 1 and gives false.
  qsizetype at = 0;
  for (const QString& method : sent) {
    if (at < wanted.size() && method == wanted[at]) ++at;
  }
  // An empty wanted list gives 0 == 0 and so is always in order.
  return at == wanted.size();
}

class StartupChainTest : public ::testing::Test {
 protected:
  // Dispatches the start-up action on the shared fixture and lets it finish; isBack with no router
  // context is the combination the admin-save test uses.
  void runChain(bool isBack = false, bool withContext = true) {
    GetInitDeviceAction start;
    start.context = withContext ? &app.router : nullptr;
    start.isBack = isBack;
    Action action = start;
    app.drive(app.store->dispatch(std::move(action)));
    app.settle();
  }
  AppFixture app;
};

TEST_F(StartupChainTest, ASuccessfulChainLoadsEverythingHooksEventsAndShowsHome) {
  app.scriptHappyChain();
  runChain();

  const QStringList sent = app.engine.methods();
  // The first four commands are checked as an exact prefix, while the loads after settings.get are
  // checked only for relative order, since other commands may sit between them.
  ASSERT_GE(sent.size(), 4);
  EXPECT_EQ(sent.mid(0, 4),
            (QStringList{"sync.getStatus", "device.initDevice", "sync.login", "settings.get"}));
  EXPECT_TRUE(inOrder(
      sent, {"settings.get", "tender.listPaymentMethods", "item.menuGroupList", "item.menuItemList",
             "sync.initNotification", "sync.listServers", "device.isPaused"}))
      << sent.join(", ").toStdString();
  EXPECT_EQ(app.paramsOf("device.initDevice"),
            (pelmo::Json{{"IS_ZUVRA", true}, {"SERVER_REGION", "ALL"}}));
  EXPECT_EQ(app.paramsOf("sync.initNotification"), pelmo::Json::object());
  // A null menuGroupId asks for the items of every group, which matches the all-items category
  // that leads the categories below.
  EXPECT_EQ(app.paramsOf("item.menuItemList"), (pelmo::Json{{"menuGroupId", nullptr}}));
  EXPECT_EQ(app.count("device.isPaused"), 1);

  EXPECT_EQ(app.router.currentRouteName(), "HomeRouteWrapper");
  EXPECT_TRUE(app.popups().isEmpty());
  const AppState& state = app.store->state();
  EXPECT_EQ(state.pelmoState.settings.storeSettings.name, "Cafe One");
  ASSERT_EQ(state.pelmoState.paymentMethods.size(), 1);
  // Three categories come back, and the first is always the all-items entry rather than a scripted
  // group.
  ASSERT_EQ(state.menuState.categories.size(), 3);
  EXPECT_EQ(state.menuState.categories[0], CategoryMd::all());
  EXPECT_EQ(state.menuState.items.size(), 2);
  EXPECT_EQ(AdminController::to().storeNameField, "Cafe One")
      << "the settings load ran the admin init";

  // A second run subscribes again; one event is still handled once.
  runChain();
  // The count is taken after the second run, so the single event below must add exactly one check;
  // two live subscriptions would add two.
  const int checks = app.count("device.isPaused");
  app.engine.sendEvent("STATE_CHANGE", {{"state", "resume"}});
  app.settle();
  EXPECT_EQ(app.count("device.isPaused"), checks + 1);
}

TEST_F(StartupChainTest, AnAdminSaveRunPopsInsteadOfShowingHome) {
  app.scriptHappyChain();
  // Starting from Home with Cart pushed on top, the back run with no context pops to Home, leaving
  // a single entry rather than replacing the stack.
  app.router.replace("HomeRouteWrapper");
  app.router.push("CartRouteWrapper");
  runChain(/*isBack=*/true, /*withContext=*/false);
  EXPECT_EQ(app.router.currentRouteName(), "HomeRouteWrapper");
  EXPECT_EQ(app.router.entries().size(), 1u);
}

TEST_F(StartupChainTest, AStoppedChainShowsOneErrorSendsNothingFurtherAndKeepsTheScreen) {
  struct Case {
    const char* name;
    pelmo::Json status;
    pelmo::Json init;
    QStringList sent;
    QString message;
  };
  // The status answer that lets the chain get past sync.getStatus to device.initDevice.
  const pelmo::Json online = ok({{"networkStatus", true}});
  // Each case stops at a different step, and sent lists exactly the commands reached, so nothing
  // after the failing command goes out.
  const std::vector<Case> cases = {
      {"status fails", failure(503, "sync down"), ok(), {"sync.getStatus"}, "sync down"},
      {"no network",
       ok({{"networkStatus", false}}),
       ok(),
       {"sync.getStatus"},
       AppIntl::text("networkError")},
      {"initialisation fails",
       online,
       failure(500, "no device"),
       {"sync.getStatus", "device.initDevice"},
       "no device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture per case keeps engine answers, recorded calls, popups and routes from
    // carrying over.
    AppFixture local;
    local.engine.replace("sync.getStatus", c.status);
    local.engine.replace("device.initDevice", c.init);
    GetInitDeviceAction start;
    start.context = &local.router;
    Action action = start;
    local.drive(local.store->dispatch(std::move(action)));
    local.settle();
    EXPECT_EQ(local.engine.methods(), c.sent);
    EXPECT_EQ(local.popups(), QStringList{"ErrorPopup"});
    // The engine's message is shown, except with no network, where the app's own localised text is
    // used.
    EXPECT_EQ(local.popupMessage("ErrorPopup"), c.message);
    // The router stays on its starting route, HomeRoute here, unlike the HomeRouteWrapper reached
    // on success.
    EXPECT_EQ(local.router.currentRouteName(), "HomeRoute");
  }
}

TEST_F(StartupChainTest, LoginResultsShowTheirPopupAndTheLoginRoute) {
  struct Case {
    int code;
    const char* engineMessage;
    QString popup;
    QString message;  // empty: not checked
  };
  // Codes 550 and 551 share the login popup, 500 shows a fixed app message instead of the engine's
  // text, and 404 shows the engine's own message.
  const std::vector<Case> cases = {
      {500, "clock skew", "ErrorPopup",
       QStringLiteral("키오스크의 시간이 일치하지 않습니다. \n서버관리자에게 문의하세요.")},
      {550, "fields", "LoginErrorPopup", {}},
      {551, "password", "LoginErrorPopup", {}},
      {404, "No such kiosk", "ErrorPopup", "No such kiosk"},
  };
  for (const Case& c : cases) {
    // Each result is run from start and from the login page, since going to the login route from
    // elsewhere replaces the root page and takes the popup with it.
    for (bool onLoginPage : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << c.code << (onLoginPage ? " on the login page" : " at start"));
      AppFixture local;
      local.scriptHappyChain();
      // Only the login answer differs from the happy script, so any popup or route change comes
      // from it.
      local.engine.replace("sync.login", failure(c.code, c.engineMessage));
      if (onLoginPage) local.router.replace("LoginWrapperRoute");
      GetInitDeviceAction start;
      start.context = &local.router;
      Action action = start;
      local.drive(local.store->dispatch(std::move(action)));
      local.settle();
      EXPECT_EQ(local.router.currentRouteName(), "LoginWrapperRoute");
      EXPECT_EQ(local.count("settings.get"), 0) << "nothing loads after a failed login";
      if (!onLoginPage) {
        EXPECT_TRUE(local.popups().isEmpty()) << "the popup went with the replaced root page";
        continue;
      }
      EXPECT_EQ(local.popups(), QStringList{c.popup});
      if (!c.message.isEmpty()) {
        EXPECT_EQ(local.popupMessage(c.popup), c.message);
      }
    }
  }
}

TEST_F(StartupChainTest, PairingListsStoresFirstThenRegistersTheChosenTerminalAndLogsIn) {
  app.scriptHappyChain();
  const pelmo::Json stores = pelmo::Json::array(
      {{{"storeId", "S1"}, {"storeName", "One"}}, {{"storeId", "S2"}, {"storeName", "Two"}}});
  const pelmo::Json terminals = pelmo::Json::array({{{"storeId", "S2"}, {"terminalId", "T9"}}});
  // sync.login is called three times in all: one not-registered failure in each run, then the
  // success after registering.
  app.engine.replace("sync.login", failure(552, "not registered"));
  app.engine.answer("sync.login", failure(552, "not registered"));
  app.engine.answer("sync.login", ok());
  app.engine.answer("sync.getAuth", ok({{"loginId", "cafe1"}}));
  app.engine.answer("sync.getAvailableStores", ok(stores));
  app.engine.answer("sync.getAvailableTerminals", ok(terminals));
  app.engine.answer("sync.registerApp", ok());

  // The first run stops at the store list, because no store is chosen yet, so terminals are not
  // fetched and nothing is registered.
  runChain();
  LoginController& login = LoginController::to();
  EXPECT_TRUE(login.showStores);
  EXPECT_EQ(login.stores, stores);
  EXPECT_FALSE(login.showTerminals);
  EXPECT_EQ(app.count("sync.getAvailableTerminals"), 0);
  EXPECT_EQ(app.count("sync.registerApp"), 0);
  EXPECT_EQ(app.router.currentRouteName(), "LoginWrapperRoute");
  EXPECT_TRUE(app.popups().isEmpty());

  // With a store and a terminal chosen, the next run fetches terminals for S2, registers S2/T9 and
  // logs in again.
  login.onSelectedStore(stores[1]);
  login.onSelectedTerminal(terminals[0]);
  runChain();
  EXPECT_EQ(app.paramsOf("sync.getAvailableTerminals"), (pelmo::Json{{"storeId", "S2"}}));
  EXPECT_EQ(login.terminals, terminals);
  EXPECT_EQ(app.paramsOf("sync.registerApp"),
            (pelmo::Json{{"storeId", "S2"}, {"storeTerminalId", "T9"}}));
  EXPECT_EQ(app.count("sync.login"), 3);
  // Each load is counted once over both runs, which shows that the first, failed run loaded
  // nothing.
  EXPECT_EQ(app.count("tender.listPaymentMethods"), 1) << "everything loads once";
  EXPECT_EQ(app.count("item.menuGroupList"), 1);
  EXPECT_EQ(app.count("sync.listServers"), 1);
  EXPECT_EQ(app.router.currentRouteName(), "HomeRouteWrapper");
  EXPECT_TRUE(app.popups().isEmpty()) << "the loading popup of the second login closed";
}

TEST_F(StartupChainTest, PairingEndsQuietlyOnListsThatAreNotLists) {
  struct Case {
    const char* name;
    pelmo::Json stores;
    pelmo::Json terminals;
  };
  // Malformed pairing answers: a map where a list belongs, a list of plain strings, and a string
  // for terminals.
  const std::vector<Case> cases = {
      {"stores not a list", ok({{"storeId", "S1"}}), ok(pelmo::Json::array())},
      {"store entry not a map", ok(pelmo::Json::array({"S1"})), ok(pelmo::Json::array())},
      {"terminals not a list", ok(pelmo::Json::array({{{"storeId", "S1"}}})), ok("T1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppFixture local;
    local.scriptHappyChain();
    local.engine.replace("sync.login", failure(552, "not registered"));
    local.engine.answer("sync.getAuth", ok());
    local.engine.answer("sync.getAvailableStores", c.stores);
    local.engine.answer("sync.getAvailableTerminals", c.terminals);
    // Store and terminal are chosen in advance, as in the pairing test's second run, so that only
    // the malformed answers differ.
    LoginController::to().onSelectedStore(pelmo::Json{{"storeId", "S1"}});
    LoginController::to().onSelectedTerminal(pelmo::Json{{"storeId", "S1"}, {"terminalId", "T1"}});
    GetInitDeviceAction start;
    start.context = &local.router;
    Action action = start;
    local.drive(local.store->dispatch(std::move(action)));
    local.settle();
    EXPECT_EQ(local.count("sync.registerApp"), 0);
    // No popup is left and nothing is registered: pairing ends without an error being shown.
    EXPECT_TRUE(local.popups().isEmpty());
    EXPECT_EQ(local.router.currentRouteName(), "LoginWrapperRoute");
  }
}

TEST_F(StartupChainTest, SetAuthRunsTheChainAndItsLoadingPopupClosesOnEveryWayOut) {
  struct Case {
    const char* name;
    pelmo::Json setAuth;
    pelmo::Json status;
    pelmo::Json init;
    pelmo::Json login;
    // success reflects set-auth alone, so it is true whenever set-auth succeeds, even if a later
    // step fails; the route and popups show how the chain ended.
    bool success;
    QString route;
    QStringList popups;
  };
  const pelmo::Json online = ok({{"networkStatus", true}});
  const std::vector<Case> cases = {
      {"set-auth fails", failure(400, "bad"), online, ok(), ok(), false, "LoginWrapperRoute", {}},
      {"status fails",
       ok(),
       failure(503, "down"),
       ok(),
       ok(),
       true,
       "LoginWrapperRoute",
       {"ErrorPopup"}},
      {"no network",
       ok(),
       ok({{"networkStatus", false}}),
       ok(),
       ok(),
       true,
       "LoginWrapperRoute",
       {"ErrorPopup"}},
      {"initialisation fails",
       ok(),
       online,
       failure(500, "x"),
       ok(),
       true,
       "LoginWrapperRoute",
       {"ErrorPopup"}},
      {"login fails",
       ok(),
       online,
       ok(),
       failure(551, "pw"),
       true,
       "LoginWrapperRoute",
       {"LoginErrorPopup"}},
      {"all good", ok(), online, ok(), ok(), true, "HomeRouteWrapper", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppFixture local;
    local.scriptHappyChain();
    // Each case overrides one step of the happy script to make the chain end at that step.
    local.engine.replace("sync.setAuth", c.setAuth);
    local.engine.replace("sync.getStatus", c.status);
    local.engine.replace("device.initDevice", c.init);
    local.engine.replace("sync.login", c.login);
    local.router.replace("LoginWrapperRoute");
    // The three strings become loginId, password and userType in the engine call, with serverIndex
    // 0 added.
    Action action = SetAuthAction{"cafe1", "secret", "store"};
    const PelmoApiRes result = apiResult(local.drive(local.store->dispatch(std::move(action))));
    local.settle();
    EXPECT_EQ(result.isSuccess, c.success);
    EXPECT_EQ(local.paramsOf("sync.setAuth"), (pelmo::Json{{"loginId", "cafe1"},
                                                           {"password", "secret"},
                                                           {"userType", "store"},
                                                           {"serverIndex", 0}}));
    EXPECT_EQ(local.router.currentRouteName(), c.route);
    // Only an error popup can remain, because the loading popup shown for set-auth is gone on
    // every path.
    EXPECT_EQ(local.popups(), c.popups);
  }
}

TEST_F(StartupChainTest, StateChangeEventsRecheckPauseOrReloadTheMenu) {
  app.scriptHappyChain();
  runChain();
  CartController& cart = CartController::to();
  ItemMd latte = ItemMd::fromJson(menuEntry("latte", "G1", 4500));
  ItemMd green = ItemMd::fromJson(menuEntry("green", "G2", 4000));
  // gone is in group G9, which never appears in the reloaded item list.
  ItemMd gone = ItemMd::fromJson(menuEntry("unlisted", "G9", 1000));

  struct Case {
    const char* name;
    pelmo::Json event;
    QStringList sent;
  };
  // sent holds only the commands caused by that one event: pause and resume recheck the pause,
  // menuDownload reloads groups and items, and everything else, including an event that is not a
  // map, sends nothing.
  const std::vector<Case> cases = {
      {"pause", {{"state", "pause"}, {"remainingMinutes", 5}}, {"device.isPaused"}},
      {"resume", {{"state", "resume"}}, {"device.isPaused"}},
      {"all download", {{"state", "allDownload"}}, {}},
      {"unknown state", {{"state", "later"}}, {}},
      {"no state", {{"other", 1}}, {}},
      {"not a map", "menuDownload", {}},
      {"menu download", {{"state", "menuDownload"}}, {"item.menuGroupList", "item.menuItemList"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Before the menu download, the basket is filled and Tea is selected, so the checks after the
    // loop can see what the reload resets.
    if (std::string(c.name) == "menu download") {
      cart.addItemToBasket(latte, 1, std::nullopt, true);
      cart.addItemToBasket(green, 1, std::nullopt, true);
      cart.addItemToBasket(gone, 1, std::nullopt, true);
      CategoryMd tea = CategoryMd::fromJson(category("G2", "Tea", 2));
      // The extra true on latte's entry is what makes it the sold-out line that the reload removes
      // from the basket.
      app.engine.replace("item.menuItemList",
                         ok(pelmo::Json::array({menuEntry("latte", "G1", 4500, true),
                                                menuEntry("green", "G2", 4000)})));
      app.drive(cart.setCategory(tea));
    }
    // Calls are counted from here, so only those caused by this event are compared.
    const std::size_t before = app.engine.calls().size();
    app.engine.sendEvent("STATE_CHANGE", c.event);
    app.settle();
    QStringList sent;
    for (std::size_t at = before; at < app.engine.calls().size(); ++at)
      sent << app.engine.calls()[at].method;
    EXPECT_EQ(sent, c.sent);
  }
  // After the menu download: the all-items entry leads and is selected, all items listed,
  // the now sold-out line is gone and the unlisted one stays.
  EXPECT_EQ(app.paramsOf("item.menuItemList", app.count("item.menuItemList") - 1),
            (pelmo::Json{{"menuGroupId", nullptr}}));
  // The selection falls back to the all-items entry, although Tea was selected before the event.
  EXPECT_EQ(cart.selectedCategory(), CategoryMd::all());
  EXPECT_EQ(app.store->state().menuState.categories.first(), CategoryMd::all());
  EXPECT_EQ(app.store->state().menuState.categories.size(), 3);
  QStringList left;
  for (const ItemMd& line : cart.basket()) left << line.item.itemId;
  // Basket order is kept: latte is removed, green stays, and unlisted stays even though it is
  // absent from the new list.
  EXPECT_EQ(left, (QStringList{"green", "unlisted"}));
}

}  // namespace
}  // namespace kiosk
