// The root view offscreen on a scripted engine: root page, wrappers, popups, theme and the
// rebuild after a layout switch.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>

#include "Scaler.h"
#include "intl/AppIntl.h"
#include "platform/PlatformInfo.h"
#include "testing/KioskHarness.h"

namespace kiosk {
namespace {

using testing::KioskHarness;

// Both the intl state and the global layout flag are process-wide, so they are reset before and
// after every test; otherwise a test that loads a locale or switches to the vertical layout would
// change what the next test sees.
class KioskQuickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppIntl::resetForTests();
    AppLayout::setHorizontalLayout(true);
  }
  void TearDown() override {
    AppIntl::resetForTests();
    AppLayout::setHorizontalLayout(true);
  }

  // Makes an item from QML text inside the window's content.
  QQuickItem* make(KioskHarness& kiosk, const QByteArray& qml) {
    // The component uses the harness's own QML engine so the Kiosk module and its singletons
    // resolve as in the window; the two import lines are prepended so callers pass only the item
    // text.
    QQmlComponent component(kiosk.qml.get());
    // The qrc URL only names the component and serves as its base URL; the QML comes from the data
    // passed here.
    component.setData("import QtQuick\nimport Kiosk\n" + qml, QUrl("qrc:/test/Item.qml"));
    auto* item = qobject_cast<QQuickItem*>(component.create());
    // create() returns null on a QML error; EXPECT rather than ASSERT lets the helper still
    // return, printing the component's error text, and callers then assert on the null.
    EXPECT_TRUE(item) << component.errorString().toStdString();
    // Parenting to the window's content item puts the item in the scene, so clicks given in window
    // coordinates can reach it.
    if (item) item->setParentItem(kiosk.window->contentItem());
    return item;
  }
};

TEST_F(KioskQuickTest, RootPageWaitsRegistersTheContextThenStartsTheDevice) {
  KioskHarness kiosk;
  // Only sync.getStatus gets a scripted answer (resCode 200, networkStatus true), so the start
  // chain passes that step and goes on to device.initDevice, which has none.
  kiosk.engine.answer("sync.getStatus", {{"common", {{"resCode", 200}, {"resMessage", "OK"}}},
                                         {"content", {{"networkStatus", true}}}});
  ASSERT_TRUE(kiosk.start());
  auto* text = kiosk.find("waitText");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->property("text").toString(), "로드하는 동안 기다려 주십시오...");
  EXPECT_TRUE(kiosk.find("homeSpinner")->isVisible());

  // The calls are made asynchronously after start(), so the test polls until two are recorded
  // before checking their order and contents.
  ASSERT_TRUE(kiosk.until([&] { return kiosk.engine.calls().size() >= 2; }));
  EXPECT_EQ(kiosk.navigation->context(), &kiosk.router) << "context registered before the start";
  EXPECT_EQ(kiosk.engine.calls()[0].method, "sync.getStatus");
  EXPECT_EQ(kiosk.engine.calls()[1].method, "device.initDevice");
  // The params are compared as one JSON value, so an extra or missing key fails the check.
  EXPECT_EQ(kiosk.engine.calls()[1].params, pelmo::Json({{"IS_ZUVRA", true}, {"SERVER_REGION", "ALL"}}));

  // Without a device domain (501) the chain stops with its error; the page stays and waits.
  ASSERT_TRUE(kiosk.until([&] { return kiosk.find("errorOk") != nullptr; }));
  // Still two calls after the error: nothing is retried and no further step runs.
  EXPECT_EQ(kiosk.engine.calls().size(), 2u);
  // Escape dismisses the error popup; processEvents lets the close finish before the route is
  // read.
  QTest::keyClick(kiosk.window, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(kiosk.router.currentRouteName(), "HomeRoute");
  EXPECT_EQ(kiosk.app.deviceStarts(), 1);
}

