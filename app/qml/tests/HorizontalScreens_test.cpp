// The 10-inch screens offscreen at their design size on a scripted engine and the test
// clock: home, cart page (categories, grid, basket column), item popup, login with its
// keyboard, and the pay flow from the order review to the order-completed popup.
#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlComponent>
#include <QTest>

#include "HorizontalParts.h"
#include "ScreenCheck.h"
#include "controllers/CartController.h"
#include "controllers/LoginController.h"
#include "controllers/TimerController.h"
#include "nav/PopupAction.h"
#include "intl/AppIntl.h"
#include "platform/AppLog.h"
#include "platform/PlatformInfo.h"
#include "testing/HorizontalFixture.h"
#include "testing/KioskHarness.h"

// gtest prints values in failure messages through PrintTo overloads found by argument lookup, so
// these make QString and QStringList mismatches show as quoted text and bracketed, comma-joined
// lists.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << '[' << list.join(", ").toStdString() << ']'; }

namespace kiosk {

namespace {

using testing::KioskHarness;
namespace fixture = testing::horizontal;

// Every test here builds its own KioskHarness and opens one route through open(). It then drives
// the screen with find, tap and settle, and reads back the router's popup rows and the scripted
// engine's recorded calls.
class HorizontalScreensTest : public ::testing::Test {
 protected:
  // Each test starts from reset translations, the horizontal layout on, HorizontalParts motion off
  // and logging off, so results do not depend on what an earlier test left behind.
  void SetUp() override {
    AppIntl::resetForTests();
    AppLayout::setHorizontalLayout(true);
    HorizontalParts::setMotion(false);
    AppLog::setEnabled(false);
  }
  // Translations and the layout flag are put back after each test because some tests, such as the
  // review-locale cases, load other languages into the process-wide AppIntl.
  void TearDown() override {
    AppIntl::resetForTests();
    AppLayout::setHorizontalLayout(true);
  }

  // Starts the root view and opens a route with the given settings and menu.
  bool open(KioskHarness& kiosk, const QString& route, const QJsonObject& setup = {}) {
    // The route is merged into a copy, so the caller's setup is untouched. applyBefore gets the
    // combined object before start, and applyAfter later gets only the original setup. The steps
    // run in order: pre-start settings, start, wait for exposure, settle, then post-start
    // settings. Any false step makes open() return false.
    QJsonObject screen = setup;
    screen.insert("route", route);
    fixture::applyBefore(kiosk, screen);
    if (!kiosk.start()) return false;
    // The first settle runs only once the window is shown. A window that never becomes exposed
    // makes open() fail here.
    if (!kiosk.until([&] { return kiosk.window->isExposed(); })) return false;
    settle(kiosk);
    return fixture::applyAfter(kiosk, setup);
  }
  // Runs the loop while moving the test clock on in small steps.
  static void settle(KioskHarness& kiosk, int steps = 8, std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
    // By default this makes eight steps of 50 ms, which is 400 ms of test clock. Events are
    // processed before each advance and once more after the last one, so work queued by the final
    // timer tick still runs before the caller checks. For example, settle(kiosk, 10) advances 500
    // ms and settle(kiosk, 2) advances 100 ms.
    for (int n = 0; n < steps; ++n) {
      QCoreApplication::processEvents();
      kiosk.timers->advance(step);
    }
    QCoreApplication::processEvents();
  }
  // The whole tree is polished before the search so that items laid out on demand exist with their
  // sizes. The nth argument counts from 1 in every call here, so find(kiosk, "categoryName", 2) is
  // the second match.
  static QQuickItem* find(KioskHarness& kiosk, const QString& name, int nth = 1) {
    fixture::polishTree(kiosk.window->contentItem());
    return fixture::findNth(kiosk.window->contentItem(), name, nth);
  }
  // ASSERT_TRUE inside a void helper only returns from this helper. After a null item the calling
  // test keeps running, with the failure already recorded.
  static void tap(KioskHarness& kiosk, QQuickItem* item) {
    ASSERT_TRUE(item);
    fixture::tap(kiosk, item);
    QCoreApplication::processEvents();
  }
  // The name goes into the failure message so that a missing item is identified by its objectName.
  static void tap(KioskHarness& kiosk, const QString& name, int nth = 1) {
    QQuickItem* item = find(kiosk, name, nth);
    ASSERT_TRUE(item) << name.toStdString();
    tap(kiosk, item);
  }
  static QString text(QQuickItem* item) { return item ? item->property("text").toString() : QStringLiteral("<none>"); }
  static QString text(KioskHarness& kiosk, const QString& name, int nth = 1) { return text(find(kiosk, name, nth)); }
  // Recorded calls are kept in call order and filtered by method-name prefix. An empty prefix
  // keeps every call, and a prefix such as "order." keeps every order method.
  static QStringList calls(KioskHarness& kiosk, const QString& prefix = {}) {
    QStringList list;
    for (const auto& call : kiosk.engine.calls()) {
      if (call.method.startsWith(prefix)) list << call.method;
    }
    return list;
  }
  static QString route(KioskHarness& kiosk) { return kiosk.router.currentRouteName(); }
  // This walks the router's rows in order and keeps the component name of each row whose kind is
  // "popup". Route rows are skipped, so an empty list means no popup is open over the page.
  static QStringList popups(KioskHarness& kiosk) {
    QStringList names;
    for (int row = 0; row < kiosk.router.rowCount(); ++row) {
      const QModelIndex at = kiosk.router.index(row);
      if (kiosk.router.data(at, AppRouter::KindRole).toString() == "popup") {
        names << kiosk.router.data(at, AppRouter::ComponentRole).toString();
      }
    }
    return names;
  }
};


// Both flags are passed on as raw strings. This lets the cases feed malformed values such as "01",
// "true" or padded " 1" to the screens.
QJsonObject kioskOf(const char* togo, const char* hall) {
  return QJsonObject{{"kiosk.togo.type", togo}, {"kiosk.hall.type", hall}};
}

// The first loop checks which order-type buttons exist for each flag pair. The second loop checks
// what choosing one of them does.
TEST_F(HorizontalScreensTest, HomeShowsTheOfferedOrderTypesAndLeadsToTheCart) {
  // In these cases only an exact "1" offers a type; "01", "true", an empty string and padded
  // values leave that button out. Padded values on both sides leave no button at all. Chevron
  // icons appear only when both buttons show.
  struct Case {
    const char* togo;
    const char* hall;
    bool takeOut, eatIn, chevrons;
  };
  const std::vector<Case> cases = {
      {"1", "1", true, true, true},    {"1", "0", true, false, false},  {"", "1", false, true, false},
      {"01", "1", false, true, false}, {"1", "true", true, false, false}, {" 1", "1 ", false, false, false},
  };
  // Each case gets a fresh harness, so nothing from the previous flag pair carries into the next
  // one.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.togo) + "/" + c.hall);
    KioskHarness kiosk;
    ASSERT_TRUE(open(kiosk, "HomeRouteWrapper", {{"kiosk", kioskOf(c.togo, c.hall)}}));
    QQuickItem* takeOut = find(kiosk, "takeOutButton");
    QQuickItem* eatIn = find(kiosk, "eatInButton");
    EXPECT_EQ(takeOut != nullptr, c.takeOut);
    EXPECT_EQ(eatIn != nullptr, c.eatIn);
    if (takeOut) EXPECT_EQ(!takeOut->property("leftIcon").toString().isEmpty(), c.chevrons);
    if (eatIn) EXPECT_EQ(!eatIn->property("rightIcon").toString().isEmpty(), c.chevrons);
    // Two buttons share the row at equal widths. A lone take-out button instead spans the whole
    // orderTypeRow, within half a unit.
    if (takeOut && eatIn) EXPECT_EQ(takeOut->width(), eatIn->width());
    if (takeOut && !eatIn) EXPECT_NEAR(takeOut->width(), find(kiosk, "orderTypeRow")->width(), 0.5);
  }

