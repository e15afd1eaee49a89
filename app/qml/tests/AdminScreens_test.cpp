// The admin screens offscreen on a scripted engine at both design sizes: PIN entry, the main
// page, the tab pages with the store and kiosk settings, and the returns pages.
#include <gtest/gtest.h>

#include <QColor>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <QTest>

#include "AdminScreens.h"
#include "Scaler.h"
#include "ScreenCheck.h"
#include "boxes/LocalBoxClient.h"
#include "controllers/RefundController.h"
#include "intl/AppIntl.h"
#include "platform/PlatformInfo.h"
#include "testing/AppFixture.h"
#include "testing/KioskHarness.h"

namespace kiosk {
namespace {

using testing::KioskHarness;
using testing::ok;
using testing::failure;
using testing::validSettings;

// Object names of the same admin screens in each layout, so that one test body can drive both
// layouts.
struct AdminLayout {
  bool horizontal;
  const char* pinPopup;
  const char* mainPage;
  const char* tabPage;
  const char* returnPage;
};
// The order matters: the tests take index 0 as the horizontal layout and index 1 as the vertical
// one.
const std::vector<AdminLayout> kAdminLayouts = {
    {true, "AdminLoginPage", "AdminMainPage", "AdminTabPage", "AdminReturnPage"},
    {false, "Admin21vLoginPage", "Admin21vMainPage", "Admin21vInfoTabBar", "Admin21vReturnPage"},
};

// Each test starts its own KioskHarness. The fixture owns only what outlives a kiosk: the
// local-box directory, the admin clock and the global layout flag.
class AdminScreensTest : public ::testing::Test {
 protected:
  // The local-box client is opened on a fresh temporary directory, so stored values such as the
  // baud rate or the PIN lock start empty in every test.
  void SetUp() override {
    AppIntl::resetForTests();
    ASSERT_TRUE(boxes.isValid());
    LocalBoxClient::init(boxes.path());
    // A fixed admin clock keeps the date that the main page shows the same on every run.
    AdminScreens::setClock([] { return QDateTime(QDate(2026, 3, 5), QTime(23, 59, 30)); });
  }
  // Restores the horizontal layout because `start` switches the global layout per case. Later
  // tests would otherwise begin in the last layout used.
  void TearDown() override {
    AdminScreens::setClock({});
    LocalBoxClient::close();
    AppIntl::resetForTests();
    AppLayout::setHorizontalLayout(true);
  }

  // Starts the kiosk in the layout with the settings in the store, on the home route.
  void start(KioskHarness& kiosk, const AdminLayout& layout,
             pelmo::Json settings = validSettings()) {
    // The global layout is switched before the settings reach the store, so the kiosk starts in
    // the layout under test.
    AppLayout::setHorizontalLayout(layout.horizontal);
    LocalBoxClient::clearAll();
    // Device size index 0 belongs to the horizontal layout and index 1 to the vertical one.
    kiosk.admin.deviceSize = Constants::availableDeviceSizes().at(layout.horizontal ? 0 : 1);
    settings["kiosk.screen.type"] = layout.horizontal ? "1" : "0";
    // The PIN is read from the same settings the store receives. Later tests type 1234 as the
    // right PIN.
    kiosk.adminPin = QString::fromStdString(settings["kiosk.adminPin"].get<std::string>());
    // Every settings group is parsed from the one JSON object, so the store's model matches what
    // `settings.get` answers below.
    const AppSettingsMd model{StoreSettings::fromJson(settings),   WebKassaSettings::fromJson(settings),
                              SystemSettings::fromJson(settings),  DeviceSettings::fromJson(settings),
                              PosSettings::fromJson(settings),     LocaleSettings::fromJson(settings),
                              PrinterSettings::fromJson(settings), PaymentsSettings::fromJson(settings),
                              APPSettings::fromJson(settings),     KioskSettings::fromJson(settings)};
    Action update = UpdatePelmoStateAction{std::nullopt, model};
    // Waited on, so the store already holds the settings when the kiosk starts.
    QCoro::waitFor(kiosk.store->dispatch(std::move(update)));
    kiosk.admin.setOfferedLanguages(model.kioskSettings.supportedLanguage);  // as the admin's init
    // Scripted answers are registered before the start, which sends these commands.
    kiosk.engine.answer("settings.set", ok());
    kiosk.engine.answer("settings.get", ok(settings));
    ASSERT_TRUE(kiosk.start());
    // Offscreen resizes land later: wait for the design size before any tap.
    const int width = layout.horizontal ? 1024 : 1080, height = layout.horizontal ? 600 : 1920;
    ASSERT_TRUE(kiosk.until([&] {
      return kiosk.window->isExposed() && kiosk.window->width() == width && kiosk.window->height() == height &&
             kiosk.window->contentItem()->height() == height;
    }));
    // After its first frame the root page starts the device, which the scripted engine
    // refuses with an error popup. Let that popup come on the root page, which the home route
    // replaces: on a slow machine it would otherwise open late, above the home page.
    ASSERT_TRUE(kiosk.until([&] { return kiosk.router.topPopup(QStringLiteral("ErrorPopup")).has_value(); }));
    // The navigation must know the router before the home route replaces the root page.
    kiosk.navigation->registerContext(&kiosk.router);
    kiosk.router.replace("HomeRouteWrapper");
    quiet(kiosk);
  }
  // The router refuses the admin route without an unlocked pass (see the PIN test), so the unlock
  // comes first. The wait ends only once the main page is visible at full window height.
  void openAdmin(KioskHarness& kiosk, const AdminLayout& layout) {
    ASSERT_TRUE(kiosk.access->unlock(kiosk.adminPin));
    ASSERT_TRUE(kiosk.router.push("AdminRouteWrapper"));
    ASSERT_TRUE(kiosk.until([&] {
      QQuickItem* page = kiosk.find(layout.mainPage);
      return page && page->isVisible() && page->height() == kiosk.window->height();
    }));
    quiet(kiosk);
  }
  // From the home route to the kiosk-settings tab, its reload done.
  void openSettingsTab(KioskHarness& kiosk, const AdminLayout& layout) {
    start(kiosk, layout);
    openAdmin(kiosk, layout);
    kiosk.router.pushServicePage(layout.tabPage, {{"currentTab", 1}});
    ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, "settingsSave") && kiosk.admin.returnTime == 90; }));
    quiet(kiosk);
  }
  // A zero width counts as not shown, so items still laid out at size zero are not tapped.
  static bool shown(KioskHarness& kiosk, const QString& name) {
    QQuickItem* item = kiosk.find(name);
    return item && item->isVisible() && item->width() > 0;
  }
  // Scrolls the closest flickable around the item so that the item is in view.
  static void reveal(QQuickItem* item) {
    for (QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
      if (!at->inherits("QQuickFlickable")) continue;
      const qreal top = item->mapToItem(at, QPointF(0, 0)).y() + at->property("contentY").toReal();
      const qreal most = std::max<qreal>(0, at->property("contentHeight").toReal() - at->height());
      at->setProperty("contentY", std::clamp<qreal>(top - 20, 0, most));
      QCoreApplication::processEvents();
      return;
    }
  }
  // Lets the start hooks (text reloads, the controller's reload and the rebuild it
  // announces) run out: until no command was sent for a while and the frames were drawn.
  static void quiet(KioskHarness& kiosk) {
    std::size_t last = 0;
    int still = 0;
    kiosk.until([&] {
      kiosk.timers->advance(std::chrono::milliseconds(100));
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      still = kiosk.engine.calls().size() == last ? still + 1 : 0;
      last = kiosk.engine.calls().size();
      return still >= 15;
    }, 8000);
  }
  // Waits until the item's place on the screen holds still (layouts settle over a few
  // passes of the loop, later under load).
  static void steady(KioskHarness& kiosk, QQuickItem* item) {
    QRectF last;
    int still = 0;
    kiosk.until([&] {
      QCoreApplication::processEvents();
      const QRectF now = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
      still = now == last && now.width() > 0 ? still + 1 : 0;
      last = now;
      return still >= 3;
    }, 2000);
  }
  // Reveals the item and waits for it to stop moving, then clicks its centre in scene coordinates.
  // A null item fails the assertion and returns from this helper only.
  static void click(KioskHarness& kiosk, QQuickItem* item) {
    ASSERT_TRUE(item);
    reveal(item);
    steady(kiosk, item);
    const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
  }
  // Waits until the named item is shown, and names it in the failure message.
  void click(KioskHarness& kiosk, const QString& name) {
    ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, name); })) << name.toStdString();
    click(kiosk, kiosk.find(name));
  }
  // Runs the loop, moving the manual clock on, until the predicate holds.
  template <class Predicate>
  static bool settle(KioskHarness& kiosk, Predicate done) {
    return kiosk.until([&] {
      kiosk.timers->advance(std::chrono::milliseconds(100));
      return done();
    });
  }
  // The parameters of the last call of the command (null when none).
  static pelmo::Json lastParams(KioskHarness& kiosk, const QString& method) {
    for (auto at = kiosk.engine.calls().rbegin(); at != kiosk.engine.calls().rend(); ++at)
      if (at->method == method) return at->params;
    return nullptr;
  }
  // Counts calls of the method. With a key given, only calls whose parameters hold that key are
  // counted, which tells apart the different `settings.set` writes.
  static int count(KioskHarness& kiosk, const QString& method, const char* key = nullptr) {
    int found = 0;
    for (const auto& call : kiosk.engine.calls())
      found += call.method == method && (!key || call.params.contains(key)) ? 1 : 0;
    return found;
  }

  QTemporaryDir boxes;
};