// Each case builds its own harness, since the layout and the admin language are set before
// start(). resetForTests clears the locale the previous case loaded, so the locale wait cannot
// pass on stale state.
TEST_F(KioskQuickTest, WrappersPickTheirPageByLayoutAndReloadTheTexts) {
  struct Case {
    const char* route;
    bool horizontal;
    const char* page;
    Languages language;
    bool plays;
  };
  // In the vertical layout each wrapper shows its k21v page; only the cart wrapper plays a spoken
  // prompt.
  const std::vector<Case> cases = {
      {"HomeRouteWrapper", true, "MainPage", Languages::en, false},
      {"HomeRouteWrapper", false, "Maink21vPage", Languages::ja, false},
      {"CartRouteWrapper", true, "CartPage", Languages::zh, true},
      {"CartRouteWrapper", false, "Cartk21vPage", Languages::ja, true},
      {"LoginWrapperRoute", true, "LoginPage", Languages::ko, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    AppIntl::resetForTests();
    KioskHarness kiosk;
    kiosk.app.setHorizontalLayout(c.horizontal);
    kiosk.admin.language = c.language;
    ASSERT_TRUE(kiosk.start());
    ASSERT_TRUE(kiosk.router.replace(c.route));
    ASSERT_TRUE(kiosk.until([&] { return kiosk.find(c.page) != nullptr; }));
    // No locale wait is done on the login route; only the other wrappers are checked for reloading
    // texts in the admin language.
    if (QString(c.route) != "LoginWrapperRoute") {
      ASSERT_TRUE(kiosk.until([&] { return AppIntl::currentLocale() == localeCode(c.language); }));
    }
    if (c.plays) {
      // The played list must be exactly one path built from the locale code; a second play of any
      // sound would fail the comparison.
      EXPECT_EQ(kiosk.player->played, QStringList{"sounds/" + localeCode(c.language) + "/1_select_menu.mp3"});
    } else {
      EXPECT_TRUE(kiosk.player->played.isEmpty());
    }
  }
}

TEST_F(KioskQuickTest, ThePageOnScreenKeepsItsLookAndTheAdminRouteNeedsItsPass) {
  KioskHarness kiosk;
  ASSERT_TRUE(kiosk.start());
  kiosk.router.replace("HomeRouteWrapper");
  ASSERT_TRUE(kiosk.until([&] { return kiosk.find("MainPage") != nullptr; }));
  // The layout flag changes while MainPage is showing; the page stays, and only a fresh replace of
  // the wrapper brings up the vertical page.
  kiosk.app.setHorizontalLayout(false);
  QCoreApplication::processEvents();
  EXPECT_TRUE(kiosk.find("MainPage")) << "a page on screen does not switch by itself";
  // In this setup the push to the admin wrapper returns false, so the router stays on the home
  // wrapper before the replace below.
  EXPECT_FALSE(kiosk.router.push("AdminRouteWrapper"));
  kiosk.router.replace("HomeRouteWrapper");
  ASSERT_TRUE(kiosk.until([&] { return kiosk.find("Maink21vPage") != nullptr; }));
}

TEST_F(KioskQuickTest, TheCartPromptFailingStillReloadsTheTexts) {
  KioskHarness kiosk;
  // failNext makes the next play fail; the expectations are that the locale still becomes en and
  // that nothing is recorded as played.
  kiosk.player->failNext = true;
  kiosk.admin.language = Languages::en;
  ASSERT_TRUE(kiosk.start());
  kiosk.router.replace("CartRouteWrapper");
  ASSERT_TRUE(kiosk.until([&] { return AppIntl::currentLocale() == "en"; }));
  EXPECT_TRUE(kiosk.player->played.isEmpty());
}

TEST_F(KioskQuickTest, CartReleasesRestartTheCountdownWithoutTakingTheEvent) {
  KioskHarness kiosk;
  ASSERT_TRUE(kiosk.start());
  kiosk.router.replace("CartRouteWrapper");
  ASSERT_TRUE(kiosk.until([&] { return kiosk.find("CartPage") != nullptr; }));
  auto* page = kiosk.find("CartPage");
  QQmlComponent component(kiosk.qml.get());
  // The probe puts a clickable button and a 3000-pixel-tall Flickable on the cart page, to show
  // that the page's handling counts user activity without stopping the child items from getting
  // their events.
  component.setData(R"(import QtQuick
import Kiosk
Item {
    anchors.fill: parent
    property int clicks: 0
    PrimaryButton { objectName: "probeButton"; x: 10; y: 10; text: "OK"; action: function() { parent.clicks += 1 } }
    Flickable {
        objectName: "probeList"; x: 10; y: 100; width: 300; height: 300
        contentHeight: 3000
        Rectangle { width: 300; height: 3000; color: "#EEE" }
    }
})", QUrl("qrc:/test/Probe.qml"));
  auto* probe = qobject_cast<QQuickItem*>(component.create());
  ASSERT_TRUE(probe) << component.errorString().toStdString();
  // Parenting the probe under the cart page puts it inside the page's event handling.
  probe->setParentItem(page);
  // Synthetic clicks before the window is exposed could be lost, so the test waits for it.
  ASSERT_TRUE(kiosk.until([&] { return kiosk.window->isExposed(); }));

  const int before = kiosk.app.userActivityCount();
  // (50, 30) falls inside the button placed at (10, 10).
  QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, QPoint(50, 30));
  EXPECT_EQ(probe->property("clicks").toInt(), 1) << "the button still gets its click";
  EXPECT_EQ(kiosk.app.userActivityCount(), before + 1);

  auto* list = kiosk.find("probeList");
  // The press at y 350 is inside the list (y 100 to 400); ten moves of 20 pixels end at y 150, a
  // 200-pixel upward drag that should scroll the content.
  QPoint at(160, 350);
  QTest::mousePress(kiosk.window, Qt::LeftButton, {}, at);
  for (int step = 0; step < 10; ++step) {
    at.ry() -= 20;
    QTest::mouseMove(kiosk.window, at, 16);
  }
  QTest::mouseRelease(kiosk.window, Qt::LeftButton, {}, at, 16);
  EXPECT_GT(list->property("contentY").toReal(), 0) << "the list still scrolls";
  // The click and the drag each raise the count by one, giving before + 2; the intermediate moves
  // add nothing.
  EXPECT_EQ(kiosk.app.userActivityCount(), before + 2);
  delete probe;
}