  // Eat-in turns the take-out flag off, then the cart replaces home; a burst acts once.
  for (const bool eatIn : {true, false}) {
    KioskHarness kiosk;
    ASSERT_TRUE(open(kiosk, "HomeRouteWrapper", {{"kiosk", kioskOf("1", "1")}}));
    // The flag is set to take-out first, so the eat-in case proves that choosing eat-in turns it
    // off rather than finding it already off.
    CartController::to().setIsTakeout(true);
    QQuickItem* page = find(kiosk, "MainPage");
    ASSERT_TRUE(page);
    const char* choose = eatIn ? "chooseEatIn" : "chooseTakeOut";
    // Calling the choice twice without settling stands for a double tap. A single route row
    // afterwards shows that the second call pushed no second cart page.
    QMetaObject::invokeMethod(page, choose);
    QMetaObject::invokeMethod(page, choose);
    settle(kiosk);
    EXPECT_EQ(route(kiosk), "CartRouteWrapper");
    EXPECT_EQ(kiosk.router.rowCount(), 1);
    EXPECT_EQ(CartController::to().isTakeout(), !eatIn);
  }
}

TEST_F(HorizontalScreensTest, HomeFlagFollowsTheLanguageAndOpensItsPopupTheLogoOpensThePinPage) {
  KioskHarness kiosk;
  ASSERT_TRUE(open(kiosk, "HomeRouteWrapper", {{"kiosk", kioskOf("1", "1")}}));
  QQuickItem* flag = find(kiosk, "languageFlag");
  ASSERT_TRUE(flag);
  // With translations reset, the flag starts on ko.png. Each language set on the admin settings
  // and announced through changed() swaps the picture's file name after one round of events.
  EXPECT_TRUE(flag->property("source").toString().endsWith("/ko.png"));
  for (const auto& [language, code] : std::vector<std::pair<Languages, QString>>{{Languages::en, "en"}, {Languages::zh, "zh"}, {Languages::ja, "ja"}}) {
    kiosk.admin.language = language;
    emit kiosk.admin.changed();
    QCoreApplication::processEvents();
    EXPECT_TRUE(flag->property("source").toString().endsWith("/" + code + ".png")) << code.toStdString();
  }
  tap(kiosk, "languageButton");
  // Calling openLanguages right after the tap mimics a burst of taps, and exactly one
  // SelectLangPopup must be on the stack.
  QMetaObject::invokeMethod(find(kiosk, "MainPage"), "openLanguages");  // a second tap of the burst
  settle(kiosk);
  EXPECT_EQ(popups(kiosk), QStringList{"SelectLangPopup"});
  kiosk.router.back();
  settle(kiosk);

  tap(kiosk, "appLogo");
  settle(kiosk);
  ASSERT_EQ(popups(kiosk), QStringList{"AdminLoginPage"});
  // A tap outside the PIN page leaves it open.
  QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, QPoint(5, 5));
  settle(kiosk);
  EXPECT_EQ(popups(kiosk), QStringList{"AdminLoginPage"});
  QQuickItem* page = find(kiosk, "AdminLoginPage");
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->property("rises").toBool());
}

TEST_F(HorizontalScreensTest, CategoriesHighlightTheSelectedOneAndATapLoadsAnother) {
  KioskHarness kiosk;
  ASSERT_TRUE(open(kiosk, "CartRouteWrapper", {{"menu", "-1"}}));
  // At start the first category is the selected one, drawn in the accent colour. The second is
  // drawn in grey, and its bar is collapsed to height 0.
  EXPECT_EQ(find(kiosk, "categoryName", 1)->property("color").value<QColor>(), QColor("#E95B1A"));
  EXPECT_EQ(find(kiosk, "categoryName", 2)->property("color").value<QColor>(), QColor("#3E3E3E"));
  EXPECT_DOUBLE_EQ(find(kiosk, "categoryBar", 2)->height(), 0);

  // The call count is taken before the tap so the test can prove that tapping the selected
  // category sends no request.
  const std::size_t before = kiosk.engine.calls().size();
  tap(kiosk, "categoryRow_0");  // the selected one: nothing is asked
  settle(kiosk);
  EXPECT_EQ(kiosk.engine.calls().size(), before);

  // The G3 item list is scripted before the tap so that the load the tap starts finds it. Row
  // names count from 0 while nth counts from 1, so categoryRow_3 matches categoryName number 4.
  // Exactly one item.menuItemList call shows that a single load ran.
  kiosk.engine.answer("item.menuItemList", fixture::okAnswer(fixture::items("G3")));
  tap(kiosk, "categoryRow_3");
  settle(kiosk, 10);
  EXPECT_EQ(CartController::to().selectedCategory().menuGroupId, "G3");
  EXPECT_EQ(calls(kiosk, "item.menuItemList").size(), 1);
  EXPECT_EQ(find(kiosk, "categoryName", 4)->property("color").value<QColor>(), QColor("#E95B1A"));
  // The bar grows to 30 in 300 ms.
  QQuickItem* bar = find(kiosk, "categoryBar", 4);
  // The bar is stepped until it reaches 30. The exact comparison afterwards checks that it stops
  // there. The scripted G3 answer leaves the grid empty, so the noItemsFound text shows in the
  // current language.
  ASSERT_TRUE(kiosk.until([&] { return bar->height() >= 30; }));
  EXPECT_DOUBLE_EQ(bar->height(), 30);
  EXPECT_TRUE(find(kiosk, "noItemsFound"));
  EXPECT_EQ(text(kiosk, "noItemsFound"), AppIntl::text("noItemsFound"));
}

TEST_F(HorizontalScreensTest, CardsShowTheirPictureSoldOutOpensNothingOthersOpenTheItemPopupOnce) {
  KioskHarness kiosk;
  ASSERT_TRUE(open(kiosk, "CartRouteWrapper", {{"menu", "-1"}}));
  struct Card {
    int cell;
    QString image;
  };
  // Cells 0 and 1 carry picture keys and cell 2 has none. Later cells of the default menu cover
  // the popular badge, a zero price shown as "0원" and a name long enough to be truncated.
  for (const Card& c : std::vector<Card>{{0, "coffee.png"}, {1, "latte.png"}, {2, ""}}) {
    QQuickItem* cell = find(kiosk, "itemCell_" + QString::number(c.cell));
    ASSERT_TRUE(cell);
    EXPECT_EQ(KioskHarness::findIn(cell, "cardImage")->property("imageKey").toString(), c.image) << c.cell;
  }
  EXPECT_TRUE(KioskHarness::findIn(find(kiosk, "itemCell_0"), "cardPopular")->isVisible());
  EXPECT_FALSE(KioskHarness::findIn(find(kiosk, "itemCell_1"), "cardPopular")->isVisible());
  EXPECT_EQ(text(KioskHarness::findIn(find(kiosk, "itemCell_2"), "cardPrice")), "0원");
  EXPECT_TRUE(KioskHarness::findIn(find(kiosk, "itemCell_3"), "cardName")->property("truncated").toBool());

  // Tapping the sold-out cell opens nothing. Coffee options are scripted only afterwards, so the
  // later taps on cell 0 find answers, and the two taps still open PopupFood once.
  tap(kiosk, "itemCell_4");  // sold out
  settle(kiosk);
  EXPECT_TRUE(popups(kiosk).isEmpty());
  fixture::scriptCoffeeOptions(kiosk.engine);
  QQuickItem* card = find(kiosk, "itemCell_0");
  tap(kiosk, card);
  tap(kiosk, card);
  settle(kiosk);
  EXPECT_EQ(popups(kiosk), QStringList{"PopupFood"});
}

TEST_F(HorizontalScreensTest, InTheLargeCategoryOnlyCardsNearTheScreenAskForTheirPictures) {
  KioskHarness kiosk;
  ASSERT_TRUE(open(kiosk, "CartRouteWrapper", {{"menu", "G4"}}));
  settle(kiosk, 10);
  // Pictures are requested only for cards near the view. With 500 cards and six on screen, the
  // first view must ask for at least one and at most 15 pictures.
  const qsizetype asked = calls(kiosk, "item.downloadImage").size();
  EXPECT_GT(asked, 0);
  EXPECT_LE(asked, 15) << "500 cards, a screen holds six";
  QQuickItem* grid = find(kiosk, "itemGrid");
  // Moving contentY to 268 * 40, which is 10720, scrolls far down the grid. The new view must ask
  // for more pictures, but at most 15 beyond the first batch.
  grid->setProperty("contentY", 268 * 40);
  settle(kiosk, 10);
  const qsizetype after = calls(kiosk, "item.downloadImage").size();
  EXPECT_GT(after, asked);
  EXPECT_LE(after, asked + 15);
}