// The PIN popup in both layouts: masking, the length cap, clearing, wrong entries, closing and
// reopening, one successful entry, and that the PIN never reaches the log.
TEST_F(AdminScreensTest, PinEntryMasksCapsAndOpensTheAdminRouteOnlyOnTheExactPin) {
  for (const AdminLayout& layout : kAdminLayouts) {
    SCOPED_TRACE(layout.pinPopup);
    KioskHarness kiosk;
    start(kiosk, layout);
    QStringList logged;
    AppLog::setEnabled(true);
    AppLog::setSink([&](AppLog::Level, const QString& tag, const QString& text) { logged << tag + text; });

    // The popup's id is kept to check later whether it is still open.
    const int popup = kiosk.router.openPopup(layout.pinPopup, {}, false);
    ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, "pinEntry"); }));
    quiet(kiosk);
    const auto entry = [&] { return kiosk.find("pinEntry")->property("text").toString(); };
    const auto press = [&](const QString& label) { click(kiosk, "pinKey_" + label); };

    // Each digit shows as one star; C removes the last one and 지움 empties the entry.
    for (const char* key : {"1", "2", "3"}) press(key);
    EXPECT_EQ(entry(), "***");
    press("C");
    EXPECT_EQ(entry(), "**");
    press("지움");
    EXPECT_EQ(entry(), "");
    press("C");
    press("지움");
    EXPECT_EQ(entry(), "") << "on an empty entry both change nothing";
    // Five digits on a four-digit PIN leave four stars.
    for (const char* key : {"1", "2", "3", "4", "5"}) press(key);
    EXPECT_EQ(entry(), "****") << "capped at the PIN's length";
    // The PIN is changed while the popup is open: a cap of two shows that the length is read on
    // each press, not at opening.
    kiosk.adminPin = "12";
    press("지움");
    for (const char* key : {"1", "2", "3"}) press(key);
    EXPECT_EQ(entry(), "**") << "the cap is read at each press";
    kiosk.adminPin = "1234";

    // Wrong and partial entries empty the entry; the popup and the route stay.
    for (const QStringList& typed : {QStringList{"1", "2", "3", "5"}, QStringList{"1", "2"}, QStringList{}}) {
      press("지움");
      for (const QString& key : typed) press(key);
      click(kiosk, "pinConfirm");
      EXPECT_EQ(entry(), "");
      EXPECT_TRUE(kiosk.router.isOpen(popup));
      EXPECT_EQ(kiosk.router.currentRouteName(), "HomeRouteWrapper");
    }
    // A tap at the window corner lies outside the popup.
    QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, QPoint(3, 3));
    QCoreApplication::processEvents();
    EXPECT_TRUE(kiosk.router.isOpen(popup)) << "a tap beside it does not close it";

    // A digit is typed before cancelling, so the reopened popup being empty shows a reset rather
    // than an untouched entry.
    press("1");
    click(kiosk, "pinCancel");
    ASSERT_TRUE(kiosk.until([&] { return !kiosk.router.isOpen(popup); }));
    const int again = kiosk.router.openPopup(layout.pinPopup, {}, false);
    ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, "pinEntry"); }));
    EXPECT_EQ(entry(), "") << "each opening starts empty";
    for (const char* key : {"1", "2", "3", "4"}) press(key);
    click(kiosk, "pinConfirm");
    ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, layout.mainPage); }));
    EXPECT_FALSE(kiosk.router.isOpen(again));
    EXPECT_EQ(kiosk.router.currentRouteName(), "AdminRouteWrapper");

    // The pass served that one entry: after leaving, the admin route needs the PIN again.
    click(kiosk, "exitSetup");
    ASSERT_TRUE(kiosk.until([&] { return kiosk.router.currentRouteName() == "HomeRouteWrapper"; }));
    EXPECT_FALSE(kiosk.router.push("AdminRouteWrapper"));
    EXPECT_EQ(kiosk.router.currentRouteName(), "HomeRouteWrapper");

    AppLog::setSink({});
    // Every logged line, tag included, is checked for the PIN.
    for (const QString& line : logged) EXPECT_FALSE(line.contains("1234")) << line.toStdString();
  }
}

// The admin main page: the date from the fixed clock, a button that sends nothing, and the round
// trip to each sub-page with the page torn down on return.
TEST_F(AdminScreensTest, MainPageShowsTheDateAndLeadsToItsPages) {
  for (const AdminLayout& layout : kAdminLayouts) {
    SCOPED_TRACE(layout.mainPage);
    KioskHarness kiosk;
    start(kiosk, layout);
    openAdmin(kiosk, layout);
    EXPECT_EQ(kiosk.find("adminDate")->property("text").toString(), "2026.03.05");

    // The home page below may fetch its pictures meanwhile; nothing else is sent.
    const auto sent = [&] { return kiosk.engine.calls().size() - count(kiosk, "item.downloadImage"); };
    const std::size_t calls = sent();
    const std::size_t depth = kiosk.router.entries().size();
    click(kiosk, "updateInfo");
    EXPECT_EQ(sent(), calls) << "updateInfo does nothing";
    EXPECT_EQ(kiosk.router.entries().size(), depth);

    // Each sub-page is opened from the main page and left with the back button, and the router
    // must return to the depth from before.
    for (const char* page : {layout.returnPage, layout.tabPage}) {
      click(kiosk, page == layout.returnPage ? "cancelManagement" : "basicInfoManagemnet");
      ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, page); })) << page;
      // The vertical returns page searches at once behind its overlay.
      ASSERT_TRUE(settle(kiosk, [&] { return kiosk.router.entries().back().component == page; }));
      EXPECT_EQ(kiosk.router.entries().back().component, page);
      click(kiosk, "adminBack");
      ASSERT_TRUE(kiosk.until([&] { return kiosk.router.entries().size() == depth; })) << page;
      EXPECT_EQ(kiosk.router.entries().back().component, "AdminPageWrapper");
      // The page must be destroyed, not just hidden, and its RefundController must be gone from
      // the global container with it.
      ASSERT_TRUE(kiosk.until([&] { return kiosk.find(page) == nullptr; })) << page << " is destroyed";
      EXPECT_EQ(Container::global().find<RefundController>(), nullptr) << "and took its controller along";
    }
    // The exit and log-out buttons exist only in the vertical layout.
    EXPECT_EQ(kiosk.find("exitProgram") != nullptr, !layout.horizontal);
    EXPECT_EQ(kiosk.find("deleteLoginInfo") != nullptr, !layout.horizontal);
    click(kiosk, "exitSetup");
    ASSERT_TRUE(kiosk.until([&] { return kiosk.router.currentRouteName() == "HomeRouteWrapper"; }));
    EXPECT_EQ(kiosk.router.entries().size(), 1u) << "back to the home page it was opened from";
  }
}

// Named items anywhere in the visual tree, shown or not.
int countNamed(QQuickItem* item, const QString& name) {
  if (!item) return 0;
  int found = item->objectName() == name ? 1 : 0;
  for (QQuickItem* child : item->childItems()) found += countNamed(child, name);
  return found;
}