TEST_F(KioskQuickTest, SharedPopupsShowAboveThePageAndCloseByTheirHandle) {
  KioskHarness kiosk;
  ASSERT_TRUE(kiosk.start());
  kiosk.router.replace("HomeRouteWrapper");
  // The router is registered as the navigation context so the RunPelmoApi popup calls reach it.
  kiosk.navigation->registerContext(&kiosk.router);
  const auto loading = RunPelmoApi::showLoading();
  const auto error = RunPelmoApi::showErrorPopup("Printer offline", "Print");
  ASSERT_TRUE(loading && error);
  ASSERT_TRUE(kiosk.until([&] { return kiosk.find("errorOk") != nullptr; }));
  auto* frame = kiosk.find("errorOk");
  while (frame && !frame->property("handle").isValid()) frame = frame->parentItem();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->property("handle").toInt(), *error);
  // The frame spans the full window width, so the tap at (2, 2) lands outside the error box but
  // still inside the popup.
  EXPECT_EQ(frame->width(), kiosk.window->width());
  QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, QPoint(2, 2));
  ASSERT_TRUE(kiosk.until([&] { return !kiosk.router.isOpen(*error); })) << "a tap outside closes it";
  QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, QPoint(2, 2));
  QCoreApplication::processEvents();
  EXPECT_TRUE(kiosk.router.isOpen(*loading)) << "the loading popup ignores taps outside";

  const auto second = RunPelmoApi::showErrorPopup("Again", "Print");
  ASSERT_TRUE(kiosk.until([&] { return kiosk.find("errorOk") != nullptr && kiosk.find("errorOk")->isVisible(); }));
  auto* ok = kiosk.find("errorOk");
  // The centre of the OK button is mapped to scene coordinates, because QTest clicks take window
  // coordinates.
  QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
  ASSERT_TRUE(kiosk.until([&] { return !kiosk.router.isOpen(*second); }));

  auto closing = RunPelmoApi::closeLoading();
  // The loading popup's close runs on the harness timers, so they are advanced 200 ms before
  // checking that it is gone.
  kiosk.timers->advance(std::chrono::milliseconds(200));
  EXPECT_FALSE(kiosk.router.isOpen(*loading));
  // Opening and closing popups leaves the current route unchanged.
  EXPECT_EQ(kiosk.router.currentRouteName(), "HomeRouteWrapper");

  // The pause popup shows the pause message, ignores taps outside, and goes on resume.
  kiosk.engine.answer("device.isPaused", {{"common", {{"resCode", 200}, {"resMessage", "paused"}}}});
  kiosk.admin.checkTerminalState();
  // checkTerminalState goes through a timer, so the test waits until one is pending and then
  // advances the clock.
  ASSERT_TRUE(kiosk.until([&] { return kiosk.timers->waiting() > 0; }));
  kiosk.timers->advance(std::chrono::milliseconds(200));
  ASSERT_TRUE(kiosk.until([&] { return kiosk.find("pausedText") != nullptr; }));
  QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, QPoint(2, 2));
  QCoreApplication::processEvents();
  EXPECT_TRUE(kiosk.router.topPopup("PopupAppPaused").has_value());
  kiosk.engine.replace("device.isPaused", {{"common", {{"resCode", 500}, {"resMessage", "running"}}}});
  kiosk.admin.checkTerminalState();
  ASSERT_TRUE(kiosk.until([&] { return !kiosk.router.topPopup("PopupAppPaused").has_value(); }));
  // Lets any remaining timers run after the resume; no expectation follows.
  kiosk.timers->advance(std::chrono::seconds(60));
  QCoreApplication::processEvents();
}