TEST_F(HorizontalScreensTest, BasketColumnCountdownHomeLinkEmptyAndFilledStatesAndTabs) {
  KioskHarness kiosk;
  // A 60-second return time makes the basket countdown run, so its text can be compared across
  // ticks.
  kiosk.admin.returnTime = 60;
  ASSERT_TRUE(open(kiosk, "CartRouteWrapper", {{"menu", "-1"}, {"kiosk", kioskOf("1", "1")}}));
  // Empty: the hint, a black bar and a clear control that ignore taps.
  EXPECT_TRUE(find(kiosk, "prizeShoppingBasket"));
  // With an empty basket the pay bar is black, and taps on it and on the clear control open no
  // popup.
  EXPECT_EQ(find(kiosk, "payBar")->property("color").value<QColor>(), QColor("black"));
  tap(kiosk, "payBar");
  tap(kiosk, "clearControl");
  settle(kiosk);
  EXPECT_TRUE(popups(kiosk).isEmpty());

  // addLine changes the basket directly, and one round of events is enough for the column to drop
  // the hint and switch the bar to the accent colour. The two lines must total 10,000원.
  fixture::addLine("latte", 1);
  fixture::addLine("cookie", 2);
  QCoreApplication::processEvents();
  EXPECT_FALSE(find(kiosk, "prizeShoppingBasket"));
  EXPECT_EQ(find(kiosk, "payBar")->property("color").value<QColor>(), QColor("#E95B1A"));
  EXPECT_EQ(text(kiosk, "basketTotal"), "10,000원");

  // The countdown ticks each second; the rows stay the same views.
  QQuickItem* row = find(kiosk, "basketRow_0");
  const QString first = text(kiosk, "countdownText");
  kiosk.timers->advance(std::chrono::seconds(1));
  QCoreApplication::processEvents();
  kiosk.timers->advance(std::chrono::seconds(1));
  QCoreApplication::processEvents();
  const QString later = text(kiosk, "countdownText");
  EXPECT_NE(first, later);
  EXPECT_TRUE(later.startsWith("(") && later.endsWith(" 초)")) << later.toStdString();
  EXPECT_EQ(find(kiosk, "basketRow_0"), row);

  // Tabs: 165 wide with both types; the selected one follows the flag, taps set it.
  EXPECT_DOUBLE_EQ(find(kiosk, "tabWidget")->width(), 165);
  tap(kiosk, "eatInTab");
  EXPECT_FALSE(CartController::to().isTakeout());
  EXPECT_EQ(find(kiosk, "eatInTab")->property("color").value<QColor>(), QColor("#E95B1A"));
  tap(kiosk, "takeOutTab");
  EXPECT_TRUE(CartController::to().isTakeout());

  // Now that the basket is filled, clear opens ClearCartPopup, and two taps on the pay bar open
  // exactly one PopItemWidget. router.back closes each popup before the next step.
  tap(kiosk, "clearControl");
  settle(kiosk);
  EXPECT_EQ(popups(kiosk), QStringList{"ClearCartPopup"});
  kiosk.router.back();
  settle(kiosk);
  tap(kiosk, "payBar");
  tap(kiosk, "payBar");
  settle(kiosk);
  EXPECT_EQ(popups(kiosk), QStringList{"PopItemWidget"});
  kiosk.router.back();
  settle(kiosk);

  // Tapping homeText goes back to the home route.
  tap(kiosk, "homeText");
  settle(kiosk);
  EXPECT_EQ(route(kiosk), "HomeRouteWrapper");
}

// A basket line's options show in the light balloon below its link (never cut by the
// list); the link's second tap closes it, and so does a tap outside, which still reaches
// what it landed on.
TEST_F(HorizontalScreensTest, BasketOptionBalloonOpensBelowItsLinkAndClosesOnATapOutside) {
  KioskHarness kiosk;
  ASSERT_TRUE(open(kiosk, "CartRouteWrapper", {{"menu", "-1"}, {"kiosk", kioskOf("1", "1")}}));
  // There are three lines: a latte without options, a coffee times 2 with large and extra, and a
  // coffee with whip. Only lines with options have a link, so link number 2 belongs to the third
  // line.
  fixture::addLine("latte", 1);
  fixture::addLine("coffee", 2, {"large", "extra"});
  fixture::addLine("coffee", 1, {"whip"});
  settle(kiosk);
  const auto sceneRect = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };

  QQuickItem* link = find(kiosk, "optionsLink", 2);  // the third line's: the latte has none
  ASSERT_TRUE(link);
  EXPECT_FALSE(find(kiosk, "toolTipBalloon"));
  tap(kiosk, link);
  settle(kiosk);
  QQuickItem* balloon = find(kiosk, "toolTipBalloon");
  ASSERT_TRUE(balloon);
  // The balloon must start at or below the link's bottom edge, less than 12 units under it, and
  // must end inside the window.
  const QRectF drawn = sceneRect(balloon), anchor = sceneRect(link);
  EXPECT_GE(drawn.top(), anchor.bottom()) << "below its link";
  EXPECT_LT(drawn.top() - anchor.bottom(), 12);
  EXPECT_LE(drawn.bottom(), kiosk.window->height());
  EXPECT_EQ(balloon->property("color").value<QColor>(), QColor("#FFFAF8"));
  EXPECT_EQ(balloon->property("border").value<QObject*>()->property("color").value<QColor>(), QColor("#E95B1A"));
  QQuickItem* lines = find(kiosk, "toolTipText");
  EXPECT_EQ(text(lines), "휘핑 : 500원");
  EXPECT_EQ(lines->property("color").value<QColor>(), QColor("#3E3E3E"));
  // An implicitWidth no larger than the drawn width, with half a unit of slack, shows that the
  // option text is not cut. The text must also lie wholly inside the balloon.
  EXPECT_LE(lines->property("implicitWidth").toReal(), lines->width() + 0.5) << "never cut";
  EXPECT_TRUE(sceneRect(balloon).contains(sceneRect(lines)));
  // Its line's counter and total make room below it: the balloon lies over neither.
  QQuickItem* row = link;
  while (row && !row->objectName().startsWith("basketRow_")) row = row->parentItem();
  // The row is found by climbing parents from the link until an objectName starts with basketRow_.
  // The line total and counter must lie wholly below the balloon, and the whole row must stay
  // inside the basket list within one unit.
  ASSERT_TRUE(row);
  settle(kiosk);
  for (const char* below : {"lineTotal", "lineCounter"}) {
    QQuickItem* item = KioskHarness::findIn(row, below);
    ASSERT_TRUE(item) << below;
    EXPECT_GE(sceneRect(item).top(), sceneRect(balloon).bottom()) << below;
  }
  QQuickItem* list = find(kiosk, "basketList");
  EXPECT_TRUE(sceneRect(list).adjusted(-1, -1, 1, 1).contains(sceneRect(row))) << "the whole row is in view";
  // A second tap on the same link closes the balloon.
  tap(kiosk, link);
  settle(kiosk);
  EXPECT_FALSE(find(kiosk, "toolTipBalloon")) << "the link's second tap closes it";

  tap(kiosk, "optionsLink", 1);
  settle(kiosk);
  ASSERT_TRUE(find(kiosk, "toolTipBalloon"));
  // The first line's two options show one per line, joined by a newline.
  EXPECT_EQ(text(kiosk, "toolTipText"), "라지 : 500원\n샷 추가 : 500원");
  ASSERT_TRUE(CartController::to().isTakeout());
  // The tab tap happens while the balloon is open, so one tap both closes it and switches the
  // order type. All three basket lines remain.
  tap(kiosk, "eatInTab");
  settle(kiosk);
  EXPECT_FALSE(find(kiosk, "toolTipBalloon")) << "a tap outside closes it";
  EXPECT_FALSE(CartController::to().isTakeout()) << "and still reaches the tab it landed on";
  EXPECT_EQ(CartController::to().basketCount(), 3);
}