// Repeated admin visits and log-outs must leave exactly one router entry and one home page item in
// the tree.
TEST_F(AdminScreensTest, AdminVisitsAndLogOutsLeaveOneLiveHomePage) {
  for (const AdminLayout& layout : kAdminLayouts) {
    SCOPED_TRACE(layout.mainPage);
    KioskHarness kiosk;
    start(kiosk, layout);
    const QString home = layout.horizontal ? "MainPage" : "Maink21vPage";
    const auto oneHome = [&] {
      // Flushes pending deferred deletes first, so that pages already on their way out are not
      // counted as live.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return kiosk.router.entries().size() == 1u && kiosk.router.currentRouteName() == "HomeRouteWrapper" &&
             countNamed(kiosk.window->contentItem(), home) == 1;
    };
    ASSERT_TRUE(kiosk.until(oneHome));
    for (int visit = 0; visit < 3; ++visit) {
      SCOPED_TRACE(visit);
      openAdmin(kiosk, layout);
      click(kiosk, "exitSetup");
      EXPECT_TRUE(kiosk.until(oneHome)) << kiosk.router.entries().size() << " entries";
    }
    // Log-out from the admin screens, then the next store's log-in shows its home page.
    kiosk.engine.answer("sync.clearAuth", ok());
    kiosk.engine.answer("sync.setAuth", ok());
    for (int visit = 0; visit < 2; ++visit) {
      SCOPED_TRACE(visit);
      openAdmin(kiosk, layout);
      kiosk.app.login()->logOut();
      ASSERT_TRUE(kiosk.until([&] {
        kiosk.timers->advance(std::chrono::milliseconds(50));  // the calls' loading popup
        return kiosk.router.currentRouteName() == "LoginRouteWrapper";
      }));
      EXPECT_EQ(kiosk.router.entries().size(), 1u) << "nothing of the last store below the login page";
      kiosk.router.replace("HomeRouteWrapper");  // what a successful log-in does
      EXPECT_TRUE(kiosk.until(oneHome)) << kiosk.router.entries().size() << " entries";
    }
  }
}

// The vertical exit and log-out buttons ask for confirmation first. A veil tap or cancel does
// nothing; accepting runs the exit, or the log-out, which is retried after a refusal.
TEST_F(AdminScreensTest, VerticalExitAndLogoutAskFirst) {
  const AdminLayout& layout = kAdminLayouts[1];
  KioskHarness kiosk;
  start(kiosk, layout);
  openAdmin(kiosk, layout);
  const std::size_t depth = kiosk.router.entries().size();

  // A veil tap or cancel closes either confirmation without any action.
  for (const char* button : {"exitProgram", "deleteLoginInfo"}) {
    for (const char* way : {"veil", "cancel"}) {
      click(kiosk, button);
      ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, "confirmMessage"); }));
      if (QString(way) == "veil") {
        steady(kiosk, kiosk.find("confirmVeil"));
        // The window corner lies on the veil outside the message. Waiting for the veil to settle
        // keeps the tap from landing before it covers the screen.
        QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
      } else {
        click(kiosk, "confirmCancel");
      }
      ASSERT_TRUE(kiosk.until([&] { return kiosk.router.entries().size() == depth; })) << button << way;
    }
  }
  // After four dismissed confirmations, neither the exit nor the log-out has run.
  EXPECT_EQ(kiosk.exits->requests, 0);
  EXPECT_EQ(count(kiosk, "sync.clearAuth"), 0);

  click(kiosk, "exitProgram");
  click(kiosk, "confirmAccept");
  EXPECT_EQ(kiosk.exits->requests, 1) << "the program's orderly exit runs";

  // Logout: a refusal changes nothing and the popup stays; success shows the login route
  // with the local boxes emptied.
  kiosk.router.pop();
  // A stored baud rate marks the local boxes, so that emptying them on log-out can be seen.
  LocalBoxClient::setBaudRate("19200");
  // Answers are used in order: the first clearAuth is refused and the second accepted. setAuth
  // fails, as there is no server.
  kiosk.engine.answer("sync.clearAuth", failure(500, "refused"));
  kiosk.engine.answer("sync.clearAuth", ok());
  kiosk.engine.answer("sync.setAuth", failure(500, "no server"));
  click(kiosk, "deleteLoginInfo");
  click(kiosk, "confirmAccept");
  ASSERT_TRUE(settle(kiosk, [&] { return count(kiosk, "sync.clearAuth") == 1; }));
  // Two seconds of manual time pass, so any step the refusal wrongly went on to would have run by
  // the checks below.
  for (int step = 0; step < 20; ++step) {
    kiosk.timers->advance(std::chrono::milliseconds(100));
    QCoreApplication::processEvents();
  }
  // Log-out sends clearAuth with an empty object as its parameters.
  EXPECT_EQ(lastParams(kiosk, "sync.clearAuth"), pelmo::Json::object());
  EXPECT_TRUE(shown(kiosk, "confirmMessage")) << "the popup stays after a refusal";
  EXPECT_EQ(kiosk.router.currentRouteName(), "AdminRouteWrapper");
  EXPECT_EQ(LocalBoxClient::getBaudRate(), "19200");

  click(kiosk, "confirmAccept");
  ASSERT_TRUE(settle(kiosk, [&] { return kiosk.router.currentRouteName() == "LoginRouteWrapper"; }));
  EXPECT_EQ(count(kiosk, "sync.clearAuth"), 2);
  EXPECT_FALSE(LocalBoxClient::getBaudRate().has_value());
  EXPECT_TRUE(kiosk.admin.paymentMethods.isEmpty());
  EXPECT_EQ(kiosk.find("confirmMessage"), nullptr) << "the popup went with the admin page";
}

// The store-info tab reloads the controller exactly once per opening, shows the store's fields
// read-only, and always opens on its first tab.
TEST_F(AdminScreensTest, TabPagesLoadOncePerOpeningAndShowTheStoreReadOnly) {
  for (const AdminLayout& layout : kAdminLayouts) {
    SCOPED_TRACE(layout.tabPage);
    KioskHarness kiosk;
    pelmo::Json settings = validSettings();
    // An empty phone number checks the "-" placeholder.
    settings["store.telNumber"] = "";
    start(kiosk, layout, settings);
    openAdmin(kiosk, layout);
    // The flag is cleared so that its return to true marks the controller's reload on opening.
    kiosk.admin.isPointOn = false;
    click(kiosk, "basicInfoManagemnet");
    ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, layout.tabPage) && kiosk.admin.isPointOn; }))
        << "the opening reloads the controller";
    // Each reload sends one settings write holding `locale.language`, so that write counts the
    // reloads.
    const int loads = count(kiosk, "settings.set", "locale.language");
    EXPECT_EQ(loads, 1);
    // Plain and keyed `update()` calls redraw the page, and must not reload.
    kiosk.admin.update();
    kiosk.admin.update({"other"});
    QCoreApplication::processEvents();
    EXPECT_EQ(count(kiosk, "settings.set", "locale.language"), loads) << "never per redraw";
    EXPECT_EQ(kiosk.find("adminTabs")->property("currentIndex").toInt(), 0);

    QQuickItem* name = kiosk.find("field_storeName");
    ASSERT_TRUE(name);
    QQuickItem* text = KioskHarness::findIn(name, "field");
    EXPECT_EQ(text->property("text").toString(), "Cafe One");
    EXPECT_TRUE(text->property("readOnly").toBool());
    QQuickItem* phone = KioskHarness::findIn(kiosk.find("field_phoneNumber"), "field");
    EXPECT_EQ(phone->property("text").toString(), "");
    EXPECT_EQ(phone->property("placeholderText").toString(), "-");
    EXPECT_EQ(KioskHarness::findIn(kiosk.find("field_address"), "field")->property("text").toString(), "1 Main St");

    // Only the horizontal layout has the point and message switches, and a tap changes the
    // controller's flag without a save.
    if (layout.horizontal) {
      click(kiosk, "switch_earnPoints");
      EXPECT_FALSE(kiosk.admin.isPointOn) << "the switch sets the flag at once";
      click(kiosk, "switch_kakaoMessage");
      EXPECT_TRUE(kiosk.admin.isSmsOn);
    } else {
      EXPECT_EQ(kiosk.find("switch_earnPoints"), nullptr);
    }
    click(kiosk, "tab_kioskInfo");
    ASSERT_TRUE(kiosk.until([&] { return kiosk.find("adminTabs")->property("currentIndex").toInt() == 1; }));
    click(kiosk, "adminBack");
    ASSERT_TRUE(kiosk.until([&] { return kiosk.find(layout.tabPage) == nullptr; }));
    click(kiosk, "basicInfoManagemnet");
    ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, layout.tabPage); }));
    EXPECT_EQ(kiosk.find("adminTabs")->property("currentIndex").toInt(), 0) << "opens on the first tab";
    // Reopening reloads again: one more `locale.language` write.
    ASSERT_TRUE(kiosk.until([&] { return count(kiosk, "settings.set", "locale.language") == loads + 1; }));
  }
}