TEST_F(KioskQuickTest, PrimaryButtonDefaultsAndIgnoredPresses) {
  KioskHarness kiosk;
  ASSERT_TRUE(kiosk.start());
  struct Case {
    const char* name;
    QByteArray options;
    int clicks;
    QColor fill;
    qreal radius;
  };
  // The default radius is the Scaler's r(4); an explicit borderRadius of 20 is used unscaled.
  const qreal scaledFour = Scaler::instance()->r(4);
  const std::vector<Case> cases = {
      {"default", "", 1, QColor(0xE9, 0x5B, 0x1A), scaledFour},
      {"loading", "isLoading: true", 0, QColor(0xE9, 0x5B, 0x1A), scaledFour},
      {"disabled", "buttonType: ButtonType.Disabled; btnColor: \"#A7A7A7\"", 0, QColor(0xA7, 0xA7, 0xA7), scaledFour},
      {"disabled with radius", "buttonType: ButtonType.Disabled; btnColor: \"#707070\"; borderRadius: 20", 0,
       QColor(0x70, 0x70, 0x70), 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* button = make(kiosk, "PrimaryButton { property int hits: 0; text: \"Go\"; action: function() { hits += 1 }; " +
                                   c.options + " }");
    ASSERT_TRUE(button);
    // The size stays 234 by 53 whatever options are set.
    EXPECT_EQ(button->width(), 234);
    EXPECT_EQ(button->height(), 53);
    auto* face = KioskHarness::findIn(button, "buttonFace");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->property("radius").toReal(), c.radius);
    // make() parents the button at the content origin, so (100, 20) lies inside it.
    QTest::mousePress(kiosk.window, Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_EQ(face->property("color").value<QColor>(), c.fill) << "the fill stays while pressed";
    // For example, the default case dims the face to 0.85 while pressed; the loading and disabled
    // cases stay at 1.0 and count no hit.
    EXPECT_EQ(face->property("opacity").toReal(), c.clicks ? 0.85 : 1.0) << "only live buttons give feedback";
    QTest::mouseRelease(kiosk.window, Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_EQ(button->property("hits").toInt(), c.clicks);
    delete button;
  }
  // A LoadingWidget's size sets its height.
  auto* spinner = make(kiosk, "LoadingWidget { size: 160 }");
  EXPECT_EQ(spinner->height(), 160);
  delete spinner;
}

TEST_F(KioskQuickTest, BoundTextsFollowTheLastLoad) {
  KioskHarness kiosk;
  ASSERT_TRUE(kiosk.start());
  // The label binds to Intl.texts and Intl.seconds, so each load must update the binding without
  // the label being rebuilt.
  auto* label = make(kiosk, "Text { text: Intl.texts.makePayment + \"|\" + Intl.seconds(5) }");
  ASSERT_TRUE(label);
  struct Case {
    const char* locale;
    const char* text;
  };
  // fr is expected to give the Hangul texts, and ja_JP the Japanese ones, so a region suffix still
  // finds its language.
  for (const Case& c : {Case{"en", "Checkout|5 sec"}, Case{"zh", "结算|5 秒"}, Case{"fr", "결제하기|5 초"},
                        Case{"ja_JP", "お支払い|5秒"}}) {
    AppIntl::loadNow(c.locale);
    QCoreApplication::processEvents();
    EXPECT_EQ(label->property("text").toString(), QString::fromUtf8(c.text)) << c.locale;
  }
  delete label;
}

TEST_F(KioskQuickTest, ThemeFontsRenderHangulKanaAndHan) {
  KioskHarness kiosk;
  ASSERT_TRUE(kiosk.start());
  auto* label = make(kiosk, "Text { text: \"한국어 日本語 ひらがな 中文\"; font: ThemeTextBold.k46 }");
  ASSERT_TRUE(label);
  const QFont font = label->property("font").value<QFont>();
  EXPECT_EQ(font.family(), "PretendardBold");
  EXPECT_EQ(font.weight(), QFont::Bold);
  EXPECT_EQ(font.pixelSize(), 46);
  const QFontMetrics metrics(font);
  // One character each from Hangul, Han and the kana scripts must have a glyph in the bold theme
  // font; the code point is printed on failure.
  for (const char32_t ch : {U'한', U'日', U'ひ', U'中'}) EXPECT_TRUE(metrics.inFontUcs4(ch)) << int(ch);
  delete label;
}

// The theme's styles are C++ constants; each must be the very font Qt.font() makes from the
// style's family, weight and size (what is marked as set included), and each colour the one
// QML makes from its text, so texts draw exactly as with the former QML styles.
TEST_F(KioskQuickTest, ThemeStylesAndColoursAreWhatQmlMakes) {
  KioskHarness kiosk;
  ASSERT_TRUE(kiosk.start());
  QQmlEngine& qml = *kiosk.qml;
  // Counts every style property checked across the four singletons, so a style that is dropped or
  // added changes the total of 88.
  int sizes = 0;
  for (const char* style :
       {"ThemeTextBold", "ThemeTextMedium", "ThemeTextRegular", "ThemeTextSemiBold"}) {
    auto* theme = qml.singletonInstance<QObject*>(qmlTypeId("Kiosk", 1, 0, style));
    ASSERT_TRUE(theme) << style;
    const QMetaObject* meta = theme->metaObject();
    // Starting at propertyOffset skips the properties inherited from QObject, so only the style's
    // own properties are read.
    for (int at = meta->propertyOffset(); at < meta->propertyCount(); ++at) {
      const QString name = QString::fromLatin1(meta->property(at).name());
      const QFont font = meta->property(at).read(theme).value<QFont>();
      // The pixel size is parsed from the property name after its first character, for example k46
      // gives 46, while family and weight come from the singleton.
      const QJSValue made = qml.evaluate(
          QStringLiteral("Qt.font({ family: \"%1\", weight: %2, pixelSize: %3, italic: false })")
              .arg(theme->property("family").toString())
              .arg(theme->property("weight").toInt())
              .arg(name.mid(1).toInt()));
      const QFont expected = made.toVariant().value<QFont>();
      EXPECT_EQ(font, expected) << style << "." << name.toStdString();
      // The resolve mask is compared separately, so the set-attribute flags must match as well as
      // the values.
      EXPECT_EQ(font.resolveMask(), expected.resolveMask()) << style << "." << name.toStdString();
      ++sizes;
    }
  }
  EXPECT_EQ(sizes, 88);

  // Each theme colour is compared with a colour QML makes from text, held in a property of the
  // same name.
  auto* colours = make(kiosk, R"(Item {
      property color accent: "#E95B1A"
      property color disabledForeground: Qt.rgba(1, 1, 1, 0.5)
      property color darkText: "#3E3E3E"
      property color grey70: "#707070"
      property color greyA7: "#A7A7A7"
      property color grey8B: "#8B8B8B"
      property color divider: "#D6D6D6"
      property color barrierColor: Qt.rgba(0, 0, 0, 0.7)
      property var theme: [ThemeColor.accent, ThemeColor.disabledForeground, ThemeColor.darkText,
          ThemeColor.grey70, ThemeColor.greyA7, ThemeColor.grey8B, ThemeColor.divider,
          ThemeLayoutColor.barrierColor]
  })");
  ASSERT_TRUE(colours);
  const QStringList names = {
      "accent",  "disabledForeground", "darkText", "grey70", "greyA7", "grey8B",
      "divider", "barrierColor"};
  const QVariantList fromTheme = colours->property("theme").toList();
  // The list sizes must match before indexing, so the comparisons below stay in range.
  ASSERT_EQ(fromTheme.size(), names.size());
  for (int at = 0; at < names.size(); ++at)
    EXPECT_EQ(fromTheme[at].value<QColor>(),
              colours->property(names[at].toLatin1()).value<QColor>())
        << names[at].toStdString();
  delete colours;
}

TEST_F(KioskQuickTest, InitRebuildAfterALayoutSwitchChangesTheDesignSizeAndLooksOnly) {
  KioskHarness kiosk;
  ASSERT_TRUE(kiosk.start());
  ASSERT_TRUE(kiosk.until([&] { return kiosk.app.deviceStarts() == 1; }));
  kiosk.router.push("CartRouteWrapper");
  // Waits for both the cart page and its single prompt before the layout changes.
  ASSERT_TRUE(kiosk.until([&] { return kiosk.find("CartPage") != nullptr && kiosk.player->played.size() == 1; }));
  EXPECT_EQ(Scaler::instance()->designWidth(), 1024);
  // QML's Scaler singleton is the C++ instance itself, so a design-size change is seen by both
  // sides.
  EXPECT_EQ(kiosk.qml->singletonInstance<Scaler*>(qmlTypeId("Kiosk", 1, 0, "Scaler")), Scaler::instance());

  kiosk.app.setHorizontalLayout(false);
  // An update naming only "other" must not rebuild the window.
  kiosk.admin.update({"other"});
  QCoreApplication::processEvents();
  EXPECT_TRUE(kiosk.find("CartPage")) << "only \"init\" rebuilds";
  kiosk.admin.update({"init"});
  // The "init" update rebuilds the window, which now picks the vertical cart page and the 1080 by
  // 1920 design size.
  ASSERT_TRUE(kiosk.until([&] { return kiosk.find("Cartk21vPage") != nullptr; }));
  EXPECT_EQ(Scaler::instance()->designWidth(), 1080);
  EXPECT_EQ(Scaler::instance()->designHeight(), 1920);
  // The window's builds counter gives 2 here: the first build and the rebuild.
  EXPECT_EQ(kiosk.window->property("builds").toInt(), 2);
  QCoreApplication::processEvents();
  // After the rebuild the device start and the prompt are still counted once each.
  EXPECT_EQ(kiosk.app.deviceStarts(), 1) << "pages keep their state: no second start";
  EXPECT_EQ(kiosk.player->played.size(), 1) << "no second prompt";
}

}  // namespace
}  // namespace kiosk