// The version line uses the size-10 style; the login-error popup fits the 600-unit height.
TEST_F(HorizontalScreensTest, VersionLineIsSizeTenAndTheLoginErrorFitsTheScreen) {
  KioskHarness kiosk;
  ASSERT_TRUE(open(kiosk, "HomeRouteWrapper", {{"kiosk", kioskOf("1", "1")}}));
  QQuickItem* version = find(kiosk, "versionText");
  ASSERT_TRUE(version);
  // Fonts and geometry are read only once the window reaches 1024 by 600. At that size the version
  // text's pixel size is 10.
  ASSERT_TRUE(kiosk.until([&] { return kiosk.window->width() == 1024 && kiosk.window->height() == 600; }));
  settle(kiosk);
  EXPECT_EQ(version->property("font").value<QFont>().pixelSize(), 10);

  // The login error popup is opened straight through the router. Its box must lie within the
  // 600-unit height, and the check control must lie inside the box.
  kiosk.router.openPopup("LoginErrorPopup", {}, true);
  settle(kiosk);
  QQuickItem* box = find(kiosk, "loginErrorBox");
  ASSERT_TRUE(box);
  const QRectF drawn = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
  EXPECT_GE(drawn.top(), 0);
  EXPECT_LE(drawn.bottom(), 600);
  QQuickItem* check = find(kiosk, "loginErrorCheck");
  ASSERT_TRUE(check);
  EXPECT_TRUE(drawn.contains(check->mapRectToScene(QRectF(0, 0, check->width(), check->height()))));
}

TEST_F(HorizontalScreensTest, TabsShowTheOfferedTypesOnly) {
  struct Case {
    const char* togo;
    const char* hall;
    double width;
    bool takeOut, eatIn;
  };
  // The tab widget is 165 wide with both types, 90 with one, and still 90 with none. "0" and an
  // empty value both leave their tab out.
  for (const Case& c : std::vector<Case>{{"1", "1", 165, true, true}, {"1", "0", 90, true, false}, {"0", "1", 90, false, true}, {"0", "", 90, false, false}}) {
    SCOPED_TRACE(std::string(c.togo) + "/" + c.hall);
    KioskHarness kiosk;
    ASSERT_TRUE(open(kiosk, "CartRouteWrapper", {{"menu", "-1"}, {"kiosk", kioskOf(c.togo, c.hall)}}));
    EXPECT_DOUBLE_EQ(find(kiosk, "tabWidget")->width(), c.width);
    EXPECT_EQ(find(kiosk, "takeOutTab") != nullptr, c.takeOut);
    EXPECT_EQ(find(kiosk, "eatInTab") != nullptr, c.eatIn);
  }
}


// Opens the item popup for the n-th card of all items, its option loads scripted by `script`.
QQuickItem* openFood(KioskHarness& kiosk, int cell, const std::function<void(testing::ScriptedEngine&)>& script) {
  // Answers are scripted before the tap so that the popup's option loads find them. An empty
  // script leaves whatever the engine already holds.
  if (script) script(kiosk.engine);
  int nth = 1;
  // Nothing is tapped if the cell does not exist. After the tap, ten rounds of 100 ms move the
  // clock one second, and the first foodPopupCard is returned, or null if the popup never showed.
  QQuickItem* card = testing::horizontal::findNth(kiosk.window->contentItem(), "itemCell_" + QString::number(cell), nth);
  if (!card) return nullptr;
  testing::horizontal::tap(kiosk, card);
  for (int n = 0; n < 10; ++n) {
    QCoreApplication::processEvents();
    kiosk.timers->advance(std::chrono::milliseconds(100));
  }
  int first = 1;
  return testing::horizontal::findNth(kiosk.window->contentItem(), "foodPopupCard", first);
}

TEST_F(HorizontalScreensTest, ItemPopupGroupsControlsPriceRulesAndConfirm) {
  KioskHarness kiosk;
  ASSERT_TRUE(open(kiosk, "CartRouteWrapper", {{"menu", "-1"}}));
  ASSERT_TRUE(openFood(kiosk, 0, fixture::scriptCoffeeOptions));
  // With the scripted coffee options, the recommended mark shows, the option area is 300 high and
  // the comment is 35 high.
  EXPECT_TRUE(find(kiosk, "useMark")) << "recommended: the mark above the name";
  EXPECT_DOUBLE_EQ(find(kiosk, "optionArea")->height(), 300) << "seven options";
  EXPECT_DOUBLE_EQ(find(kiosk, "foodComment")->height(), 35);
  const QStringList titles = {text(kiosk, "groupTitle", 1), text(kiosk, "groupTitle", 2), text(kiosk, "groupTitle", 3)};
  // The three group titles show minimum and maximum, minimum only, and no rule, each with the
  // exact spacing compared here.
  EXPECT_EQ(titles, (QStringList{"사이즈 (최소 1개, 최대  1개)", "샷 (최소 1개)", "토핑"}));
  // Radio for the one-choice group, check boxes elsewhere; the required one-choice group
  // starts on its first option.
  EXPECT_TRUE(KioskHarness::findIn(find(kiosk, "option_regular"), "optionRadio")->property("value").toBool());
  EXPECT_FALSE(KioskHarness::findIn(find(kiosk, "option_large"), "optionRadio")->property("value").toBool());
  EXPECT_TRUE(KioskHarness::findIn(find(kiosk, "option_extra"), "optionCheckbox"));
  // With regular size and quantity 1, the shown price is the base 4,500원.
  EXPECT_EQ(text(kiosk, "foodPrice"), "4,500원");

  // The price follows every choice and the quantity; minus at 1 does nothing.
  tap(kiosk, "counterMinus", 1);
  EXPECT_EQ(text(kiosk, "foodPrice"), "4,500원");
  tap(kiosk, KioskHarness::findIn(find(kiosk, "option_large"), "optionRadio"));
  tap(kiosk, "counterPlus", 1);
  EXPECT_EQ(text(kiosk, "foodPrice"), "10,000원");
  tap(kiosk, "foodConfirm");  // the required "shot" group has none: its rule message
  settle(kiosk);
  // The rule dialog sits on top of PopupFood. Closing it leaves the choices and the price as they
  // were, and nothing reaches the basket.
  EXPECT_EQ(popups(kiosk), (QStringList{"PopupFood", "OptionCheckDialog"}));
  EXPECT_EQ(text(kiosk, "optionCheckMessage"), "[샷] 적어도 하나이상의 옵션을 선택해야 합니다.");
  tap(kiosk, "optionCheckClose");
  settle(kiosk);
  EXPECT_EQ(popups(kiosk), QStringList{"PopupFood"});
  EXPECT_EQ(text(kiosk, "foodPrice"), "10,000원") << "the popup stays as it was";
  EXPECT_TRUE(CartController::to().basket().isEmpty());

  tap(kiosk, find(kiosk, "option_extra"));  // a tap on the row ticks its box
  EXPECT_EQ(text(kiosk, "foodPrice"), "11,000원");
  tap(kiosk, "foodConfirm");
  settle(kiosk);
  EXPECT_TRUE(popups(kiosk).isEmpty());
  // Once every rule is met, confirm closes the popup and adds one line of quantity 2 totalling
  // 11,000.
  ASSERT_EQ(CartController::to().basket().size(), 1);
  EXPECT_DOUBLE_EQ(CartController::to().basket().first().qty, 2);
  EXPECT_DOUBLE_EQ(CartController::to().basketTotalPrice(), 11000);

  // Reopening starts afresh; the cross closes without a change.
  ASSERT_TRUE(openFood(kiosk, 0, fixture::scriptCoffeeOptions));
  EXPECT_EQ(text(kiosk, "foodPrice"), "4,500원");
  EXPECT_EQ(text(KioskHarness::findIn(find(kiosk, "foodPopupCard"), "counterValue")), "1");
  tap(kiosk, "foodClose");
  settle(kiosk);
  EXPECT_TRUE(popups(kiosk).isEmpty());
  EXPECT_EQ(CartController::to().basket().size(), 1);
  ASSERT_TRUE(openFood(kiosk, 0, fixture::scriptCoffeeOptions));
  kiosk.router.back();  // the system's back request: as the cross
  settle(kiosk);
  EXPECT_TRUE(popups(kiosk).isEmpty());
  EXPECT_EQ(CartController::to().basket().size(), 1);
}