// The kiosk-settings tab in both layouts: its fields reflect and change the controller,
// layout-only controls write local boxes at once, and the save writes each setting once, one after
// another.
TEST_F(AdminScreensTest, KioskSettingsShowAndChangeTheControllerAndSaveOnce) {
  for (const AdminLayout& layout : kAdminLayouts) {
    SCOPED_TRACE(layout.tabPage);
    KioskHarness kiosk;
    start(kiosk, layout);
    openAdmin(kiosk, layout);
    kiosk.router.pushServicePage(layout.tabPage, {{"currentTab", 1}});
    ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, "settingsSave") && kiosk.admin.returnTime == 90; }));
    quiet(kiosk);
    QCoreApplication::processEvents();
    const auto radio = [&](int seconds) {
      return kiosk.find(QString("returnTime_%1").arg(seconds))->property("value").toBool();
    };
    EXPECT_TRUE(radio(90));
    EXPECT_FALSE(radio(60));
    // 75 is not among the offered return times, so no radio may show as chosen.
    kiosk.admin.returnTime = 75;
    kiosk.admin.update();
    QCoreApplication::processEvents();
    EXPECT_FALSE(radio(60) || radio(90) || radio(120)) << "another value selects none";
    click(kiosk, kiosk.find("returnTime_120"));
    EXPECT_EQ(kiosk.admin.returnTime, 120);

    // Languages: the order of taps does not matter, the written order is fixed.
    click(kiosk, kiosk.find("language_KOR"));
    click(kiosk, kiosk.find("language_ENG"));
    click(kiosk, kiosk.find("language_JPN"));
    click(kiosk, kiosk.find("language_KOR"));

    // Order numbers take digits only.
    QQuickItem* start = KioskHarness::findIn(kiosk.find("field_orderStartNumber"), "field");
    start->forceActiveFocus();
    start->setProperty("text", "");
    // Typed keys go to the focused field. The letter and the dash are dropped, leaving "71".
    for (const char typed : QByteArray("7a-1")) QTest::keyClick(kiosk.window, typed);
    QCoreApplication::processEvents();
    EXPECT_EQ(kiosk.admin.orderStartNumberField, "71");

    if (!layout.horizontal) {
      // The vertical pickers are chosen by index. Port, baud rate, sound and motion graphic are
      // written straight to the local boxes, with no save.
      QMetaObject::invokeMethod(kiosk.find("receiptPort"), "choose", Q_ARG(QVariant, 3));
      QMetaObject::invokeMethod(kiosk.find("baudRate"), "choose", Q_ARG(QVariant, 6));
      click(kiosk, kiosk.find("sound_dontUse"));
      QMetaObject::invokeMethod(kiosk.find("motionGraphic"), "choose", Q_ARG(QVariant, 2));
      EXPECT_EQ(LocalBoxClient::getPort(), "/dev/ttyS3");
      EXPECT_EQ(LocalBoxClient::getBaudRate(), "115200");
      EXPECT_FALSE(LocalBoxClient::getSoundOn());
      EXPECT_EQ(kiosk.find("payGifPreview")->property("path").toString(), "assets/gif/101_V_B_424_x_270_pay.gif");
      EXPECT_EQ(KioskHarness::findIn(kiosk.find("field_paymentMethod"), "field")->property("text").toString(),
                "name CARD01");
    } else {
      QMetaObject::invokeMethod(kiosk.find("paymentMethod"), "choose", Q_ARG(QVariant, 1));
      QCoreApplication::processEvents();
      EXPECT_EQ(kiosk.find("paymentMethod")->property("value").toString(), "name QR02") << "shown at once";
      // The other layout, applied by the save.
      QMetaObject::invokeMethod(kiosk.find("screenRatio"), "choose", Q_ARG(QVariant, 1));
      EXPECT_TRUE(AppLayout::isHorizontalLayout()) << "the layout in use waits for the save";
    }

    // Save: one run however often it is tapped; the writes are awaited one by one.
    kiosk.engine.holdAnswers();
    const std::size_t before = kiosk.engine.calls().size();
    click(kiosk, kiosk.find("settingsSave"));
    click(kiosk, kiosk.find("settingsSave"));
    QCoreApplication::processEvents();
    // One `sms.type` write from two taps, and no `point.type` yet: the next write waits for the
    // pending answer.
    EXPECT_EQ(count(kiosk, "settings.set", "kiosk.sms.type"), 1);
    EXPECT_EQ(count(kiosk, "settings.set", "kiosk.point.type"), 0) << "awaited";
    // Releases the held answers on each pass until the save finishes.
    ASSERT_TRUE(settle(kiosk, [&] {
      kiosk.engine.releaseAnswers();
      return !kiosk.admin.isSaving;
    }));
    std::vector<pelmo::Json> writes;
    // Only the save's single-key `kiosk.*` writes are collected, in the order sent.
    for (std::size_t at = before; at < kiosk.engine.calls().size(); ++at) {
      const auto& call = kiosk.engine.calls()[at];
      if (call.method == "settings.set" && call.params.size() == 1 &&
          call.params.begin().key().rfind("kiosk.", 0) == 0)
        writes.push_back(call.params);
    }
    // Positions in the fixed write order: 0 message type, 2 return time, 3 screen type (vertical
    // in both runs), 4 order start number, 6 languages.
    ASSERT_GE(writes.size(), 7u);
    EXPECT_EQ(writes[0], pelmo::Json({{"kiosk.sms.type", "0"}}));
    EXPECT_EQ(writes[2], pelmo::Json({{"kiosk.returnTime", "120"}}));
    EXPECT_EQ(writes[3], pelmo::Json({{"kiosk.screen.type", "0"}}));
    EXPECT_EQ(writes[4], pelmo::Json({{"kiosk.pagerNumber.start", "71"}}));
    EXPECT_EQ(writes[6], pelmo::Json({{"kiosk.supportedLanguage", "KOR,JPN"}}));
    EXPECT_EQ(count(kiosk, "settings.set", "kiosk.sms.type"), 1) << "the second tap was ignored";
    // In the horizontal run the saved vertical ratio resizes the window to the vertical width; the
    // vertical run keeps it.
    EXPECT_EQ(kiosk.window->width(), 1080) << "after a layout change the app takes the other size";
    // Put back at once, since the next loop pass and TearDown expect horizontal.
    AppLayout::setHorizontalLayout(true);
  }
}

