// The admin settings controller on a scripted engine: loading from the settings and the
// boxes, saving, and the pause check on the manual clock.
#include "controllers/AdminController.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/PlatformInfo.h"
#include "testing/AppFixture.h"

namespace kiosk {
namespace {

using namespace kiosk::testing;
using namespace std::chrono_literals;

// Each test gets its own `app` fixture, with its scripted engine, store, router and manual timers;
// the cases inside a test build a further `AppFixture` so that every case loads on its own.
class AdminControllerTest : public ::testing::Test {
 protected:
  // A load with screen type "0" switches the layout held by `AppLayout` to vertical, and that
  // setting outlives the fixture, so every test puts the horizontal layout back for the next one.
  void TearDown() override { AppLayout::setHorizontalLayout(true); }

  // Loads the settings with the admin init, as the start-up chain does.
  void load(const pelmo::Json& settings) {
    // The load's own writes (the locale and the receipt port it seeds) go to "settings.set", so
    // that call must also answer ok or the init stops early.
    app.engine.replace("settings.get", ok(settings));
    app.engine.replace("settings.set", ok());
    Action action = GetAppSettingsAction{true};
    // `drive` runs the dispatch to its end; `settle` then gives the work the load queued a chance
    // to finish before the fields are read.
    app.drive(app.store->dispatch(std::move(action)));
    app.settle();
  }
  // The one-entry maps of the "settings.set" calls, from the nth call on.
  std::vector<pelmo::Json> settingsWrites(std::size_t from = 0) const {
    std::vector<pelmo::Json> writes;
    // Only calls at index `from` or later count, so a test can note `calls().size()` before an
    // action and see just the writes that action caused.
    for (std::size_t at = from; at < app.engine.calls().size(); ++at) {
      if (app.engine.calls()[at].method == "settings.set")
        writes.push_back(app.engine.calls()[at].params);
    }
    return writes;
  }
  AppFixture app;
};

TEST_F(AdminControllerTest, InitFillsEveryFieldFromTheSettingsAndTheBoxes) {
  AdminController& admin = AdminController::to();
  QSignalSpy updated(&admin, &AdminController::updated);
  pelmo::Json settings = validSettings();
  // Screen type "0" gives layout number 0 and the vertical layout, which the portrait orientations
  // at the end of this block confirm.
  settings["kiosk.screen.type"] = "0";
  load(settings);

  EXPECT_EQ(admin.storeNameField, "Cafe One");
  EXPECT_EQ(admin.ceoNameField, "Kim");
  EXPECT_EQ(admin.primaryAddressField, "1 Main St");
  EXPECT_EQ(admin.detailAddressField, "2F");
  EXPECT_EQ(admin.businessNumberField, "123-45-67890");
  EXPECT_EQ(admin.telNumberField, "02-000-0000");
  EXPECT_EQ(admin.orderStartNumberField, "1");
  EXPECT_EQ(admin.orderLastNumberField, "9999");
  EXPECT_EQ(admin.receiptPrinterField, "1");
  EXPECT_TRUE(admin.isPointOn);
  EXPECT_FALSE(admin.isSmsOn);
  EXPECT_EQ(admin.returnTime, 90);
  EXPECT_TRUE(admin.isEnglishOn);
  EXPECT_TRUE(admin.isKoreanOn);
  EXPECT_FALSE(admin.isJapaneseOn);
  EXPECT_EQ(admin.language, Languages::ko);
  EXPECT_EQ(AppIntl::currentLocale(), "ko");
  EXPECT_EQ(admin.deviceSize.layoutNumber, 0);
  EXPECT_FALSE(AppLayout::isHorizontalLayout());
  EXPECT_EQ(admin.preferredOrientations, (QStringList{"portraitUp", "portraitDown"}));
  // At least two "init" announcements are expected: one for the language and one for the layout.
  EXPECT_GE(updated.count(), 2) << "the language and the layout rebuild the root";
  ASSERT_EQ(admin.paymentMethods.size(), 2);
  EXPECT_EQ(admin.defaultPaymentMethod->paymentMethodCode, "CARD01");
  // With no choice saved before, the selected method is the default one, the first of the two
  // loaded.
  EXPECT_EQ(admin.selectedPaymentMethod, admin.defaultPaymentMethod);
  EXPECT_EQ(LocalBoxClient::getBaudRate(), std::optional<QString>("9600"))
      << "an empty baud-rate box is seeded";
  EXPECT_EQ(admin.receiptPortName, LocalBoxClient::defaultPort());
  // The receipt port is written as a single two-entry map, name and speed together, not as two
  // separate writes.
  const std::vector<pelmo::Json> writes = settingsWrites();
  EXPECT_NE(std::find(writes.begin(), writes.end(),
                      pelmo::Json{{"printer.receipt.portName", admin.receiptPortName.toStdString()},
                                  {"printer.receipt.portSpeed", "9600"}}),
            writes.end());
  EXPECT_NE(std::find(writes.begin(), writes.end(), pelmo::Json{{"locale.language", "KOR"}}),
            writes.end());

  struct Case {
    const char *screen, *languages, *locale;
    bool horizontal;
    bool en, ko, ja, zh;
    Languages language;
    const char* written;
  };
  // Each row gives screen, supportedLanguage, stored locale, then the expected layout, the
  // en/ko/ja/zh flags, the language and the locale code written back. In row two the unknown "XYZ"
  // counts as Korean, both in the list and as the locale, so "KOR" is written.
  const std::vector<Case> cases = {
      {"1", "ENG", "ENG", true, true, false, false, false, Languages::en, "ENG"},
      {"0", "ENG,KOR,XYZ", "XYZ", false, true, true, false, false, Languages::ko, "KOR"},
      {"1", "JPN,CHN", "CHN", true, false, false, true, true, Languages::zh, "CHN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.languages);
    AppFixture local;
    AdminController& fresh = AdminController::to();
    pelmo::Json map = validSettings();
    map["kiosk.screen.type"] = c.screen;
    map["kiosk.supportedLanguage"] = c.languages;
    map["locale.language"] = c.locale;
    // An empty payment list leaves both the default and the selected method unset, which the last
    // two checks of the loop confirm.
    map["payments"] = pelmo::Json::array();
    local.engine.replace("settings.get", ok(map));
    local.engine.replace("settings.set", ok());
    Action action = GetAppSettingsAction{true};
    local.drive(local.store->dispatch(std::move(action)));
    local.settle();
    EXPECT_EQ(AppLayout::isHorizontalLayout(), c.horizontal);
    EXPECT_EQ(fresh.preferredOrientations.first(), c.horizontal ? "landscapeLeft" : "portraitUp");
    EXPECT_EQ(fresh.isEnglishOn, c.en);
    EXPECT_EQ(fresh.isKoreanOn, c.ko);
    EXPECT_EQ(fresh.isJapaneseOn, c.ja);
    EXPECT_EQ(fresh.isChineseOn, c.zh);
    EXPECT_EQ(fresh.language, c.language);
    // The locale is normalised and written back as the first "settings.set" of each load, ahead of
    // any other write.
    EXPECT_EQ(local.paramsOf("settings.set", 0), (pelmo::Json{{"locale.language", c.written}}));
    EXPECT_FALSE(fresh.defaultPaymentMethod.has_value());
    EXPECT_FALSE(fresh.selectedPaymentMethod.has_value());
  }
}

TEST_F(AdminControllerTest, UnusableAddressReturnTimeOrScreenTypeDoNotStopTheLoad) {
  struct Case {
    const char* name;
    const char* key;
    pelmo::Json value;
  };
  // Each case breaks a single key of otherwise valid settings; the rest of the load must still
  // fill the other fields.
  const std::vector<Case> cases = {
      {"empty address", "store.primaryAddress", ""},
      {"address not JSON", "store.primaryAddress", "1 Main St"},
      {"address a list", "store.primaryAddress", "[1,2]"},
      {"address entry not a text", "store.primaryAddress", R"({"primary":1,"detail":"2F"})"},
      {"return time with a unit", "kiosk.returnTime", "60s"},
      {"return time empty", "kiosk.returnTime", ""},
      {"screen type a word", "kiosk.screen.type", "wide"},
      {"screen type without layout", "kiosk.screen.type", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppFixture local;
    AdminController& admin = AdminController::to();
    // These presets tell a kept value apart from a loaded one. `changeAppSizeTemp(1)` gives layout
    // number 0 (the save test writes screen type "0" after it), while the valid settings hold "1".
    // So a kept layout shows as 0 and a loaded one as 1, and likewise 75 against 90 for the return
    // time.
    admin.returnTime = 75;
    admin.changeAppSizeTemp(1);
    admin.primaryAddressField = "old";
    pelmo::Json map = validSettings();
    map[c.key] = c.value;
    local.engine.replace("settings.get", ok(map));
    local.engine.replace("settings.set", ok());
    Action action = GetAppSettingsAction{true};
    local.drive(local.store->dispatch(std::move(action)));
    local.settle();
    const bool address = std::string(c.key) == "store.primaryAddress";
    // A bad address clears both address fields instead of keeping "old", unlike a bad return time
    // or screen type, which keep their earlier values.
    EXPECT_EQ(admin.primaryAddressField, address ? "" : "1 Main St");
    EXPECT_EQ(admin.returnTime, std::string(c.key) == "kiosk.returnTime" ? 75 : 90);
    EXPECT_EQ(admin.deviceSize.layoutNumber, std::string(c.key) == "kiosk.screen.type" ? 0 : 1);
    EXPECT_EQ(admin.paymentMethods.size(), 2) << "the rest loads";
    EXPECT_TRUE(admin.isEnglishOn);
    EXPECT_EQ(LocalBoxClient::getBaudRate(), std::optional<QString>("9600"));
  }
}

TEST_F(AdminControllerTest, SaveWritesInOrderReloadsRunsTheChainAndClosesOneRoute) {
  app.scriptHappyChain();
  load(validSettings());
  AdminController& admin = AdminController::to();
  admin.isSmsOn = true;
  admin.isPointOn = false;
  admin.changeTimeDurationTemp(120);
  admin.changeAppSizeTemp(1);
  admin.orderStartNumberField = "10";
  admin.orderLastNumberField = "500";
  admin.changeLanguageTemp(false, Languages::ko);
  admin.changeLanguageTemp(false, Languages::en);
  admin.changeLanguageTemp(true, Languages::zh);
  admin.changeLanguageTemp(true, Languages::en);
  admin.changeBaudRate("19200");
  admin.changePaymentMethodTemp(admin.paymentMethods[1]);
  app.router.replace("HomeRouteWrapper");
  app.router.push("CartRouteWrapper");
  app.router.pushServicePage("AdminSettingsPage");

  const std::size_t before = app.engine.calls().size();
  app.drive(admin.onSave());
  app.settle();

  std::vector<pelmo::Json> writes = settingsWrites(before);
  // Only the first eight writes are compared; the chain that runs after the reload may add more
  // writes behind them.
  ASSERT_GE(writes.size(), 8u);
  writes.resize(8);
  // The language list follows the order of the language lists, not the order of the ticks. zh was
  // ticked before en, yet "ENG,CHN" is written. The new speed 19200 travels in the same map as the
  // port name.
  const std::vector<pelmo::Json> expected = {
      {{"kiosk.sms.type", "1"}},
      {{"kiosk.point.type", "0"}},
      {{"kiosk.returnTime", "120"}},
      {{"kiosk.screen.type", "0"}},
      {{"kiosk.pagerNumber.start", "10"}},
      {{"kiosk.pagerNumber.end", "500"}},
      {{"kiosk.supportedLanguage", "ENG,CHN"}},
      {{"printer.receipt.portName", admin.receiptPortName.toStdString()},
       {"printer.receipt.portSpeed", "19200"}},
  };
  EXPECT_EQ(writes, expected);
  QStringList after;
  for (std::size_t at = before; at < app.engine.calls().size(); ++at)
    after << app.engine.calls()[at].method;
  // The settings are read again after the writes, and "sync.getStatus" comes straight after that
  // read.
  const qsizetype reload = after.indexOf("settings.get");
  ASSERT_GE(reload, 0);
  EXPECT_EQ(after.indexOf("sync.getStatus"), reload + 1) << "the reload, then the chain";
  EXPECT_FALSE(admin.isSaving);
  EXPECT_EQ(app.router.currentRouteName(), "HomeRouteWrapper")
      << "the chain and the save each closed one route";
  // Home, Cart and the settings page were stacked; the save and the chain each closed one page,
  // which leaves only Home.
  EXPECT_EQ(app.router.entries().size(), 1u);
  EXPECT_EQ(admin.defaultPaymentMethod->paymentMethodCode, "QR02")
      << "the chosen default outlives the chain's reload";
  EXPECT_EQ(admin.selectedPaymentMethod, admin.defaultPaymentMethod);
  EXPECT_EQ(LocalBoxClient::getPaymentMethod(), "QR02");
  EXPECT_EQ(LocalBoxClient::getMotionGraphicImg(), admin.payGifPath);

  // With every language off the list is written empty.
  for (Languages which : {Languages::en, Languages::ko, Languages::ja, Languages::zh})
    admin.changeLanguageTemp(false, which);
  const std::size_t second = app.engine.calls().size();
  app.drive(admin.onSave());
  app.settle();
  bool emptyWritten = false;
  for (const pelmo::Json& write : settingsWrites(second))
    emptyWritten |= write == pelmo::Json{{"kiosk.supportedLanguage", ""}};
  EXPECT_TRUE(emptyWritten);

  // A store that no longer offers the chosen method gives the first one again.
  pelmo::Json fewer = validSettings();
  // With only "CARD01" left in the store's list, the saved "QR02" no longer matches, so the
  // default falls back to the first method offered.
  fewer["payments"] = pelmo::Json::array({paymentMethod("CARD01")});
  load(fewer);
  EXPECT_EQ(admin.defaultPaymentMethod->paymentMethodCode, "CARD01");
  // A log-out forgets the choice with the other boxes.
  LocalBoxClient::clearAll();
  EXPECT_FALSE(LocalBoxClient::getPaymentMethod().has_value());
}

TEST_F(AdminControllerTest, PauseCheckShowsOnePopupRechecksAndClosesExactlyIt) {
  AdminController& admin = AdminController::to();
  app.router.replace("CartRouteWrapper");
  // A success from "device.isPaused" means paused; the 500 "running" failure used further down
  // means the kiosk runs.
  app.engine.replace("device.isPaused", ok());

  // The check's task is not awaited; `processEvents` lets it run up to its first wait.
  admin.checkTerminalState();
  QCoreApplication::processEvents();
  EXPECT_TRUE(admin.isPaused);
  // A pause sends the screens home at once, well before the popup appears.
  EXPECT_EQ(app.router.currentRouteName(), "HomeRouteWrapper");
  EXPECT_TRUE(app.popups().isEmpty()) << "the popup waits 200 ms";
  app.timers->advance(199ms);
  EXPECT_TRUE(app.popups().isEmpty());
  app.timers->advance(1ms);
  EXPECT_EQ(app.popups(), QStringList{"PopupAppPaused"});
  EXPECT_FALSE(app.router.entries().back().dismissible);

  // Paused again: nothing changes (no second popup, no route change, one timer).
  app.router.push("CartRouteWrapper");
  const auto entries = app.router.entries().size();
  admin.checkTerminalState();
  app.settle(200ms);
  EXPECT_EQ(app.router.entries().size(), entries);
  EXPECT_EQ(app.router.currentRouteName(), "CartRouteWrapper");
  app.router.back();
  EXPECT_EQ(app.popups(), QStringList{"PopupAppPaused"});

  // A resume closes it; a new pause opens a fresh one.
  app.engine.replace("device.isPaused", failure(500, "running"));
  admin.checkTerminalState();
  app.settle(0ms);
  // The resume ends the re-check timer and closes the popup without waiting for the 200 ms delay.
  EXPECT_FALSE(admin.hasPauseTimer());
  EXPECT_TRUE(app.popups().isEmpty());
  app.engine.replace("device.isPaused", ok());
  admin.checkTerminalState();
  app.settle(200ms);
  ASSERT_EQ(app.popups(), QStringList{"PopupAppPaused"});
  // While the pause lasts, each 60 s on the manual clock brings one more call, and the popup is
  // not opened again.
  const int checks = app.count("device.isPaused");
  app.timers->advance(60s);
  app.settle(0ms);
  EXPECT_EQ(app.count("device.isPaused"), checks + 1) << "re-checked every 60 s";
  EXPECT_EQ(app.popups(), QStringList{"PopupAppPaused"});

  // An error popup above the pause popup stays when the pause ends.
  RunPelmoApi::showErrorPopup("unrelated", "test");
  app.engine.replace("device.isPaused", failure(500, "running"));
  app.timers->advance(60s);
  app.settle(0ms);
  EXPECT_FALSE(admin.isPaused);
  EXPECT_FALSE(admin.hasPauseTimer());
  EXPECT_EQ(app.popups(), QStringList{"ErrorPopup"});
  EXPECT_EQ(app.router.currentRouteName(), "HomeRouteWrapper");

  // Not paused with no popup: the screens stay; no timer runs any more.
  const auto stack = app.router.entries().size();
  admin.checkTerminalState();
  app.timers->advance(120s);
  app.settle(0ms);
  EXPECT_EQ(app.router.entries().size(), stack);
  // The three extra calls are the re-check at 421, the one at 429 that found the resume, and the
  // explicit check at 438. The 120 s advance adds none, which shows that no timer is left running.
  EXPECT_EQ(app.count("device.isPaused"), checks + 3);
}

// A resume that arrives inside the 200 ms before the popup opens cancels that popup, and it also
// ends the re-check timer.
TEST_F(AdminControllerTest, AResumeDuringThePopupDelayShowsNoPopup) {
  AdminController& admin = AdminController::to();
  app.engine.replace("device.isPaused", ok());
  admin.checkTerminalState();
  QCoreApplication::processEvents();
  app.engine.replace("device.isPaused", failure(500, "running"));
  admin.checkTerminalState();
  QCoreApplication::processEvents();
  app.timers->advance(200ms);
  app.settle(0ms);
  EXPECT_TRUE(app.popups().isEmpty());
  EXPECT_FALSE(admin.hasPauseTimer());
}

}  // namespace
}  // namespace kiosk