TEST_F(HorizontalScreensTest, ItemPopupAreaByOptionCountAndFailedOrEmptyLoads) {
  KioskHarness kiosk;
  ASSERT_TRUE(open(kiosk, "CartRouteWrapper", {{"menu", "-1"}}));
  // Two options: the taller area; an optional one-choice group is a radio too.
  ASSERT_TRUE(openFood(kiosk, 0, fixture::scriptSmallOptions));
  // The two small options give an option area taller than the seven-option 300 but at most 450,
  // and the whole card stays within the 600-unit height. The optional milk group still uses a
  // radio, starting unticked.
  QQuickItem* area = find(kiosk, "optionArea");
  const QRectF cardRect = find(kiosk, "foodPopupCard")->mapRectToScene(QRectF(0, 0, find(kiosk, "foodPopupCard")->width(), find(kiosk, "foodPopupCard")->height()));
  EXPECT_GE(cardRect.top(), 0);
  EXPECT_LE(cardRect.bottom(), 600);
  EXPECT_GT(area->height(), 300);
  EXPECT_LE(area->height(), 450);
  EXPECT_EQ(text(kiosk, "groupTitle"), "우유");
  EXPECT_TRUE(KioskHarness::findIn(find(kiosk, "option_oat"), "optionRadio"));
  EXPECT_FALSE(KioskHarness::findIn(find(kiosk, "option_oat"), "optionRadio")->property("value").toBool());
  tap(kiosk, "foodClose");
  settle(kiosk);

  // Failed loads: no option area, confirm adds the plain item.
  kiosk.engine.replace("item.itemOptionGroupList", fixture::okAnswer(nullptr));
  ASSERT_TRUE(openFood(kiosk, 1, {}));
  EXPECT_FALSE(find(kiosk, "optionArea"));
  EXPECT_FALSE(find(kiosk, "useMark"));
  tap(kiosk, "foodConfirm");
  settle(kiosk);
  EXPECT_TRUE(popups(kiosk).isEmpty());
  EXPECT_EQ(CartController::to().basket().size(), 1);

  // A required one-choice group without options: its rule on confirm; close still works.
  kiosk.engine.replace("item.itemOptionGroupList", fixture::okAnswer(nullptr));
  kiosk.engine.replace("item.itemOptionItemList", fixture::okAnswer(nullptr));
  // The script gives one required size group with selectionCount 1 and an empty option list.
  // Confirm then shows the count message, not the at-least-one message seen for the shot group.
  ASSERT_TRUE(openFood(kiosk, 0, [](testing::ScriptedEngine& engine) {
    engine.replace("item.itemOptionGroupList", fixture::okAnswer({{"list", pelmo::Json::array({{{"optionGroupId", "size"}, {"optionGroupName", "사이즈"}, {"requiredYn", true}, {"selectionCount", 1}}})}}));
    engine.replace("item.itemOptionItemList", fixture::okAnswer({{"list", pelmo::Json::array()}}));
  }));
  tap(kiosk, "foodConfirm");
  settle(kiosk);
  EXPECT_EQ(popups(kiosk), (QStringList{"PopupFood", "OptionCheckDialog"}));
  EXPECT_EQ(text(kiosk, "optionCheckMessage"), "[사이즈] 선택하신 옵션 갯수를 확인해주세요.");
  tap(kiosk, "optionCheckClose");
  // The dialog and the food popup are closed one after the other without settling in between. The
  // basket still holds its single line.
  tap(kiosk, "foodClose");
  settle(kiosk);
  EXPECT_TRUE(popups(kiosk).isEmpty());
  EXPECT_EQ(CartController::to().basket().size(), 1);
  ASSERT_TRUE(openFood(kiosk, 0, fixture::scriptCoffeeOptions));
  kiosk.router.back();  // the system's back request: as the cross
  settle(kiosk);
  EXPECT_TRUE(popups(kiosk).isEmpty());
  EXPECT_EQ(CartController::to().basket().size(), 1);
}

TEST_F(HorizontalScreensTest, ReviewRowsListBaseAndOptionsAndChangeTheBasket) {
  KioskHarness kiosk;
  // The setup gives two lines: a coffee times 1 with large and whip, and a latte times 2 with no
  // options.
  ASSERT_TRUE(open(kiosk, "CartRouteWrapper", {{"menu", "-1"}, {"lines", QJsonArray{QJsonArray{"coffee", 1, QJsonArray{"large", "whip"}}, QJsonArray{"latte", 2, QJsonArray{}}}}}));
  kiosk.router.openPopup("PopItemWidget", {}, false);
  settle(kiosk);
  QQuickItem* coffee = find(kiosk, "reviewRow_0");
  ASSERT_TRUE(coffee);
  QStringList lines;
  // The coffee row lists its base price, then one line per option with its surcharge. Its line
  // total is 4,500 + 500 + 500 = 5,500. The latte row's option lines are hidden.
  for (int n = 1; n <= 3; ++n) {
    int nth = n;
    lines << text(fixture::findNth(coffee, "optionLine", nth));
  }
  EXPECT_EQ(lines, (QStringList{"•기본 : 4,500원", "•사이드(옵션)선택 : 라지 (+500원)", "•사이드(옵션)선택 : 휘핑 (+500원)"}));
  EXPECT_FALSE(KioskHarness::findIn(find(kiosk, "reviewRow_1"), "optionLines")->isVisible());
  EXPECT_EQ(text(KioskHarness::findIn(coffee, "lineTotal")), "5,500원");

  // Minus at quantity 1 removes the line, so the latte becomes row 0. Plus raises it from 2 to 3,
  // and the remove control empties the basket at that quantity.
  tap(kiosk, KioskHarness::findIn(coffee, "counterMinus"));  // at 1: the line goes
  settle(kiosk);
  ASSERT_EQ(CartController::to().basket().size(), 1);
  EXPECT_EQ(CartController::to().basket().first().item.itemId, "latte");
  tap(kiosk, KioskHarness::findIn(find(kiosk, "reviewRow_0"), "counterPlus"));
  EXPECT_DOUBLE_EQ(CartController::to().basket().first().qty, 3);
  tap(kiosk, KioskHarness::findIn(find(kiosk, "reviewRow_0"), "lineRemove"));  // x: at any quantity
  settle(kiosk);
  EXPECT_TRUE(CartController::to().basket().isEmpty());
}