// The kiosk has no system keyboard: the order numbers are typed by taps on the pad that
// opens under the tapped field, and the save writes what was typed.
TEST_F(AdminScreensTest, OrderNumberFieldsTypeOnTheirNumbersPadByTaps) {
  for (const AdminLayout& layout : kAdminLayouts) {
    SCOPED_TRACE(layout.tabPage);
    KioskHarness kiosk;
    ASSERT_NO_FATAL_FAILURE(openSettingsTab(kiosk, layout));
    // The digit and backspace keys are named differently in each layout.
    const QString digit = layout.horizontal ? "key_%1" : "key:%1";
    const QString backspace = layout.horizontal ? "backspaceKey" : "keyBackspace";
    const auto field = [&](const QString& name) { return KioskHarness::findIn(kiosk.find("field_" + name), "field"); };
    const auto padOf = [&](const QString& name) { return kiosk.find("pad_" + name); };
    const auto padShown = [&](const QString& name) {
      QQuickItem* close = KioskHarness::findIn(padOf(name), "keyboardClose");
      return close && close->isVisible();
    };
    // The pad's own keys: the full keyboard's hidden rows hold keys of the same names.
    const std::function<QQuickItem*(QQuickItem*, const QString&)> shownIn = [&](QQuickItem* item, const QString& key) -> QQuickItem* {
      if (!item || !item->isVisible()) return nullptr;
      if (item->objectName() == key) return item;
      for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = shownIn(child, key)) return found;
      return nullptr;
    };
    const auto tapKeys = [&](const QString& name, const QStringList& keys) {
      // "<" stands for backspace in the key lists.
      for (const QString& key : keys) click(kiosk, shownIn(padOf(name), key == "<" ? backspace : digit.arg(key)));
    };

    EXPECT_FALSE(padShown("orderStartNumber"));
    EXPECT_EQ(field("orderStartNumber")->property("text").toString(), "1");
    click(kiosk, field("orderStartNumber"));
    ASSERT_TRUE(kiosk.until([&] { return padShown("orderStartNumber"); }));
    EXPECT_FALSE(padShown("orderLastNumber")) << "one pad, under the tapped field";
    // The pad continues from the field's "1": 2, 0 and 7 make "1207", the backspace gives "120"
    // and 5 gives "1205".
    tapKeys("orderStartNumber", {"2", "0", "7", "<", "5"});
    EXPECT_EQ(kiosk.admin.orderStartNumberField, "1205") << "the pad goes on from the field's digits";
    EXPECT_EQ(field("orderStartNumber")->property("text").toString(), "1205") << "and the field draws it";
    click(kiosk, KioskHarness::findIn(padOf("orderStartNumber"), "keyboardClose"));
    ASSERT_TRUE(kiosk.until([&] { return !padShown("orderStartNumber"); }));

    click(kiosk, field("orderLastNumber"));
    ASSERT_TRUE(kiosk.until([&] { return padShown("orderLastNumber"); }));
    // Two backspaces trim the loaded number before the 1 is added.
    tapKeys("orderLastNumber", {"<", "<", "1"});
    EXPECT_EQ(kiosk.admin.orderLastNumberField, "991");
    EXPECT_EQ(field("orderLastNumber")->property("text").toString(), "991");
    EXPECT_EQ(kiosk.admin.orderStartNumberField, "1205") << "the other field keeps its number";

    const std::size_t before = kiosk.engine.calls().size();
    click(kiosk, kiosk.find("settingsSave"));
    // The save is over once it is no longer saving and the settings have been read back.
    ASSERT_TRUE(settle(kiosk, [&] { return !kiosk.admin.isSaving && count(kiosk, "settings.get") > 0; }));
    std::vector<pelmo::Json> writes;
    for (std::size_t at = before; at < kiosk.engine.calls().size(); ++at)
      if (kiosk.engine.calls()[at].method == "settings.set") writes.push_back(kiosk.engine.calls()[at].params);
    EXPECT_NE(std::find(writes.begin(), writes.end(), pelmo::Json({{"kiosk.pagerNumber.start", "1205"}})), writes.end());
    EXPECT_NE(std::find(writes.begin(), writes.end(), pelmo::Json({{"kiosk.pagerNumber.end", "991"}})), writes.end());
  }
}

// A write the engine refuses ends the save: the failure shows, nothing more is written, and
// the page stays with what staff entered, to be saved again.
TEST_F(AdminScreensTest, ARefusedSettingsWriteKeepsThePageOpenWithTheEnteredValues) {
  for (const AdminLayout& layout : kAdminLayouts) {
    SCOPED_TRACE(layout.tabPage);
    KioskHarness kiosk;
    ASSERT_NO_FATAL_FAILURE(openSettingsTab(kiosk, layout));
    const std::size_t depth = kiosk.router.entries().size();
    click(kiosk, kiosk.find("returnTime_120"));
    click(kiosk, kiosk.find("language_JPN"));
    const int reloads = count(kiosk, "settings.get");

    // Every `settings.set` now fails, so the first write of the save is refused.
    kiosk.engine.replace("settings.set", failure(500, "settings store is read-only"));
    click(kiosk, kiosk.find("settingsSave"));
    ASSERT_TRUE(settle(kiosk, [&] { return !kiosk.admin.isSaving && kiosk.router.topPopup("ErrorPopup"); }));
    const AppRouter::Entry& popup = kiosk.router.entries().back();
    EXPECT_EQ(popup.component, "ErrorPopup");
    EXPECT_EQ(popup.props.value("message").toString(), "settings store is read-only");
    // `point.type` comes after the first write in the save's order, so its absence shows the save
    // stopped.
    EXPECT_EQ(count(kiosk, "settings.set", "kiosk.point.type"), 0) << "nothing written after the refusal";
    EXPECT_EQ(count(kiosk, "settings.get"), reloads) << "no reload over the entered values";
    // The error popup sits one entry above the settings page, which stays below it.
    EXPECT_EQ(kiosk.router.entries().size(), depth + 1) << "the page stays under the error";
    EXPECT_TRUE(shown(kiosk, layout.tabPage));
    EXPECT_EQ(kiosk.admin.returnTime, 120);
    EXPECT_TRUE(kiosk.find("returnTime_120")->property("value").toBool()) << "the page shows what was entered";
    EXPECT_TRUE(kiosk.find("language_JPN")->property("value").toBool());

    // The error is dismissed and writes are accepted again, for a second save.
    click(kiosk, "errorOk");
    ASSERT_TRUE(kiosk.until([&] { return kiosk.router.entries().size() == depth; }));
    kiosk.engine.replace("settings.set", ok());
    click(kiosk, kiosk.find("settingsSave"));
    ASSERT_TRUE(settle(kiosk, [&] { return !kiosk.admin.isSaving && count(kiosk, "settings.get") > reloads; }))
        << "saved again, then the settings are reloaded";
    // The refused run stopped before these keys, so the second save wrote each of them exactly
    // once.
    EXPECT_EQ(count(kiosk, "settings.set", "kiosk.returnTime"), 1);
    EXPECT_EQ(count(kiosk, "settings.set", "kiosk.supportedLanguage"), 1);
  }
}

// The PIN guards refunds on a public screen: 5 wrong PINs in a row lock entry for 30 s, the
// next 5 for 60 s; the lock shows on the popup, outlasts the popup and the program, and the
// right PIN ends the streak.
TEST_F(AdminScreensTest, FiveWrongPinsInARowLockEntryForAGrowingDelay) {
  for (const AdminLayout& layout : kAdminLayouts) {
    SCOPED_TRACE(layout.pinPopup);
    QDateTime now(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);  // outlives the kiosk that reads it
    KioskHarness kiosk;
    start(kiosk, layout);
    // The access check reads the test's clock, so lock time passes only when the test moves `now`
    // on.
    kiosk.access->clock = [&now] { return now; };
    int popup = kiosk.router.openPopup(layout.pinPopup, {}, false);
    ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, "pinEntry"); }));
    quiet(kiosk);
    const auto entry = [&] { return kiosk.find("pinEntry")->property("text").toString(); };
    const auto message = [&] { return kiosk.find("pinMessage")->property("text").toString(); };
    const auto press = [&](const QString& label) { click(kiosk, "pinKey_" + label); };
    const auto enter = [&](const QString& pin) {
      press("지움");
      for (const QChar digit : pin) press(digit);
      click(kiosk, "pinConfirm");
    };
    const auto locked = [](int seconds) { return AppIntl::format("pinLocked", {{"count", QString::number(seconds)}}); };
    const QString incorrect = AppIntl::text("passwordIncorrect");

    for (int wrong = 1; wrong <= 4; ++wrong) enter("9999");
    EXPECT_EQ(message(), incorrect) << "four wrong PINs lock nothing";
    // The fifth wrong PIN in a row starts the 30-second lock.
    enter("9999");
    EXPECT_EQ(message(), locked(30));
    press("1");
    EXPECT_EQ(entry(), "") << "keys add nothing while locked";
    enter("1234");
    EXPECT_TRUE(kiosk.router.isOpen(popup)) << "not even the right PIN opens while locked";
    EXPECT_EQ(kiosk.router.currentRouteName(), "HomeRouteWrapper");

    click(kiosk, "pinCancel");
    ASSERT_TRUE(kiosk.until([&] { return !kiosk.router.isOpen(popup); }));
    // 29 seconds later, a new popup shows the 1 second left.
    now = now.addSecs(29);
    popup = kiosk.router.openPopup(layout.pinPopup, {}, false);
    ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, "pinEntry"); }));
    EXPECT_EQ(message(), locked(1)) << "a new opening shows the lock left";
    // One more second ends the lock, so the key press counts again.
    now = now.addSecs(1);
    press("1");
    EXPECT_EQ(entry(), "*") << "open again after 30 s";
    EXPECT_EQ(message(), incorrect);

    for (int wrong = 1; wrong <= 5; ++wrong) enter("9999");
    EXPECT_EQ(message(), locked(60)) << "the second lock doubles";
    {
      // A separate AdminAccess with the same clock sees the remaining 60 s and refuses the right
      // PIN: the lock is stored outside the kiosk's instance.
      AdminAccess restarted([] { return QStringLiteral("1234"); });
      restarted.clock = [&now] { return now; };
      EXPECT_EQ(restarted.lockedSeconds(), 60) << "kept for the next start of the program";
      EXPECT_FALSE(restarted.unlock("1234"));
    }
    now = now.addSecs(60);
    enter("1234");
    ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, layout.mainPage); }));
    AdminAccess after([] { return QStringLiteral("1234"); });
    after.clock = [&now] { return now; };
    // Four wrong PINs after the right one lock nothing, so the right PIN reset the count rather
    // than adding to it.
    for (int wrong = 1; wrong <= 4; ++wrong) EXPECT_FALSE(after.unlock("0000"));
    EXPECT_EQ(after.lockedSeconds(), 0) << "the right PIN ended the streak";
    EXPECT_TRUE(after.unlock("1234"));
  }
}