TEST_F(HorizontalScreensTest, LoginFieldsKeyboardsAndTheLoginPress) {
  KioskHarness kiosk;
  ASSERT_TRUE(open(kiosk, "LoginWrapperRoute"));
  LoginController& login = LoginController::to();
  // Both keyboard handles must exist on the controller once the login route is up.
  ASSERT_TRUE(login.idKeyboardH && login.passwordKeyboardH);
  EXPECT_TRUE(find(kiosk, "loginButton"));

  // Both rules, nothing sent.
  tap(kiosk, "loginButton");
  settle(kiosk);
  EXPECT_EQ(find(kiosk, "idField")->property("errorText").toString(), "아이디를 입력해주세요.");
  EXPECT_EQ(find(kiosk, "passwordField")->property("errorText").toString(), "숫자 4자리를 입력해주세요.");
  EXPECT_TRUE(calls(kiosk, "sync.setAuth").isEmpty());

  // A tapped field: no keyboard at once, its keyboard 50 ms later; no login button meanwhile.
  tap(kiosk, "idField");
  EXPECT_FALSE(find(kiosk, "idKeyboardView"));
  kiosk.timers->advance(std::chrono::milliseconds(49));
  QCoreApplication::processEvents();
  EXPECT_FALSE(find(kiosk, "idKeyboardView"));
  kiosk.timers->advance(std::chrono::milliseconds(1));
  QCoreApplication::processEvents();
  ASSERT_TRUE(find(kiosk, "idKeyboardView"));
  EXPECT_FALSE(find(kiosk, "loginButton"));
  // The three keys give "AB1". The shift tapped afterwards leaves both the controller and the
  // field at "AB1".
  for (const char* key : {"key_A", "key_B", "key_1"}) tap(kiosk, key);
  tap(kiosk, "shiftKey");
  EXPECT_EQ(login.loginId, "AB1");
  EXPECT_EQ(find(kiosk, "idField")->property("text").toString(), "AB1");

  // The selected field again: hidden, then shown with the same text and each key once.
  tap(kiosk, "idField");
  EXPECT_FALSE(find(kiosk, "idKeyboardView"));
  settle(kiosk, 2);
  ASSERT_TRUE(find(kiosk, "idKeyboardView"));
  EXPECT_EQ(login.idKeyboardH->digitKeys.size(), 10);
  EXPECT_EQ(login.loginId, "AB1");

  // The password field's keyboard; backspace on empty does nothing.
  tap(kiosk, "passwordField");
  settle(kiosk, 2);
  ASSERT_TRUE(find(kiosk, "passwordKeyboardView"));
  EXPECT_FALSE(find(kiosk, "idKeyboardView"));
  tap(kiosk, "backspaceKey");
  EXPECT_EQ(login.password, "");
  for (const char* key : {"key_1", "key_2", "key_3", "key_4", "key_5"}) tap(kiosk, key);
  tap(kiosk, "backspaceKey");
  EXPECT_EQ(login.password, "1234");
  // Closing the keyboard brings the login button back.
  tap(kiosk, "keyboardClose");
  settle(kiosk);
  ASSERT_TRUE(find(kiosk, "loginButton"));
  EXPECT_FALSE(find(kiosk, "passwordKeyboardView"));

  // With the answer scripted, one sync.setAuth call is sent carrying the typed id and password,
  // user type "store" and server index 0. The id field's message is cleared.
  kiosk.engine.answer("sync.setAuth", fixture::okAnswer());
  tap(kiosk, "loginButton");
  settle(kiosk);
  EXPECT_EQ(find(kiosk, "idField")->property("errorText").toString(), "");
  ASSERT_EQ(calls(kiosk, "sync.setAuth").size(), 1);
  for (const auto& call : kiosk.engine.calls()) {
    if (call.method != "sync.setAuth") continue;
    EXPECT_EQ(call.params, (pelmo::Json{{"loginId", "AB1"}, {"password", "1234"}, {"userType", "store"}, {"serverIndex", 0}}));
  }
}


// ---- pay flow

const QJsonArray kTwoLines{QJsonArray{"cookie", 3, QJsonArray{}}, QJsonArray{"latte", 1, QJsonArray{}}};  // 12,500

// The review opens with no properties. Four rounds of events run without moving the clock, then
// the first reviewBox is returned, or null.
QQuickItem* openReview(KioskHarness& kiosk) {
  kiosk.router.openPopup("PopItemWidget", {}, false);
  for (int n = 0; n < 4; ++n) QCoreApplication::processEvents();
  int first = 1;
  return testing::horizontal::findNth(kiosk.window->contentItem(), "reviewBox", first);
}

TEST_F(HorizontalScreensTest, ReviewCountsLinesClosesAndWarnsOnAnEmptyBasket) {
  struct Case {
    const char* locale;
    QString count, total;
  };
  // Each locale formats the line count and the won total in its own way.
  for (const Case& c : {Case{"ko", "총 2개", "12,500원"}, Case{"en", "Total 2", "₩12,500"}, Case{"ja", "合計2点", "12,500ウォン"},
                        Case{"zh", "共2件", "12,500韩元"}}) {
    SCOPED_TRACE(c.locale);
    KioskHarness kiosk;
    // loadNow sets the translations for the process. The admin language is then set to the
    // matching code through strToLanguages, because the root view loads the admin setting's
    // language.
    AppIntl::loadNow(c.locale);
    // The admin settings own the language: the root view loads theirs.
    kiosk.admin.language = strToLanguages(QMap<QString, QString>{{"ko", "KOR"}, {"en", "ENG"}, {"ja", "JPN"}, {"zh", "CHN"}}.value(c.locale));
    ASSERT_TRUE(open(kiosk, "CartRouteWrapper", {{"menu", "-1"}, {"lines", kTwoLines}}));
    ASSERT_TRUE(openReview(kiosk));
    EXPECT_EQ(text(kiosk, "lineCount"), c.count);
    EXPECT_EQ(text(kiosk, "reviewTotal"), c.total);
    // The closing control removes the review and keeps both basket lines.
    tap(kiosk, "closingWindow");
    settle(kiosk);
    EXPECT_TRUE(popups(kiosk).isEmpty());
    EXPECT_EQ(CartController::to().basket().size(), 2);
  }
  KioskHarness kiosk;
  ASSERT_TRUE(open(kiosk, "CartRouteWrapper", {{"menu", "-1"}, {"lines", kTwoLines}}));
  ASSERT_TRUE(openReview(kiosk));
  // Clearing the basket while the review is open switches it to the empty look, a count of 0 and a
  // grey pay button. Pay then shows a QuickAlert over the review, and confirming it leaves the
  // review with no order calls made.
  CartController::to().clearBasket();
  QCoreApplication::processEvents();
  EXPECT_TRUE(find(kiosk, "addCartEmpty"));
  EXPECT_EQ(text(kiosk, "lineCount"), "총 0개");
  EXPECT_EQ(find(kiosk, "reviewPay")->property("btnColor").value<QColor>(), QColor("#5C5C5C"));
  tap(kiosk, "reviewPay");
  settle(kiosk);
  EXPECT_EQ(popups(kiosk), (QStringList{"PopItemWidget", "QuickAlert"}));
  EXPECT_EQ(text(kiosk, "alertTitle"), "Error");
  EXPECT_EQ(text(kiosk, "alertText"), AppIntl::text("yourCartEmpty"));
  EXPECT_EQ(find(kiosk, "alertConfirm")->property("text").toString(), AppIntl::text("resume"));
  tap(kiosk, "alertConfirm");
  settle(kiosk);
  EXPECT_EQ(popups(kiosk), QStringList{"PopItemWidget"});
  EXPECT_TRUE(calls(kiosk, "order.").isEmpty());
  EXPECT_TRUE(find(kiosk, "reviewBox")) << "the review stays";
}