// The horizontal returns page keeps its selection and search mode across openings, and its buttons
// send only the sales-list command.
TEST_F(AdminScreensTest, HorizontalReturnsKeepTheirSelectionAndSendOnlyTheSalesList) {
  const AdminLayout& layout = kAdminLayouts[0];
  KioskHarness kiosk;
  start(kiosk, layout);
  openAdmin(kiosk, layout);
  click(kiosk, "cancelManagement");
  ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, "sampleRow_0"); }));
  // With no row selected, cancelling sends nothing.
  click(kiosk, "cancelProcess");
  EXPECT_EQ(count(kiosk, "tender.listSales"), 0) << "nothing selected, nothing sent";
  // Row 2 is tapped on and off again, so the selection keeps 0 and 1 in tap order.
  click(kiosk, "sampleRow_2");
  click(kiosk, "sampleRow_0");
  click(kiosk, "sampleRow_1");
  click(kiosk, "sampleRow_2");
  EXPECT_EQ(kiosk.admin.selectedReceiptNos, (QStringList{"0", "1"}));
  EXPECT_EQ(kiosk.find("sampleRow_0")->property("border").value<QObject*>()->property("color").value<QColor>(),
            QColor("#E95B1A"));
  // The search mode is changed before leaving, to check that it is kept too.
  click(kiosk, "mode_searchByDate");
  click(kiosk, "adminBack");
  click(kiosk, "cancelManagement");
  ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, "sampleRow_0"); }));
  EXPECT_TRUE(kiosk.find("sampleRow_1")->property("selected").toBool()) << "kept across openings";
  EXPECT_TRUE(kiosk.find("mode_searchByDate")->property("value").toBool());

  const std::size_t before = kiosk.engine.calls().size();
  // Four taps must lead to exactly three sales-list calls and nothing else.
  click(kiosk, "goBack_0");
  click(kiosk, "cancelProcess");
  click(kiosk, "reissueReceipt");
  click(kiosk, "inquiry");
  ASSERT_TRUE(settle(kiosk, [&] { return count(kiosk, "tender.listSales") == 3; }));
  std::vector<pelmo::Json> sent;
  for (std::size_t at = before; at < kiosk.engine.calls().size(); ++at) {
    const auto& call = kiosk.engine.calls()[at];
    // Other calls are recorded by method name, so any stray command would raise the size checked
    // below.
    if (call.method != "item.downloadImage") sent.push_back(call.method == "tender.listSales" ? call.params : pelmo::Json(call.method.toStdString()));
  }
  ASSERT_EQ(sent.size(), 3u) << "only the sales list, once per cancel";
  // The first request carries empty identifiers and a zero amount.
  EXPECT_EQ(sent[0], pelmo::Json({{"salesId", ""}, {"receiptNo", ""}, {"amount", 0.0}}));
}

// The vertical returns page: it searches yesterday and today on opening, enables buttons by the
// selected row, reissues a receipt, and searches by date with an eight-digit entry.
TEST_F(AdminScreensTest, VerticalReturnsSearchListSelectAndReissue) {
  const AdminLayout& layout = kAdminLayouts[1];
  KioskHarness kiosk;
  start(kiosk, layout);
  // One sale row as the engine lists it. Only receipt, amount, cancel flag, original-sale flag and
  // date change between rows.
  const auto row = [](const char* receipt, double amount, bool canceled, bool original, const char* date) {
    return pelmo::Json{{"receiptNo", receipt},     {"isCanceled", canceled}, {"approvalDate", date},
                       {"approvalAmount", amount}, {"paymentMethodCode", "CARD"}, {"isOriginalSale", original},
                       {"itemCount", 3},           {"firstItemName", "Americano"}, {"cardName", "Shinhan"}};
  };
  kiosk.engine.answer("tender.listSalesAccounts",
                      ok(pelmo::Json::array({row("R1", 12500, false, true, "20260304091502"),
                                             row("R2", -12500, true, false, "20260304101122"),
                                             row("R3", 4500, false, false, "20260305083015")})));
  kiosk.engine.answer("device.printReceipt", ok());
  openAdmin(kiosk, layout);
  click(kiosk, "cancelManagement");
  ASSERT_TRUE(settle(kiosk, [&] { return shown(kiosk, "saleCard_2"); }));
  ASSERT_EQ(count(kiosk, "tender.listSalesAccounts"), 1);
  for (const auto& call : kiosk.engine.calls()) {
    if (call.method == "tender.listSalesAccounts")
      EXPECT_EQ(call.params, pelmo::Json({{"startDate", "20260304"}, {"endDate", "20260305"}})) << "yesterday and today";
  }
  // The list is sorted newest first, so the latest sale (R3, 4,500) is row 0, the cancellation R2
  // is row 1 and the original sale R1 is row 2.
  EXPECT_EQ(kiosk.find("saleAmount_0")->property("text").toString(), "4,500원") << "newest first";
  const auto type = [&](const char* button) { return kiosk.find(button)->property("buttonType").toInt(); };
  // Button types as the page sets them: 0 for enabled, 2 for disabled.
  const int enabled = 0, disabled = 2;
  EXPECT_EQ(type("reissueReceipt"), disabled);
  EXPECT_EQ(type("cancelProcess"), disabled);
  click(kiosk, "saleCard_1");
  EXPECT_EQ(type("reissueReceipt"), enabled);
  EXPECT_EQ(type("cancelProcess"), disabled) << "a cancellation cannot be refunded";
  click(kiosk, "saleCard_2");
  EXPECT_EQ(type("cancelProcess"), disabled) << "nor a sale already refunded";
  click(kiosk, "saleCard_0");
  EXPECT_EQ(type("cancelProcess"), enabled);

  // Reissue prints the selected row's receipt behind the loading popup.
  click(kiosk, "reissueReceipt");
  // The printed receipt is that of row 0, the one selected last.
  ASSERT_TRUE(settle(kiosk, [&] { return count(kiosk, "device.printReceipt") == 1 && !kiosk.router.topPopup("LoadingPopup"); }));
  EXPECT_EQ(lastParams(kiosk, "device.printReceipt"), pelmo::Json({{"receiptNo", "R3"}}));

  // Either radio flips the mode and the hint; the entry keeps 8 digits and is sent as typed.
  RefundController* refund = Container::global().find<RefundController>().get();
  ASSERT_TRUE(refund);
  QQuickItem* entry = kiosk.find("searchEntry");
  EXPECT_EQ(entry->property("label").toString(), "주문번호");
  // Tapping the order radio while in order mode switches to date mode, and a second tap switches
  // back, so each tap flips the mode.
  click(kiosk, "radioByOrder");
  EXPECT_TRUE(refund->isSearchByDate);
  EXPECT_EQ(entry->property("label").toString(), "yyyyMMdd");
  click(kiosk, "radioByOrder");
  EXPECT_FALSE(refund->isSearchByDate);
  click(kiosk, "radioByDate");
  EXPECT_TRUE(refund->isSearchByDate);
  click(kiosk, entry);
  EXPECT_TRUE(refund->isKeyboardOpen);
  // The digits go straight to the controller's keyboard; the entry stops at eight, so the ninth is
  // dropped.
  for (const QChar digit : QStringLiteral("202603321")) refund->searchKeyboard->onCharPress(digit);
  EXPECT_EQ(refund->searchField, "20260332") << "a 9th digit is dropped";
  click(kiosk, "inquiry");
  EXPECT_FALSE(refund->isKeyboardOpen);
  ASSERT_TRUE(settle(kiosk, [&] { return count(kiosk, "tender.listSalesAccounts") == 2; }));
  // The entered date is sent as typed, as both start and end.
  EXPECT_EQ(lastParams(kiosk, "tender.listSalesAccounts"), pelmo::Json({{"startDate", "20260332"}, {"endDate", "20260332"}}));
  // Day 32 is shown as the first day of the next month.
  EXPECT_EQ(refund->searchDateText, "2026-04-01") << "out-of-range days carry over";
}

// A sale of several items shows its first item's name and how many more: the name is the
// sale's own and gives way to a long one, the count is drawn whole in every language.
TEST_F(AdminScreensTest, VerticalReturnsDrawTheCountOfMoreItemsWholeBesideALongName) {
  const AdminLayout& layout = kAdminLayouts[1];
  const QString longName = "Vanilla Cream Cold Brew Latte with Oat Milk and an Extra Shot of Espresso";
  for (const char* language : {"KOR", "ENG", "JPN", "CHN"}) {
    SCOPED_TRACE(language);
    KioskHarness kiosk;
    start(kiosk, layout);
    // Both the controller and the text tables are switched to the language before the page opens.
    const QString locale = localeCode(strToLanguages(language));
    kiosk.admin.language = strToLanguages(language);
    AppIntl::loadNow(locale);
    kiosk.engine.answer("tender.listSalesAccounts",
                        ok(pelmo::Json::array({{{"receiptNo", "R1"}, {"isCanceled", false},
                                                {"approvalDate", "20260305083015"}, {"approvalAmount", 9999900},
                                                {"paymentMethodCode", "CARD"}, {"isOriginalSale", true},
                                                {"itemCount", 3}, {"firstItemName", longName.toStdString()},
                                                {"cardName", "Shinhan"}}})));
    openAdmin(kiosk, layout);
    click(kiosk, "cancelManagement");
    ASSERT_TRUE(settle(kiosk, [&] { return shown(kiosk, "saleCard_0"); }));
    quiet(kiosk);
    // The text after "{name}" in the "otherItems" entry, with a count of 2 (three items minus the
    // one named), is what must appear whole.
    const QString count = AppIntl::tableText(locale, "otherItems").section("{name}", 1).replace("{count}", "2");
    ASSERT_FALSE(count.trimmed().isEmpty());
    QQuickItem* card = kiosk.find("saleCard_0");
    const QRectF face = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    QStringList whole, cut;
    // Visible texts are sorted into truncated ones, and whole ones: their natural width fits
    // within half a pixel and their box lies inside the card.
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
      if (!item->isVisible()) return;
      if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString();
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (item->property("truncated").toBool()) cut << text;
        else if (item->property("implicitWidth").toReal() <= item->width() + 0.5 && face.contains(box)) whole << text;
      }
      for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(card);
    EXPECT_TRUE(std::any_of(whole.begin(), whole.end(), [&](const QString& text) { return text.contains(count.trimmed()); }))
        << count.toStdString() << " in " << whole.join(" | ").toStdString();
    // The long name must be the only truncated text on the card.
    EXPECT_EQ(cut, QStringList{longName}) << "only the name gives way";
    // The screen check on the grabbed window must report nothing for the card.
    EXPECT_TRUE(screenshot::checkScreen(card, kiosk.window->grabWindow(), Scaler::instance()->sp(10)).isEmpty());
  }
}

// A card cancellation pending at the terminal is money in flight: leaving the returns page
// must not lose it. The terminal step is still sent, the cancellation receipt printed and
// the outcome shown over whatever page is on screen.
TEST_F(AdminScreensTest, ARefundLeftPendingRunsToItsEndAfterItsPageWent) {
  const AdminLayout& layout = kAdminLayouts[1];
  for (const bool approved : {true, false}) {
    SCOPED_TRACE(approved ? "approved" : "refused");
    KioskHarness kiosk;
    start(kiosk, layout);
    kiosk.engine.answer("tender.listSalesAccounts",
                        ok(pelmo::Json::array({{{"receiptNo", "R3"}, {"isCanceled", false},
                                                {"approvalDate", "20260305083015"}, {"approvalAmount", 4500},
                                                {"paymentMethodCode", "CARD"}, {"isOriginalSale", false},
                                                {"itemCount", 1}, {"firstItemName", "Latte"}}})));
    kiosk.engine.answer("tender.cancelPayment",
                        approved ? ok({{"receiptNo", "C-77"}}) : failure(500, "the card company refused"));
    kiosk.engine.answer("tender.processPayment", ok());
    kiosk.engine.answer("device.printReceipt", ok());
    // Holding the cancellation's answer keeps the refund pending while the page is left.
    kiosk.engine.holdAnswersOf("tender.cancelPayment");
    openAdmin(kiosk, layout);
    click(kiosk, "cancelManagement");
    ASSERT_TRUE(settle(kiosk, [&] { return shown(kiosk, "saleCard_0") && !kiosk.router.topPopup("LoadingOverlay"); }));
    click(kiosk, "saleCard_0");
    click(kiosk, "cancelProcess");
    ASSERT_TRUE(settle(kiosk, [&] { return count(kiosk, "tender.cancelPayment") == 1; }));

    click(kiosk, "adminBack");
    ASSERT_TRUE(kiosk.until([&] { return kiosk.find(layout.returnPage) == nullptr; }));
    EXPECT_EQ(Container::global().find<RefundController>(), nullptr) << "the page and its controller went";

    // The terminal's event carries the split of the amount: price 4091 plus tax 409 makes 4500.
    const pelmo::Json terminal = {{"type", "showPage"}, {"amount", 4500}, {"price", 4091},
                                  {"taxExempt", 0},     {"tax", 409},     {"cancel", true}};
    kiosk.engine.sendEvent("PAY", terminal);
    ASSERT_TRUE(settle(kiosk, [&] { return count(kiosk, "tender.processPayment") == 1; }))
        << "the terminal step is sent without the page";
    // The terminal step is sent with the event's fields, less its type.
    EXPECT_EQ(lastParams(kiosk, "tender.processPayment"),
              pelmo::Json({{"amount", 4500}, {"price", 4091}, {"taxExempt", 0}, {"tax", 409}, {"cancel", true}}));
    EXPECT_TRUE(kiosk.router.topPopup(RefundController::kPaymentPopup).has_value()) << "staff see it waiting";

    // Releasing the held answer lets the pending cancellation finish with no page left.
    kiosk.engine.releaseAnswers();
    if (approved) {
      ASSERT_TRUE(settle(kiosk, [&] { return kiosk.router.topPopup("ErrorPopup").has_value(); }));
      EXPECT_EQ(count(kiosk, "device.printReceipt"), 1);
      EXPECT_EQ(lastParams(kiosk, "device.printReceipt"), pelmo::Json({{"receiptNo", "C-77"}}))
          << "the cancellation receipt is printed";
      const AppRouter::Entry& outcome = kiosk.router.entries().back();
      EXPECT_EQ(outcome.props.value("message").toString(), AppIntl::text("paymentCanceled"));
      EXPECT_FALSE(kiosk.router.topPopup(RefundController::kPaymentPopup).has_value());
    } else {
      ASSERT_TRUE(settle(kiosk, [&] {
        const auto& top = kiosk.router.entries().back();
        return top.component == RefundController::kPaymentPopup && top.props.value("isFail").toBool();
      }));
      EXPECT_EQ(kiosk.router.entries().back().props.value("failMessage").toString(), "the card company refused");
      EXPECT_EQ(count(kiosk, "device.printReceipt"), 0);
      // Its retry has no page to refund from: it only closes the failure.
      const auto retry = qvariant_cast<QObject*>(kiosk.router.entries().back().props.value("retryAction"));
      ASSERT_TRUE(retry);
      QMetaObject::invokeMethod(retry, "run");
      ASSERT_TRUE(kiosk.until([&] { return !kiosk.router.topPopup(RefundController::kPaymentPopup); }));
      EXPECT_EQ(count(kiosk, "tender.cancelPayment"), 1);
    }
    EXPECT_EQ(kiosk.router.currentRouteName(), "AdminRouteWrapper");
    // When approved, the result popup sits above the admin page, two from the end. When refused,
    // the closed failure leaves the admin page on top.
    EXPECT_EQ(kiosk.router.entries()[kiosk.router.entries().size() - (approved ? 2 : 1)].component,
              "AdminPageWrapper")
        << "shown over the admin page";
  }
}