TEST_F(HorizontalScreensTest, PayRunsOnceShowsThePaymentViewCancelsAndPaysAgain) {
  KioskHarness kiosk;
  // CARD01 as the default method is what the abort request later carries. Points on makes the
  // final approval lead to the points popup.
  TenderListPaymentMethodsRes card;
  card.paymentMethodCode = "CARD01";
  kiosk.admin.defaultPaymentMethod = card;
  kiosk.admin.isPointOn = true;
  ASSERT_TRUE(open(kiosk, "CartRouteWrapper", {{"menu", "-1"}, {"lines", kTwoLines}}));
  ASSERT_TRUE(openReview(kiosk));

  // A failed save, then a balance unlike the basket: the review stays, ready again.
  kiosk.engine.answer("order.saveOrder", fixture::okAnswer({{"orderId", "O1"}, {"balance", 9999}}));
  // No payModal and no approval call show that the flow stopped before the payment step.
  tap(kiosk, "reviewPay");
  settle(kiosk, 10);
  EXPECT_TRUE(find(kiosk, "reviewBox"));
  EXPECT_FALSE(find(kiosk, "payModal"));
  EXPECT_EQ(calls(kiosk, "tender.approvePayment").size(), 0);

  kiosk.engine.replace("order.saveOrder", fixture::okAnswer({{"orderId", "O1"}, {"balance", 12500}}));
  // Save answers are held, so the second press lands while the first flow is still waiting. Two
  // saves in total count the earlier refused attempt and this one. The approval is then held as
  // well.
  kiosk.engine.holdAnswers();
  tap(kiosk, "reviewPay");
  tap(kiosk, "reviewPay");  // a second press while the flow runs starts nothing
  kiosk.engine.releaseAnswers();
  kiosk.engine.holdAnswers();  // the approval waits for the terminal
  settle(kiosk, 10);
  EXPECT_EQ(calls(kiosk, "order.saveOrder").size(), 2);
  EXPECT_EQ(calls(kiosk, "tender.approvePayment").size(), 1);
  EXPECT_TRUE(find(kiosk, "reviewBox")) << "no status yet";
  // PAY events whose type is not showPage, or that have no type at all, leave the review in place.
  kiosk.engine.sendEvent("PAY", {{"type", "somethingElse"}});
  kiosk.engine.sendEvent("PAY", pelmo::Json::object());
  settle(kiosk, 2);
  EXPECT_TRUE(find(kiosk, "reviewBox")) << "events of other types change nothing";

  // showPage replaces the review with the pay modal, shows the amount formatted in won with the
  // waiting look, and leaves no countdown running.
  kiosk.engine.sendEvent("PAY", {{"type", "showPage"}, {"amount", 12500}});
  settle(kiosk, 2);
  ASSERT_TRUE(find(kiosk, "payModal"));
  EXPECT_FALSE(find(kiosk, "reviewBox"));
  EXPECT_EQ(text(kiosk, "payAmount"), "12,500원");
  EXPECT_TRUE(find(kiosk, "waitMoment"));
  EXPECT_FALSE(TimerController::made() && TimerController::made()->isRunning()) << "the countdown stops";
  EXPECT_FALSE(find(kiosk, "reviewPay")) << "gone with the review";

  // Cancel: the engine is asked to stop, the cancelled look, the basket kept.
  tap(kiosk, "payCancel");
  settle(kiosk, 2);
  ASSERT_EQ(calls(kiosk, "tender.abortPayment").size(), 1);
  for (const auto& call : kiosk.engine.calls()) {
    if (call.method == "tender.abortPayment") EXPECT_EQ(call.params, (pelmo::Json{{"paymentMethodCode", "CARD01"}}));
  }
  EXPECT_TRUE(find(kiosk, "payCancelledImage"));
  EXPECT_TRUE(find(kiosk, "payAgain"));
  EXPECT_FALSE(find(kiosk, "amountBox"));
  EXPECT_EQ(CartController::to().basket().size(), 2);

  // Pay again waits for the running approval to end (here: refused), then a fresh review.
  tap(kiosk, "payAgain");
  settle(kiosk, 2);
  EXPECT_EQ(popups(kiosk), QStringList{"PopItemWidget"});
  EXPECT_TRUE(find(kiosk, "payModal"));
  kiosk.engine.releaseAnswers();  // the held approval: 501, a refusal
  settle(kiosk, 4);
  EXPECT_EQ(popups(kiosk), QStringList{"PopItemWidget"});
  ASSERT_TRUE(find(kiosk, "reviewBox"));
  EXPECT_FALSE(find(kiosk, "payModal"));

  // The next payment shows the waiting look again and its approval leads to the points entry.
  kiosk.engine.replace("tender.approvePayment", fixture::okAnswer({{"receiptNo", "R1"}, {"salesId", "S1"}}));
  kiosk.engine.holdAnswers();
  tap(kiosk, "reviewPay");
  kiosk.engine.releaseAnswers();
  kiosk.engine.holdAnswers();
  settle(kiosk, 10);
  kiosk.engine.sendEvent("PAY", {{"type", "showPage"}});
  settle(kiosk, 2);
  ASSERT_TRUE(find(kiosk, "payModal"));
  EXPECT_TRUE(find(kiosk, "waitMoment"));
  EXPECT_FALSE(find(kiosk, "payCancelledImage"));
  kiosk.engine.releaseAnswers();
  settle(kiosk, 4);
  EXPECT_EQ(calls(kiosk, "tender.approvePayment").size(), 2);
  EXPECT_TRUE(CartController::to().basket().isEmpty());
  EXPECT_EQ(popups(kiosk), QStringList{"PopUpOrderPoint"});
}

TEST_F(HorizontalScreensTest, ApprovalEmptiesTheBasketAndLeadsOnByThePointsSwitch) {
  for (const bool points : {true, false}) {
    SCOPED_TRACE(points ? "points on" : "points off");
    KioskHarness kiosk;
    kiosk.admin.isPointOn = points;
    ASSERT_TRUE(open(kiosk, "CartRouteWrapper", {{"menu", "-1"}, {"lines", kTwoLines}}));
    ASSERT_TRUE(openReview(kiosk));
    // All three answers are scripted before pay. With points on, the points popup opens and no
    // setPaymentUserInfo call is made. With points off, the receipt popup opens after exactly one
    // such call. Either way the receipt number R1 is kept.
    kiosk.engine.answer("order.saveOrder", fixture::okAnswer({{"orderId", "O1"}, {"balance", 12500}}));
    kiosk.engine.answer("tender.approvePayment", fixture::okAnswer({{"receiptNo", "R1"}, {"salesId", "S1"}}));
    kiosk.engine.answer("tender.setPaymentUserInfo", fixture::okAnswer());
    tap(kiosk, "reviewPay");
    settle(kiosk, 10);
    EXPECT_TRUE(CartController::to().basket().isEmpty());
    EXPECT_EQ(CartController::to().receiptNo(), "R1");
    EXPECT_EQ(popups(kiosk), QStringList{points ? "PopUpOrderPoint" : "PopUpOrderReceipt"});
    EXPECT_EQ(calls(kiosk, "tender.setPaymentUserInfo").size(), points ? 0 : 1);
  }
}

TEST_F(HorizontalScreensTest, AFailedApprovalShowsTheCancelledLookAndTheCountdownRunsAgain) {
  KioskHarness kiosk;
  ASSERT_TRUE(open(kiosk, "CartRouteWrapper", {{"menu", "-1"}, {"lines", kTwoLines}}));
  ASSERT_TRUE(openReview(kiosk));
  kiosk.engine.answer("order.saveOrder", fixture::okAnswer({{"orderId", "O1"}, {"balance", 12500}}));
  // A failed approval opens the pay modal straight in the cancelled look. It keeps the basket and
  // leaves the countdown timer running. payClose returns to the cart route with no popup open.
  kiosk.engine.answer("tender.approvePayment", fixture::failure(700, "Server Error"));
  tap(kiosk, "reviewPay");
  settle(kiosk, 10);
  ASSERT_TRUE(find(kiosk, "payModal")) << "\"fail\" as the first status";
  EXPECT_TRUE(find(kiosk, "payCancelledImage"));
  EXPECT_EQ(CartController::to().basket().size(), 2);
  ASSERT_TRUE(TimerController::made());
  EXPECT_TRUE(TimerController::made()->isRunning());
  tap(kiosk, "payClose");
  settle(kiosk);
  EXPECT_TRUE(popups(kiosk).isEmpty());
  EXPECT_EQ(route(kiosk), "CartRouteWrapper");
  EXPECT_EQ(CartController::to().basket().size(), 2);
}

// Each case lists the pad keys tapped in order, the digits text expected afterwards, and whether
// confirm should read as disabled.
struct KeyCase {
  QStringList keys;
  QString digits;
  bool confirmDisabled;
};

TEST_F(HorizontalScreensTest, PointsKeypadRules) {
  // In these cases a dash follows the fourth digit, a ninth digit is ignored, and "지움" removes the
  // last digit, dropping the dash when four remain. "C" empties the field, and confirm is enabled
  // only at eight digits.
  const std::vector<KeyCase> cases = {
      {{"1", "2", "3", "4"}, "1234", true},
      {{"1", "2", "3", "4", "5"}, "1234-5", true},
      {{"1", "2", "3", "4", "5", "6", "7", "8"}, "1234-5678", false},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "지움", "C"}, "1234-5678", false},
      {{"1", "2", "3", "4", "5", "지움", "지움"}, "1234", true},
      {{"1", "2", "3", "4", "5", "지움", "지움", "6"}, "1234-6", true},
      {{"지움"}, "", true},
      {{"1", "2", "C"}, "", true},
  };
  KioskHarness kiosk;
  ASSERT_TRUE(open(kiosk, "CartRouteWrapper"));
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.keys.join(' ').toStdString());
    // The same harness serves every case. Each case opens a fresh popup by handle and closes it,
    // so an empty field and ticked consent at the start show that nothing carries over.
    const int handle = kiosk.router.openPopup("PopUpOrderPoint", {}, false);
    QCoreApplication::processEvents();
    QQuickItem* digits = find(kiosk, "phoneDigits");
    ASSERT_TRUE(digits);
    EXPECT_EQ(text(digits), "");
    EXPECT_TRUE(find(kiosk, "consentBox")->property("value").toBool());
    for (const QString& key : c.keys) tap(kiosk, "pad_" + key);
    EXPECT_EQ(text(digits), c.digits);
    // buttonType 2 is the value this test reads as disabled.
    EXPECT_EQ(find(kiosk, "pointConfirm")->property("buttonType").toInt() == 2, c.confirmDisabled);
    kiosk.router.closePopup(handle);
    QCoreApplication::processEvents();
  }
}

TEST_F(HorizontalScreensTest, PointsConsentTermsConfirmAndCancel) {
  KioskHarness kiosk;
  ASSERT_TRUE(open(kiosk, "CartRouteWrapper"));
  QStringList given;
  // The two PopupAction objects record what the popup hands on. They reach it as QObject pointers
  // in the props.
  PopupAction confirm([&](const QVariant& value) { given << "confirm:" + value.toString(); });
  PopupAction skip([&](const QVariant&) { given << "skip"; });
  const QVariantMap props{{"confirm", QVariant::fromValue<QObject*>(&confirm)}, {"skip", QVariant::fromValue<QObject*>(&skip)}};
  kiosk.router.openPopup("PopUpOrderPoint", props, false);
  QCoreApplication::processEvents();
  auto disabled = [&] { return find(kiosk, "pointConfirm")->property("buttonType").toInt() == 2; };
  // Eight digits with consent ticked enable confirm. Unticking disables it, and confirm then hands
  // nothing on.
  for (const char* key : {"0", "1", "2", "3", "4", "5", "6", "7"}) tap(kiosk, QString("pad_") + key);
  EXPECT_FALSE(disabled());
  tap(kiosk, "consentBox");  // untick: disabled
  EXPECT_TRUE(disabled());
  tap(kiosk, "pointConfirm");
  EXPECT_TRUE(given.isEmpty());
  tap(kiosk, "fullView");  // the terms keep number and consent
  ASSERT_TRUE(find(kiosk, "pointTerms"));
  tap(kiosk, "termsResume");
  EXPECT_EQ(text(kiosk, "phoneDigits"), "0123-4567");
  EXPECT_FALSE(find(kiosk, "consentBox")->property("value").toBool());
  tap(kiosk, "consentBox");
  EXPECT_FALSE(disabled());
  // The two confirms and the cancel record only a single confirm. It carries the digits without
  // the dash, and the cancel after it adds nothing.
  tap(kiosk, "pointConfirm");
  tap(kiosk, "pointConfirm");
  tap(kiosk, "pointCancel");
  EXPECT_EQ(given, QStringList{"confirm:01001234567"}) << "the number without \"-\", once";

  // Cancel hands nothing on.
  KioskHarness again;
  ASSERT_TRUE(open(again, "CartRouteWrapper"));
  given.clear();
  again.router.openPopup("PopUpOrderPoint", props, false);
  QCoreApplication::processEvents();
  tap(again, "pointCancel");
  EXPECT_EQ(given, QStringList{"skip"});
}

TEST_F(HorizontalScreensTest, NoticeReceiptChoiceAndCompletedLeadHomeOnce) {
  KioskHarness kiosk;
  ASSERT_TRUE(open(kiosk, "CartRouteWrapper"));
  // The receipt number is set before the notice opens. The five figures are the expected texts for
  // the harness's data.
  CartController::to().setReceiptNo("R7");
  kiosk.router.openPopup("PopUpOrderNotice", {}, false);
  QCoreApplication::processEvents();
  const QStringList figures = {text(kiosk, "noticeEarned"), text(kiosk, "noticeMember"), text(kiosk, "noticeBalance"),
                               text(kiosk, "noticeExisting"), text(kiosk, "noticeAccrued")};
  EXPECT_EQ(figures, (QStringList{"100M", "6625 회원님", "12,600M", "12,000M", "+600M"}));
  // A QPointer is used because the first tap may destroy the popup. The direct call to next runs
  // only if the object two parents above noticeBox still exists.
  QPointer<QObject> notice = find(kiosk, "noticeBox")->parentItem()->parentItem();
  tap(kiosk, "noticeCheck");
  if (notice) QMetaObject::invokeMethod(notice, "next");  // a second tap of the burst
  settle(kiosk);
  EXPECT_EQ(popups(kiosk), QStringList{"PopUpOrderReceipt"});

  // Either button: closed, one print with the receipt number only, then the completed popup
  // once the engine answered (here: refused).
  for (const char* button : {"orderNumTicket", "justReceipt"}) {
    // The print answer is held, so no popup shows while it waits. Releasing it brings the
    // completed popup, which is closed before the receipt popup is reopened for the next button.
    SCOPED_TRACE(button);
    kiosk.engine.holdAnswers();
    QPointer<QObject> popup = find(kiosk, "receiptBox")->parentItem()->parentItem();
    tap(kiosk, button);
    if (popup) QMetaObject::invokeMethod(popup, "choose");  // a second tap of the burst
    settle(kiosk, 2);
    EXPECT_TRUE(popups(kiosk).isEmpty()) << "nothing shows while the print runs";
    kiosk.engine.releaseAnswers();
    settle(kiosk, 2);
    EXPECT_EQ(popups(kiosk), QStringList{"PopUpOrderCompleted"});
    kiosk.router.back();
    kiosk.router.openPopup("PopUpOrderReceipt", {}, false);
    settle(kiosk);
  }
  // Two prints in total, one per button despite the doubled choose calls, each carrying only the
  // receipt number R7.
  std::vector<pelmo::Json> prints;
  for (const auto& call : kiosk.engine.calls()) {
    if (call.method == "device.printReceipt") prints.push_back(call.params);
  }
  EXPECT_EQ(prints, (std::vector<pelmo::Json>{{{"receiptNo", "R7"}}, {{"receiptNo", "R7"}}}));
}

TEST_F(HorizontalScreensTest, CompletedPlaysThePromptOncePerOpeningAndGoesHome) {
  for (const bool sound : {true, false}) {
    SCOPED_TRACE(sound ? "sound on" : "sound off");
    KioskHarness kiosk;
    // Sound and the Japanese language are set before open, and the played list is cleared after
    // it, so only the completed popup's prompt is counted.
    kiosk.admin.isSoundOn = sound;
    kiosk.admin.language = Languages::ja;
    ASSERT_TRUE(open(kiosk, "CartRouteWrapper"));
    kiosk.player->played.clear();
    CartController::to().setReceiptNo("R7");
    kiosk.router.openPopup("PopUpOrderCompleted", {}, false);
    settle(kiosk);
    // With sound on, one prompt from the ja folder is played; with it off, none is.
    EXPECT_EQ(kiosk.player->played, sound ? QStringList{"sounds/ja/3_payment_finish.mp3"} : QStringList{});
    QQuickItem* home = find(kiosk, "atHome");
    ASSERT_TRUE(home);
    // A tap on the home control followed by a direct goHome mimics a burst of taps. The end state
    // is the home route with no popups and an empty receipt number.
    QPointer<QObject> popup = find(kiosk, "completedBox")->parentItem()->parentItem();
    tap(kiosk, home);
    if (popup) QMetaObject::invokeMethod(popup, "goHome");
    settle(kiosk);
    EXPECT_EQ(route(kiosk), "HomeRouteWrapper");
    EXPECT_TRUE(popups(kiosk).isEmpty());
    EXPECT_EQ(CartController::to().receiptNo(), "");
  }
}

}  // namespace

namespace {
}  // namespace

}  // namespace kiosk