// The customer language popup writes the chosen language, then reloads the settings, in that
// order.
TEST_F(AdminScreensTest, LanguagePopupConfirmWritesTheLanguageThenReloadsTheSettings) {
  for (const AdminLayout& layout : kAdminLayouts) {
    SCOPED_TRACE(layout.horizontal ? "horizontal" : "vertical");
    KioskHarness kiosk;
    start(kiosk, layout);
    const int popup = kiosk.router.openPopup("SelectLangPopup");
    click(kiosk, "langRow_en");
    const std::size_t before = kiosk.engine.calls().size();
    click(kiosk, "langConfirm");
    // The settings commands in order (the home page below may fetch pictures in between).
    const auto settingsCalls = [&] {
      std::vector<testing::ScriptedEngine::Call> found;
      for (std::size_t at = before; at < kiosk.engine.calls().size(); ++at)
        if (kiosk.engine.calls()[at].method.startsWith("settings.")) found.push_back(kiosk.engine.calls()[at]);
      return found;
    };
    // Waits for both the write and the reload, whatever else the home page sends meanwhile.
    ASSERT_TRUE(settle(kiosk, [&] { return settingsCalls().size() >= 2; }));
    EXPECT_FALSE(kiosk.router.isOpen(popup));
    EXPECT_EQ(kiosk.admin.language, Languages::en);
    EXPECT_EQ(settingsCalls()[0].method, "settings.set");
    EXPECT_EQ(settingsCalls()[0].params, pelmo::Json({{"locale.language", "ENG"}}));
    EXPECT_EQ(settingsCalls()[1].method, "settings.get") << "then the settings are reloaded";
  }
}

// Ticks staff change and leave unsaved are gone when they come back: the page draws the
// saved languages again (here Korean and English), the ticked Japanese box empty and the
// unticked English box ticked.
TEST_F(AdminScreensTest, LanguageTicksLeftUnsavedAreGoneWhenTheSettingsPageOpensAgain) {
  for (const AdminLayout& layout : kAdminLayouts) {
    SCOPED_TRACE(layout.tabPage);
    KioskHarness kiosk;
    ASSERT_NO_FATAL_FAILURE(openSettingsTab(kiosk, layout));  // saved: "ENG,KOR"
    // What the box draws: the tick mark in it.
    const auto ticked = [&] {
      QStringList codes;
      for (const QString code : {"KOR", "ENG", "CHN", "JPN"}) {
        QQuickItem* box = kiosk.find("language_" + code);
        if (!box) return QStringList{"no box " + code};
        for (QQuickItem* mark : box->childItems()) {
          if (mark->inherits("QQuickCanvasItem") && mark->isVisible()) codes << code;
        }
      }
      return codes;
    };
    // The saved ENG,KOR shows as KOR and ENG in the check order.
    ASSERT_EQ(ticked(), QStringList({"KOR", "ENG"}));
    // Japanese is ticked and English unticked, so the page now differs from what is saved.
    click(kiosk, kiosk.find("language_JPN"));
    click(kiosk, kiosk.find("language_ENG"));
    ASSERT_EQ(ticked(), QStringList({"KOR", "JPN"}));

    const int loads = count(kiosk, "settings.set", "locale.language");
    click(kiosk, "adminBack");
    ASSERT_TRUE(kiosk.until([&] { return kiosk.find(layout.tabPage) == nullptr; }));
    click(kiosk, "basicInfoManagemnet");
    ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, layout.tabPage); }));
    // The reopening is complete once the controller's reload has sent its language write.
    ASSERT_TRUE(settle(kiosk, [&] { return count(kiosk, "settings.set", "locale.language") > loads; }))
        << "the opening reloads the controller";
    click(kiosk, "tab_kioskInfo");
    ASSERT_TRUE(kiosk.until([&] { return kiosk.find("adminTabs")->property("currentIndex").toInt() == 1; }));
    quiet(kiosk);
    // After the reload, the page shows the saved ticks again.
    EXPECT_EQ(ticked(), QStringList({"KOR", "ENG"}));
    EXPECT_EQ(count(kiosk, "settings.set", "kiosk.supportedLanguage"), 0) << "nothing was saved";
  }
}

// Customers are offered the languages of the saved settings: Japanese ticked on the settings
// page and left unsaved, or left after a refused save, is drawn grey in the customer's
// language popup and a tap does not choose it; saved, it is offered.
TEST_F(AdminScreensTest, TheCustomersLanguagePopupOffersTheSavedLanguagesOnly) {
  struct Case {
    const char* name;
    // An empty string means no save is tried.
    const char* save;  // "" not saved, "refused", "saved"
    QStringList offered;
  };
  const std::vector<Case> cases = {
      {"ticked, not saved", "", {"ko", "en"}},
      {"ticked, save refused", "refused", {"ko", "en"}},
      {"ticked and saved", "saved", {"ko", "en", "ja"}},
  };
  // Rows drawn in this grey are the ones not offered.
  const QColor grey("#C3C3C3");
  for (const AdminLayout& layout : kAdminLayouts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(layout.tabPage) + ", " + c.name);
      KioskHarness kiosk;
      ASSERT_NO_FATAL_FAILURE(openSettingsTab(kiosk, layout));  // saved: "ENG,KOR"
      ASSERT_FALSE(kiosk.find("language_JPN")->property("value").toBool());
      click(kiosk, kiosk.find("language_JPN"));
      ASSERT_TRUE(kiosk.find("language_JPN")->property("value").toBool());
      const QString save = QString::fromLatin1(c.save);
      if (save == "refused") {
        kiosk.engine.replace("settings.set", failure(500, "settings store is read-only"));
        click(kiosk, kiosk.find("settingsSave"));
        ASSERT_TRUE(settle(kiosk, [&] { return !kiosk.admin.isSaving && kiosk.router.topPopup("ErrorPopup"); }));
        click(kiosk, "errorOk");
      } else if (save == "saved") {
        pelmo::Json stored = validSettings();
        // The reload after the save returns the stored value with Japanese added.
        stored["kiosk.supportedLanguage"] = "ENG,KOR,JPN";  // what the engine holds after the save
        kiosk.engine.replace("settings.get", ok(stored));
        const int reloads = count(kiosk, "settings.get");
        click(kiosk, kiosk.find("settingsSave"));
        ASSERT_TRUE(settle(kiosk, [&] { return !kiosk.admin.isSaving && count(kiosk, "settings.get") > reloads; }));
      }
      quiet(kiosk);
      while (kiosk.router.topPopup("ErrorPopup")) click(kiosk, "errorOk");  // the save's restart, offline here
      // Leaves the tab page, if still on it, before leaving the admin route.
      if (shown(kiosk, "adminBack")) click(kiosk, "adminBack");
      click(kiosk, "exitSetup");
      ASSERT_TRUE(kiosk.until([&] { return kiosk.router.currentRouteName() == "HomeRouteWrapper"; }));
      quiet(kiosk);

      click(kiosk, "languageButton");
      ASSERT_TRUE(kiosk.until([&] { return shown(kiosk, "langConfirm"); }));
      QStringList drawn;
      for (const QString code : {"ko", "en", "zh", "ja"}) {
        QQuickItem* name = kiosk.find("langName_" + code);
        ASSERT_TRUE(name) << code.toStdString();
        // Rows not drawn in grey count as offered.
        if (name->property("color").value<QColor>() != grey) drawn << code;
      }
      EXPECT_EQ(drawn, c.offered);
      click(kiosk, "langRow_ja");
      // A tap on the Japanese row selects it only when Japanese is offered.
      EXPECT_EQ(kiosk.find("langRadio_ja")->property("value").toBool(), c.offered.contains("ja"))
          << "a tap chooses an offered row only";
    }
  }
}

}  // namespace
}  // namespace kiosk
