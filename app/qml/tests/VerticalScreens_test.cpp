// The vertical customer screens offscreen at 1080 x 1920 on a scripted engine: taps by
// object name, reading what the engine received; timers on the test clock.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QTest>

#include "boxes/Constants.h"
#include "controllers/CartController.h"
#include "controllers/Keyboardk21vController.h"
#include "controllers/LoginController.h"
#include "controllers/TimerController.h"
#include "intl/AppIntl.h"
#include "nav/PopupAction.h"
#include "platform/PlatformInfo.h"
#include "store/Actions.h"
#include "testing/KioskHarness.h"

namespace kiosk {

namespace {

using testing::KioskHarness;

// Drives the portrait (1080 x 1920) customer and staff screens offscreen on a scripted engine and
// checks what each tap leads to. The fixture resets translations and switches to the vertical
// layout around every test. Its `start` waits for an exposed window of design width and drains the
// start-up chain on the test clock. Helpers find visible items by object name depth-first, click
// their scene centres, read texts, and list the parameters the engine received per method.
// `advance` moves the harness timers while `settle` pumps real events. Menus, settings and basket
// lines are built as JSON and pushed through the store or the cart controller before the screens
// are read.
class VerticalScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both set-up and tear-down reset translations, so a language loaded by one test never carries
    // into the next.
    AppIntl::resetForTests();
    // The layout must be vertical before a harness is made: controllers built under the horizontal
    // layout lack the vertical keyboards, as the login keyboard test shows.
    AppLayout::setHorizontalLayout(false);
  }
  void TearDown() override {
    AppIntl::resetForTests();
    // Tear-down puts the horizontal layout back for whatever runs after this suite.
    AppLayout::setHorizontalLayout(true);
  }

  // The root view at design size, after the root page registered the screen context that
  // the controllers open their popups on.
  bool start(KioskHarness& kiosk) {
    // Korean texts are loaded before start because the tests compare Korean strings such as
    // "12,500원".
    AppIntl::loadNow(QStringLiteral("ko"));
    if (!kiosk.start()) return false;
    // All three conditions must hold: an exposed window, the 1080 design width, and at least one
    // device start on the app.
    if (!kiosk.until([&] {
          return kiosk.window->isExposed() && kiosk.window->width() == 1080 && kiosk.app.deviceStarts() > 0;
        })) {
      return false;
    }
    // The start-up chain stops at its first unanswered command; let it end (with its error
    // popup, which the test's own route replaces) before the test moves the clock.
    for (int round = 0; round < 20; ++round) advance(kiosk, 50);
    return true;
  }

  // Prefixes the two imports, creates the item, and parents it to the window's content item so it
  // is laid out, visible and tappable. On a QML error it fails the current test and returns null;
  // the tests that use it delete the item themselves.
  QQuickItem* make(KioskHarness& kiosk, const QByteArray& qml) {
    QQmlComponent component(kiosk.qml.get());
    component.setData("import QtQuick\nimport Kiosk\n" + qml, QUrl("qrc:/test/Item.qml"));
    auto* item = qobject_cast<QQuickItem*>(component.create());
    EXPECT_TRUE(item) << component.errorString().toStdString();
    if (item) item->setParentItem(kiosk.window->contentItem());
    return item;
  }

  // Polishing from the item up to the root first makes pending positions current, so the mapped
  // centre is where the item is drawn now.
  static QPoint centre(QQuickItem* item) {
    for (QQuickItem* at = item; at; at = at->parentItem()) at->ensurePolished();
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  }
  // Taps a visible item found by name; false when there is none.
  static QQuickItem* visibleIn(QQuickItem* item, const QString& name) {
    if (!item || !item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
      if (QQuickItem* found = visibleIn(child, name)) return found;
    }
    return nullptr;
  }
  // Returns false, without clicking, when no visible item of that name exists under `under` (or
  // under the whole scene). A second tap on a still-visible item is how the tests model a double
  // tap.
  static bool tap(KioskHarness& kiosk, const QString& name, QQuickItem* under = nullptr) {
    settle(5);  // pending layout and frames first, as between two real taps
    QQuickItem* item = visibleIn(under ? under : kiosk.window->contentItem(), name);
    if (!item) return false;
    // Rows and columns place new children when polished, before the next frame.
    for (QQuickItem* at = item; at; at = at->parentItem()) at->ensurePolished();
    // A real left click at the scene centre goes through the window's input handling, so
    // overlapping items and disabled mouse areas behave as they would on the device.
    QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, centre(item));
    return true;
  }
  static bool shows(KioskHarness& kiosk, const QString& name) {
    // True when any visible item in the scene has that name.
    return visibleIn(kiosk.window->contentItem(), name) != nullptr;
  }
  // Returns the params of every recorded call of one method, in the order the engine received
  // them; an empty vector means the method was never called.
  static std::vector<pelmo::Json> sent(KioskHarness& kiosk, const QString& method) {
    std::vector<pelmo::Json> found;
    for (const auto& call : kiosk.engine.calls()) {
      if (call.method == method) found.push_back(call.params);
    }
    return found;
  }
  // Runs the loop for a while; views that went away are deleted on the way.
  static void settle(int ms = 50) {
    // This loop measures wall time, not the harness clock, so harness timers never fire here; only
    // `advance` moves them.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      // `processEvents` alone does not deliver `DeferredDelete` events, so they are sent
      // explicitly each round and closed views disappear from the scene tree.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  static QString textOf(KioskHarness& kiosk, const QString& name) {
    QQuickItem* item = visibleIn(kiosk.window->contentItem(), name);
    // Yields an empty string both when no visible item has the name and when its `text` is empty.
    return item ? item->property("text").toString() : QString();
  }
  // Collects the `text` of every visible match in depth-first order, nested matches included, so a
  // list's rows come out top to bottom.
  static QStringList textsOf(QQuickItem* root, const QString& name) {
    QStringList texts;
    if (!root || !root->isVisible()) return texts;
    if (root->objectName() == name) texts << root->property("text").toString();
    for (QQuickItem* child : root->childItems()) texts << textsOf(child, name);
    return texts;
  }
  // Counts visible items whose object name starts with the prefix; for example, "key:" counts each
  // key cell of a keyboard.
  static int count(QQuickItem* root, const QString& prefix) {
    if (!root || !root->isVisible()) return 0;
    int found = root->objectName().startsWith(prefix) ? 1 : 0;
    for (QQuickItem* child : root->childItems()) found += count(child, prefix);
    return found;
  }
  static void advance(KioskHarness& kiosk, int ms) {
    // Moves every harness timer by `ms` at once; the 20 ms settle after it lets the effects of
    // fired timers reach the scene.
    kiosk.timers->advance(std::chrono::milliseconds(ms));
    settle(20);
  }

  // Builds a menu map with menu id "M" + id in group G1. Keys of `extra` are set at the top level,
  // except "item", whose fields are merged one by one into the nested item. For example,
  // `{{"item", {{"soldOut", true}}}}` keeps itemId, name and price and only adds soldOut.
  static pelmo::Json entry(const char* id, const char* name, double price, pelmo::Json extra = pelmo::Json::object()) {
    pelmo::Json map = {{"menuId", std::string("M") + id}, {"menuGroupId", "G1"},
                       {"item", {{"itemId", id}, {"groupId", "G1"}, {"name", name}, {"price", price}}}};
    for (const auto& [key, value] : extra.items()) {
      if (key == "item") {
        for (const auto& [k, v] : value.items()) map["item"][k] = v;
      } else {
        map[key] = value;
      }
    }
    return map;
  }
  // Every category list starts with `CategoryMd::all()`, whose id the tests tap as "category:-1";
  // given categories follow in order.
  static void setMenu(KioskHarness& kiosk, const std::vector<pelmo::Json>& entries,
                      const std::vector<pelmo::Json>& categories = {}) {
    UpdateMenuStateAction menu;
    QList<CategoryMd> cats{CategoryMd::all()};
    for (const auto& c : categories) cats << CategoryMd::fromJson(c);
    menu.categories = cats;
    QList<ItemMd> items;
    for (const auto& e : entries) items << ItemMd::fromJson(e);
    menu.items = items;
    // Waits for the store's dispatch coroutine to finish, so the new state exists before the
    // screens are read.
    QCoro::waitFor(kiosk.store->dispatch(std::move(menu)));
    settle(10);
  }
  // Starts from the default kiosk settings as flat JSON and overwrites only the given keys, so
  // untouched settings keep their defaults.
  static void setSettings(KioskHarness& kiosk, const pelmo::Json& kioskMap) {
    AppSettingsMd settings;
    pelmo::Json flat = settings.kioskSettings.toJson();
    for (const auto& [key, value] : kioskMap.items()) flat[key] = value;
    settings.kioskSettings = KioskSettings::fromJson(flat);
    // The first field of the action is left empty, so this dispatch carries only the settings.
    QCoro::waitFor(kiosk.store->dispatch(UpdatePelmoStateAction{std::nullopt, settings}));
    settle(10);
  }
  // Builds one basket line: each group is appended to the line's selected option categories and
  // each of its options is added with `addOption`.
  static ItemMd line(const pelmo::Json& map, double qty = 1, const std::vector<std::pair<pelmo::Json, std::vector<pelmo::Json>>>& groups = {}) {
    ItemMd l = ItemMd::fromJson(map);
    l.qty = qty;
    for (const auto& [group, options] : groups) {
      l.selectedOptionCategories << OptionCategory::fromJson(group);
      for (const auto& o : options) l.addOption(ItemOptionMd::fromJson(o));
    }
    return l;
  }
  // "max" is written only when given. Together with `requiredYn` and `selectionCount` it decides
  // the header text and whether radios or checkboxes appear, as the options popup test traces.
  static pelmo::Json group(const char* id, const char* name, bool required, int count, std::optional<int> max = {}) {
    pelmo::Json g = {{"optionGroupId", id}, {"optionGroupName", name}, {"requiredYn", required}, {"selectionCount", count}};
    if (max) g["max"] = *max;
    return g;
  }
  // Item id gets an "O" prefix while `optionEntityId` keeps the bare id; every option is taxed and
  // has no nested options.
  static pelmo::Json option(const char* id, const char* groupId, const char* name, double price) {
    return {{"itemId", std::string("O") + id}, {"groupId", groupId}, {"name", name}, {"price", price},
            {"taxApplied", "Y"}, {"hasItemOptions", false}, {"optionGroupId", groupId}, {"optionEntityId", id}};
  }
  // Wraps a list in the success envelope (resCode 200) under `content.list`.
  static pelmo::Json okList(pelmo::Json list) {
    return {{"common", {{"resCode", 200}, {"resMessage", "success"}}}, {"content", {{"list", std::move(list)}}}};
  }
  // The success envelope, with "content" left out entirely when none is given rather than set to
  // null.
  static pelmo::Json ok(pelmo::Json content = nullptr) {
    pelmo::Json map = {{"common", {{"resCode", 200}, {"resMessage", "success"}}}};
    if (!content.is_null()) map["content"] = std::move(content);
    return map;
  }
  // Cart state is read through the controller singleton, the same instance the screens bind to.
  static CartController& cart() { return CartController::to(); }
  // Starts the kiosk, replaces the route with the cart, and waits until its bottom bar is visible.
  bool openCart(KioskHarness& kiosk) {
    if (!start(kiosk)) return false;
    kiosk.router.replace("CartRouteWrapper");
    return kiosk.until([&] { return shows(kiosk, "bottomBar"); });
  }
};

TEST_F(VerticalScreensTest, PaymentViewCancelsWithTheDefaultMethodAndFailsWhateverTheAnswer) {
  // Each case sets (or leaves unset) the admin's default payment method, scripts the abort answer,
  // and states the params the abort must carry.
  struct Case {
    const char* name;
    std::optional<QString> method;
    pelmo::Json answer;
    pelmo::Json expected;
  };
  const std::vector<Case> cases = {
      {"no default method, engine refuses", std::nullopt, {{"resCode", 500}, {"resMsg", "no"}}, {{"paymentMethodCode", nullptr}}},
      {"default method, engine answers", QStringLiteral("CARD01"), {{"resCode", 200}, {"resMsg", "OK"}}, {{"paymentMethodCode", "CARD01"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh harness per case, so each case's scripted answers and admin settings start from
    // nothing.
    KioskHarness kiosk;
    // Set before `start`, so the payment view reads the default method when it opens.
    if (c.method) kiosk.admin.defaultPaymentMethod = TenderListPaymentMethodsRes{*c.method, "card", "", "", {}};
    kiosk.engine.answer("tender.abortPayment", c.answer);
    ASSERT_TRUE(start(kiosk));
    kiosk.router.replace("CartRouteWrapper");
    kiosk.router.openPopup("Popupk21vOrderPay", {{"amount", 12500}}, false);
    ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "payCancel"); }));
    // The amount prop 12500 is shown with a thousands separator and the won sign.
    EXPECT_EQ(textOf(kiosk, "payAmount"), "12,500원");
    EXPECT_TRUE(shows(kiosk, "payImage"));
    EXPECT_FALSE(shows(kiosk, "payRetry"));
    // Answers are held, so both cancel taps happen before the view hears back.
    kiosk.engine.holdAnswers();
    ASSERT_TRUE(tap(kiosk, "payCancel"));
    ASSERT_TRUE(tap(kiosk, "payCancel")) << "a second quick tap";
    settle();
    // Until the abort is answered the view keeps its cancel button.
    EXPECT_TRUE(shows(kiosk, "payCancel")) << "the view waits for the answer";
    kiosk.engine.releaseAnswers();
    ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "payRetry"); }));
    const auto aborts = sent(kiosk, "tender.abortPayment");
    // Both taps reach the engine as separate aborts; only the first one's params are compared.
    ASSERT_EQ(aborts.size(), 2u);
    // Without a default method `paymentMethodCode` is null; with one it is that method's code.
    EXPECT_EQ(aborts[0], c.expected);
    EXPECT_FALSE(shows(kiosk, "payCancel"));
    EXPECT_FALSE(shows(kiosk, "payAmountBar"));
    // Whether the engine answered 500 or 200, the view ends in the cancelled state with this
    // title.
    EXPECT_EQ(textOf(kiosk, "payFailTitle"), "결제가 취소되었습니다.");
    EXPECT_TRUE(shows(kiosk, "payCanceledImage"));
  }
}

TEST_F(VerticalScreensTest, PaymentViewFailedAtOnceWithTheOpenersTextsAndRetry) {
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  kiosk.router.replace("CartRouteWrapper");
  // The view is created directly with `isFail` already true, so it starts in the failed state and
  // uses the given title, label and retry function.
  QQuickItem* host = make(kiosk, R"(Item {
    property int retries: 0
    OrderPayk21vView { isFail: true; failTitle: "환불 실패"; retryLabel: "다시 환불"; retryAction: function() { parent.retries += 1 } }
})");
  ASSERT_TRUE(host);
  settle();
  EXPECT_TRUE(shows(kiosk, "payRetry"));
  EXPECT_FALSE(shows(kiosk, "payCancel"));
  EXPECT_EQ(textOf(kiosk, "payFailTitle"), "환불 실패");
  // The failure message is not set by the host, so this is the view's own text.
  EXPECT_EQ(textOf(kiosk, "payFailMessage"), "결제중 불편을 드려 죄송합니다.\n결제를 다시 해주세요.");
  ASSERT_TRUE(tap(kiosk, "payRetry"));
  // The retry button calls the opener's function exactly once.
  EXPECT_EQ(host->property("retries").toInt(), 1);
  QQuickItem* view = KioskHarness::findIn(host, "orderPayView");
  view->setProperty("isFail", false);
  settle();
  // Clearing `isFail` after start leaves the failed state in place.
  EXPECT_TRUE(shows(kiosk, "payRetry")) << "the flag is read once, at the start";
  delete host;
}

TEST_F(VerticalScreensTest, HomeOffersTheOrderTypesOfTheSettingsAndLeadsToTheCartOnce) {
  struct Case {
    // `togo` and `hall` are the raw setting values; the flags state which buttons show and whether
    // they carry chevrons.
    const char* togo;
    const char* hall;
    bool takeout, eatIn, chevrons;
  };
  const std::vector<Case> cases = {
      {"1", "1", true, true, true}, {"1", "0", true, false, false}, {"0", "1", false, true, false}, {"0", "2", false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.togo) + "/" + c.hall);
    KioskHarness kiosk;
    ASSERT_TRUE(start(kiosk));
    // Settings are dispatched before the home route opens, so the page is built with these order
    // types.
    setSettings(kiosk, {{"kiosk.togo.type", c.togo}, {"kiosk.hall.type", c.hall}});
    kiosk.router.replace("HomeRouteWrapper");
    ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "Maink21vPage"); }));
    EXPECT_EQ(shows(kiosk, "takeoutButton"), c.takeout);
    EXPECT_EQ(shows(kiosk, "eatInButton"), c.eatIn);
    QQuickItem* row = kiosk.find("orderTypeRow");
    int chevrons = 0;
    for (const char* button : {"takeoutButton", "eatInButton"}) {
      QQuickItem* b = visibleIn(kiosk.window->contentItem(), button);
      if (!b) continue;
      // With both buttons each takes (1000 - 22) / 2 = 489 wide; alone, a button takes the full
      // 1000, within one pixel.
      EXPECT_NEAR(b->width(), c.chevrons ? (1000 - 22) / 2.0 : 1000, 1) << button;
      for (QQuickItem* image : b->findChildren<QQuickItem*>()) {
        // Only visible images whose source mentions "chevron" count, so hidden arrows in
        // single-button rows don't.
        if (image->inherits("QQuickImage") && image->isVisible() && image->property("source").toString().contains("chevron")) ++chevrons;
      }
    }
    EXPECT_EQ(chevrons, c.chevrons ? 2 : 0);
    EXPECT_TRUE(row);
    if (!c.takeout && !c.eatIn) continue;
    const bool takeout = c.takeout;
    // The flag is set to true first, so an eat-in tap must visibly change it to false.
    cart().setIsTakeout(true);
    ASSERT_TRUE(tap(kiosk, takeout ? "takeoutButton" : "eatInButton"));
    // The result is ignored because the first tap may already have removed the button.
    tap(kiosk, takeout ? "takeoutButton" : "eatInButton");  // a double tap
    ASSERT_TRUE(kiosk.until([&] { return kiosk.router.currentRouteName() == "CartRouteWrapper"; }));
    settle();
    // The double tap still leaves the router with exactly one route, the cart.
    EXPECT_EQ(kiosk.router.rowCount(), 1) << "the cart page alone, once";
    EXPECT_EQ(cart().isTakeout(), takeout);
  }
}

TEST_F(VerticalScreensTest, HomeFlagFollowsTheLanguageAndTheLogoOpensThePinDialog) {
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  kiosk.router.replace("HomeRouteWrapper");
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "languageFlag"); }));
  // Each language is set on the admin and published with `update()`; the flag's source must then
  // end with "/<code>.png".
  for (auto [language, code] : std::vector<std::pair<Languages, const char*>>{{Languages::ja, "ja"}, {Languages::en, "en"}, {Languages::zh, "zh"}, {Languages::ko, "ko"}}) {
    kiosk.admin.language = language;
    kiosk.admin.update();
    settle(10);
    EXPECT_TRUE(kiosk.find("languageFlag")->property("source").toString().endsWith(QString("/%1.png").arg(code))) << code;
  }
  ASSERT_TRUE(tap(kiosk, "languageButton"));
  // The language button opens `SelectLangPopup`, which is popped before the logo is tried.
  ASSERT_TRUE(kiosk.until([&] { return kiosk.router.topPopup("SelectLangPopup").has_value(); }));
  kiosk.router.pop();
  ASSERT_TRUE(tap(kiosk, "appLogo"));
  ASSERT_TRUE(kiosk.until([&] { return kiosk.router.topPopup("Admin21vPinDialog").has_value(); }));
  // The PIN dialog is opened as not dismissible.
  EXPECT_FALSE(kiosk.router.entries().back().dismissible) << "barrier taps do nothing";
  QQuickItem* page = kiosk.find("adminPinPage");
  ASSERT_TRUE(page);
  settle(10);
  // Ten milliseconds in, the page is still fading, so opacity is below 1.
  EXPECT_LT(page->opacity(), 1.0) << "it fades in";
  ASSERT_TRUE(kiosk.until([&] { return page->opacity() >= 1.0; }));
  // A click at the top-left corner lands on the barrier; the PIN dialog must stay on top
  // afterwards.
  QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, QPoint(5, 5));
  settle();
  EXPECT_TRUE(kiosk.router.topPopup("Admin21vPinDialog").has_value());
}

TEST_F(VerticalScreensTest, MenuCategoryTapEmptiesTheGridAndLoadsItsItems200MsLater) {
  KioskHarness kiosk;
  ASSERT_TRUE(openCart(kiosk));
  setMenu(kiosk, {entry("I1", "아메리카노", 4000), entry("I2", "라떼", 4500)},
          {{{"menuGroupName", "커피"}, {"menuGroupId", "G1"}, {"sno", 1}}, {{"menuGroupName", "아홉글자카테고리명"}, {"menuGroupId", "G2"}, {"sno", 2}}, {{"menuGroupName", "열글자카테고리명입니"}, {"menuGroupId", "G3"}, {"sno", 3}}});
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "menuCard:1"); }));
  // The answer is queued before any tap, so the first item load receives this one-entry list.
  kiosk.engine.answer("item.menuItemList", ok(pelmo::Json::array({entry("I3", "케이크", 5000)})));

  // "-1" is the all-items category, selected from the start, so tapping it sends nothing and the
  // grid stays.
  ASSERT_TRUE(tap(kiosk, "category:-1"));
  settle();
  EXPECT_TRUE(sent(kiosk, "item.menuItemList").empty()) << "the selected category sends nothing";
  EXPECT_TRUE(shows(kiosk, "menuCard:1"));

  ASSERT_TRUE(tap(kiosk, "category:G2"));
  settle();
  // The grid empties at the tap, but the item load waits for the test clock.
  EXPECT_TRUE(shows(kiosk, "noItemsFound")) << "the grid empties at once";
  EXPECT_TRUE(sent(kiosk, "item.menuItemList").empty());
  // At 199 ms nothing is sent yet; the single request goes out at exactly 200 ms.
  advance(kiosk, 199);
  EXPECT_TRUE(sent(kiosk, "item.menuItemList").empty());
  advance(kiosk, 1);
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "menuCard:0"); }));
  ASSERT_EQ(sent(kiosk, "item.menuItemList").size(), 1u);
  // The request names the tapped group only.
  EXPECT_EQ(sent(kiosk, "item.menuItemList")[0], (pelmo::Json{{"menuGroupId", "G2"}}));
  EXPECT_FALSE(shows(kiosk, "menuCard:1"));
  auto bar = [&](const char* id) { return KioskHarness::findIn(kiosk.find(QString("category:") + id), "categoryBar"); };
  // The selected nine-character category shows a 45-pixel bar and unselected ones show none.
  EXPECT_TRUE(kiosk.until([&] { return bar("G2")->height() == 45 && bar("-1")->height() == 0; })) << "nine characters: the short bar";

  ASSERT_TRUE(tap(kiosk, "category:G3"));
  advance(kiosk, 200);
  // A ten-character name gets the 90-pixel bar.
  EXPECT_TRUE(kiosk.until([&] { return bar("G3")->height() == 90 && bar("G2")->height() == 0; })) << "ten characters: the tall bar";
  ASSERT_TRUE(tap(kiosk, "category:-1"));
  advance(kiosk, 200);
  // Going back to all items sends a null group id rather than "-1".
  EXPECT_EQ(sent(kiosk, "item.menuItemList").back(), (pelmo::Json{{"menuGroupId", nullptr}})) << "all items: no group id";
}

TEST_F(VerticalScreensTest, MenuCardsPreferTheEntryPictureAndSoldOutCardsIgnoreTaps) {
  KioskHarness kiosk;
  ASSERT_TRUE(openCart(kiosk));
  // Card 0 has both an entry-level `imageUrl` and an item `imageUri`; card 1 has only the latter;
  // card 2 is sold out and recommended; card 3 has a 300-character name and a 1e12 price.
  setMenu(kiosk, {entry("I1", "A", 1000, {{"imageUrl", "items/url.png"}, {"item", {{"imageUri", "items/a.png"}}}}),
                  entry("I2", "B", 1000, {{"item", {{"imageUri", "items/b.png"}}}}),
                  entry("I3", "C", 1000, {{"item", {{"soldOut", true}, {"isRecommended", true}}}}),
                  entry("I4", std::string(300, 'x').c_str(), 1e12)});
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "menuCard:2"); }));
  // The entry's `imageUrl` wins over the item's `imageUri`, and a card without either gets an
  // empty key.
  const QStringList keys = {"items/url.png", "items/b.png", ""};
  for (int i = 0; i < 3; ++i) {
    QQuickItem* image = KioskHarness::findIn(kiosk.find(QString("menuCard:%1").arg(i)), "cardImage");
    EXPECT_EQ(image->property("imageKey").toString(), keys[i]) << i;
  }
  QQuickItem* soldOut = kiosk.find("menuCard:2");
  EXPECT_TRUE(visibleIn(soldOut, "soldOutCover"));
  EXPECT_EQ(KioskHarness::findIn(soldOut, "cardPopular")->property("text").toString(), ":: 인기메뉴 ::");
  // The recommended card's popular label does not push its name down compared with card 0.
  EXPECT_EQ(KioskHarness::findIn(kiosk.find("menuCard:0"), "cardName")->y(), KioskHarness::findIn(soldOut, "cardName")->y())
      << "names line up with or without the popular label";
  // A click on the sold-out card opens no options popup, while the next click on card 1 does, and
  // that popup is not dismissible.
  QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, centre(soldOut));
  settle();
  EXPECT_FALSE(kiosk.router.topPopup("Popupk21vFood").has_value());
  QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, centre(kiosk.find("menuCard:1")));
  ASSERT_TRUE(kiosk.until([&] { return kiosk.router.topPopup("Popupk21vFood").has_value(); }));
  EXPECT_FALSE(kiosk.router.entries().back().dismissible);
}

TEST_F(VerticalScreensTest, CountdownRestartsOnReleasesAndGoesHomeWithAFreshCart) {
  KioskHarness kiosk;
  // Chinese is loaded and set on the admin before start, so the countdown text uses the "秒" form.
  AppIntl::loadNow("zh");
  kiosk.admin.language = Languages::zh;
  // Five seconds until the cart returns home.
  kiosk.admin.returnTime = 5;
  ASSERT_TRUE(kiosk.start());
  // Same start-up wait as `start`, without loading Korean and without the width check.
  ASSERT_TRUE(kiosk.until([&] { return kiosk.window->isExposed() && kiosk.app.deviceStarts() > 0; }));
  // The same one-second drain of the start-up chain that `start` does.
  for (int round = 0; round < 20; ++round) advance(kiosk, 50);
  setMenu(kiosk, {entry("I1", "A", 1000)}, {{{"menuGroupName", "커피"}, {"menuGroupId", "G1"}, {"sno", 1}}});
  kiosk.router.replace("CartRouteWrapper");
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "countdownText"); }));
  // Chinese is loaded again once the cart shows, before the first countdown text is read.
  AppIntl::loadNow("zh");
  settle();
  EXPECT_EQ(textOf(kiosk, "countdownText"), "(5 秒)");
  // Two seconds of test clock take the countdown from 5 to 3.
  advance(kiosk, 2000);
  EXPECT_EQ(textOf(kiosk, "countdownText"), "(3 秒)");
  // A click on the page restarts the countdown on release, so one second later it shows 4 rather
  // than 2.
  QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, QPoint(540, 900));
  advance(kiosk, 1000);
  EXPECT_EQ(textOf(kiosk, "countdownText"), "(4 秒)") << "a release restarts it";
  // A line, eat-in and a chosen category give the return home something to reset.
  cart().addItemToBasket(line(entry("I1", "A", 1000)), 1, std::nullopt, true);
  cart().setIsTakeout(false);
  ASSERT_TRUE(tap(kiosk, "category:G1"));
  // The category's item load fires after 200 ms; only then is the selection checked.
  advance(kiosk, 200);
  EXPECT_EQ(cart().selectedCategory().menuGroupId, "G1");
  // Five one-second steps after the last tap's restart run the countdown out.
  for (int second = 0; second < 5; ++second) advance(kiosk, 1000);
  ASSERT_TRUE(kiosk.until([&] { return kiosk.router.currentRouteName() == "HomeRouteWrapper"; }));
  settle();
  // Going home resets the cart: empty basket, takeout again, and the all-items category "-1".
  EXPECT_TRUE(cart().basket().isEmpty());
  EXPECT_TRUE(cart().isTakeout());
  EXPECT_EQ(cart().selectedCategory().menuGroupId, "-1");
  advance(kiosk, 200);  // the reset's item load ends before the kiosk does
}

TEST_F(VerticalScreensTest, BasketPanelRisesWithTheFirstLineAndTheBarTotalsTheRows) {
  KioskHarness kiosk;
  ASSERT_TRUE(openCart(kiosk));
  setMenu(kiosk, {entry("I1", "A", 5000), entry("I2", "B", 3000)});
  QQuickItem* panel = kiosk.find("basketPanel");
  QQuickItem* mainRow = kiosk.find("cartMainRow");
  // With an empty basket the panel is a 54-pixel strip with a handle and the main row keeps its
  // full 1720.
  ASSERT_TRUE(kiosk.until([&] { return panel->height() == 54; }));
  EXPECT_EQ(mainRow->height(), 1720);
  EXPECT_TRUE(shows(kiosk, "panelHandle"));
  EXPECT_EQ(textOf(kiosk, "basketTotal"), "0원");
  // Pay is inert and black while the basket is empty; the coupon popup never opens.
  ASSERT_TRUE(tap(kiosk, "payButton"));
  settle();
  EXPECT_FALSE(kiosk.router.topPopup("Popupk21vCartCoupon").has_value()) << "pay is inert when empty";
  EXPECT_EQ(kiosk.find("payButton")->property("btnColor").value<QColor>(), QColor("black"));

  const pelmo::Json size = group("OG1", "사이즈", true, 1), extra = group("OG2", "추가", false, 2, 2);
  cart().addItemToBasket(line(entry("I1", "A", 5000), 2, {{size, {option("E1", "OG1", "라지", 500)}}}), 2, std::nullopt, true);
  // The first line raises the panel to 513, which takes 470 from the main row and hides the
  // handle; pay turns orange.
  ASSERT_TRUE(kiosk.until([&] { return panel->height() == 513; }));
  EXPECT_EQ(mainRow->height(), 1720 - 470);
  EXPECT_FALSE(shows(kiosk, "panelHandle"));
  EXPECT_EQ(kiosk.find("payButton")->property("btnColor").value<QColor>(), QColor("#E95B1A"));
  cart().addItemToBasket(line(entry("I2", "B", 3000), 1, {{size, {option("E0", "OG1", "레귤러", 0)}}, {extra, {option("E3", "OG2", "시럽", 0), option("E4", "OG2", "샷", 1000)}}}), 1, std::nullopt, true);
  settle();
  EXPECT_EQ(textsOf(kiosk.find("basketList"), "linePrice"), QStringList({"11,000원", "4,000원"}));
  EXPECT_EQ(textOf(kiosk, "basketTotal"), "15,000원");

  // Plus on the second row, minus on the first, and the bar follows the rows.
  ASSERT_TRUE(tap(kiosk, "counterPlus", kiosk.find("basketRow:1")));
  ASSERT_TRUE(tap(kiosk, "counterMinus", kiosk.find("basketRow:0")));
  settle();
  // Row 1 goes to quantity 2 (8000) and row 0 to quantity 1 (5500), so the total becomes 13500.
  EXPECT_EQ(textsOf(kiosk.find("basketList"), "linePrice"), QStringList({"5,500원", "8,000원"}));
  EXPECT_EQ(textOf(kiosk, "basketTotal"), "13,500원");

  // The balloon: one line per chosen group, prices only for priced options.
  auto balloonOpen = [&] {
    // The app's `toolTip` object exposes the balloon currently open, if any, as `openTooltip`.
    QObject* balloon = kiosk.app.property("toolTip").value<QObject*>()->property("openTooltip").value<QObject*>();
    return balloon && balloon->property("opened").toBool();
  };
  ASSERT_TRUE(tap(kiosk, "optionSelectedLink", kiosk.find("basketRow:1")));
  ASSERT_TRUE(kiosk.until(balloonOpen)) << "open and registered";
  // One line per chosen group; only the priced option carries "(+1,000원)", and options within a
  // group are joined with ", ".
  EXPECT_EQ(textsOf(kiosk.window->contentItem(), "balloonLine"),
            QStringList({"• 사이즈 : 레귤러", "• 추가 : 시럽, 샷(+1,000원)"}));
  EXPECT_FALSE(visibleIn(kiosk.find("basketRow:0"), "optionSelectedLink") == nullptr) << "the first line has options too";
  // A tap on another row's remove button only closes the balloon.
  QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, centre(KioskHarness::findIn(kiosk.find("basketRow:0"), "lineRemove")));
  // The click on row 0's remove button only closes the balloon; both lines stay.
  ASSERT_TRUE(kiosk.until([&] { return !balloonOpen(); }));
  settle();
  EXPECT_EQ(cart().basket().size(), 2);

  // The balloon closes when the panel sinks.
  ASSERT_TRUE(tap(kiosk, "optionSelectedLink", kiosk.find("basketRow:1")));
  ASSERT_TRUE(kiosk.until(balloonOpen));
  // Clearing the basket from code closes an open balloon and lowers the panel back to 54 with the
  // full main row.
  cart().clearBasket();
  ASSERT_TRUE(kiosk.until([&] { return !balloonOpen() && panel->height() == 54; }));
  EXPECT_EQ(mainRow->height(), 1720);
  EXPECT_EQ(textOf(kiosk, "basketTotal"), "0원");
}

TEST_F(VerticalScreensTest, ClearBasketConfirmEmptiesAndPlaysThePictureForOneSecond) {
  KioskHarness kiosk;
  ASSERT_TRUE(openCart(kiosk));
  setMenu(kiosk, {entry("I1", "A", 5000)});
  // With an empty basket the clear image opens no question.
  ASSERT_TRUE(tap(kiosk, "clearCartImage"));
  settle();
  EXPECT_FALSE(kiosk.router.topPopup("ClearCartPopup").has_value()) << "nothing to clear";
  // Three distinct items (I0 to I2, priced 1000 to 1002) so that three lines exist.
  for (int i = 0; i < 3; ++i) cart().addItemToBasket(line(entry(("I" + std::to_string(i)).c_str(), "A", 1000 + i)), 1, std::nullopt, true);
  settle();
  ASSERT_TRUE(tap(kiosk, "clearCartImage"));
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "clearCartConfirm"); }));
  // Confirming empties the basket at once and closes the question.
  ASSERT_TRUE(tap(kiosk, "clearCartConfirm"));
  settle();
  EXPECT_TRUE(cart().basket().isEmpty());
  EXPECT_FALSE(kiosk.router.topPopup("ClearCartPopup").has_value());
  QQuickItem* image = kiosk.find("clearCartImage");
  EXPECT_TRUE(image->property("playing").toBool());
  // The animation runs for exactly one second of test clock: still playing at 999 ms, stopped at
  // 1000 ms and rewound to frame 0.
  advance(kiosk, 999);
  EXPECT_TRUE(image->property("playing").toBool());
  advance(kiosk, 1);
  EXPECT_FALSE(image->property("playing").toBool());
  EXPECT_EQ(image->property("currentFrame").toInt(), 0);
  EXPECT_GE(image->property("frameCount").toInt(), 25);
}

TEST_F(VerticalScreensTest, OptionsPopupLoadsChoosesPricesAndAddsOneLine) {
  KioskHarness kiosk;
  ASSERT_TRUE(openCart(kiosk));
  const pelmo::Json coffee = entry("I1", "아메리카노", 4000, {{"data", "진한 커피"}});
  setMenu(kiosk, {coffee});
  // OG1 is required with one choice; OG2 is optional with up to 2; OG3 is required with a count of
  // 0; OG4 is optional with one choice and max 1.
  const pelmo::Json size = group("OG1", "사이즈", true, 1), extra = group("OG2", "추가", false, 2, 2),
                    must = group("OG3", "소스", true, 0), lone = group("OG4", "컵", false, 1, 1);
  // Answers are held, so the spinner is visible before any option data arrives.
  kiosk.engine.holdAnswers();
  // One group list, then four option lists, one per group in the order the groups are listed.
  kiosk.engine.answer("item.itemOptionGroupList", okList(pelmo::Json::array({size, extra, must, lone})));
  kiosk.engine.answer("item.itemOptionItemList", okList(pelmo::Json::array({option("E1", "OG1", "레귤러", 0), option("E2", "OG1", "라지", 500)})));
  kiosk.engine.answer("item.itemOptionItemList", okList(pelmo::Json::array({option("E3", "OG2", "시럽", 500), option("E4", "OG2", "샷", 1000), option("E5", "OG2", "크림", 0)})));
  kiosk.engine.answer("item.itemOptionItemList", okList(pelmo::Json::array({option("E6", "OG3", "케첩", 0)})));
  kiosk.engine.answer("item.itemOptionItemList", okList(pelmo::Json::array({option("E7", "OG4", "종이컵", 0), option("E8", "OG4", "머그", 0)})));
  QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, centre(kiosk.find("menuCard:0")));
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "foodSpinner"); }));
  EXPECT_FALSE(shows(kiosk, "selectionComplete"));
  // Six rounds of release and settle cover the group list and the four option lists that follow
  // it.
  for (int round = 0; round < 6; ++round) {
    kiosk.engine.releaseAnswers();
    settle(20);
  }
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "selectionComplete"); }));
  // The group list is asked for with the tapped item's id.
  EXPECT_EQ(sent(kiosk, "item.itemOptionGroupList")[0], (pelmo::Json{{"id", "I1"}}));
  ASSERT_EQ(sent(kiosk, "item.itemOptionItemList").size(), 4u);
  // The fourth option list request names OG4.
  EXPECT_EQ(sent(kiosk, "item.itemOptionItemList")[3], (pelmo::Json{{"optionGroupId", "OG4"}}));
  QQuickItem* popup = kiosk.find("foodDialog");
  // The headers show both bounds for OG1, only the maximum for OG2, only a minimum of 1 for OG3
  // although its count is 0, and the bare name for OG4.
  EXPECT_EQ(textsOf(popup, "groupHeader"), QStringList({"사이즈 (최소 1개, 최대  1개)", "추가 (최대 2개)", "소스 (최소 1개)", "컵"}));
  // Only OG1's two options are radios; the other 3 + 1 + 2 = 6 options are checkboxes.
  EXPECT_EQ(count(popup, "optionRadio"), 2) << "radios only for the required one-choice group";
  EXPECT_EQ(count(popup, "optionCheckbox"), 6);
  // The first option of the required one-choice group is preselected, so the start price is the
  // bare 4000.
  EXPECT_TRUE(KioskHarness::findIn(kiosk.find("option:E1"), "optionRadio")->property("value").toBool()) << "preselected";
  EXPECT_EQ(textOf(kiosk, "foodPrice"), "4,000원");

  ASSERT_TRUE(tap(kiosk, "optionTextTap", kiosk.find("option:E2")));  // the text chooses as the radio does
  // E2 (+500) replaces E1, and E4 (+1000) is ticked.
  ASSERT_TRUE(tap(kiosk, "optionTextTap", kiosk.find("option:E4")));
  ASSERT_TRUE(tap(kiosk, "optionCheckbox", kiosk.find("option:E3")));
  ASSERT_TRUE(tap(kiosk, "optionCheckbox", kiosk.find("option:E3")));   // ticked and unticked again
  // Two pluses and one minus leave the quantity at 2.
  ASSERT_TRUE(tap(kiosk, "counterPlus", popup));
  ASSERT_TRUE(tap(kiosk, "counterPlus", popup));
  ASSERT_TRUE(tap(kiosk, "counterMinus", popup));
  settle();
  EXPECT_FALSE(KioskHarness::findIn(kiosk.find("option:E1"), "optionRadio")->property("value").toBool());
  EXPECT_EQ(textOf(kiosk, "foodPrice"), "11,000원") << "(4000 + 500 + 1000) x 2";
  // Three minuses from 2 stop at 1.
  for (int i = 0; i < 3; ++i) tap(kiosk, "counterMinus", popup);
  settle();
  EXPECT_EQ(KioskHarness::findIn(popup, "counterValue")->property("text").toString(), "1") << "never below 1";
  // Back to quantity 2 before completing.
  ASSERT_TRUE(tap(kiosk, "counterPlus", popup));

  // A rule fails: its message shows, popup and choices stay.
  ASSERT_TRUE(tap(kiosk, "selectionComplete"));
  settle();
  ASSERT_TRUE(kiosk.until([&] { return kiosk.router.topPopup("OptionCheckDialog").has_value(); }));
  // The failure names the group in brackets and opens `OptionCheckDialog` over the options popup.
  EXPECT_EQ(kiosk.router.entries().back().props.value("message").toString(), "[소스] 적어도 하나이상의 옵션을 선택해야 합니다.");
  kiosk.router.pop();
  settle();
  EXPECT_TRUE(kiosk.router.topPopup("Popupk21vFood").has_value());
  EXPECT_TRUE(cart().basket().isEmpty());
  QQuickItem* area = kiosk.find("foodOptions");  // scrolled to its end, where the sauce is
  // `contentY` is set to the last scroll position, so E6 is on screen for the tap.
  area->setProperty("contentY", area->property("contentHeight").toReal() - area->height());
  settle();
  ASSERT_TRUE(tap(kiosk, "optionCheckbox", kiosk.find("option:E6")));
  ASSERT_TRUE(tap(kiosk, "selectionComplete"));
  settle();
  // If a check dialog still opens, its message is reported as the failure.
  if (kiosk.router.topPopup("OptionCheckDialog")) ADD_FAILURE() << kiosk.router.entries().back().props.value("message").toString().toStdString();
  ASSERT_TRUE(kiosk.until([&] { return !kiosk.router.topPopup("Popupk21vFood").has_value(); }));
  ASSERT_EQ(cart().basket().size(), 1);
  // One line of quantity 2 with E2, E4 and E6: (4000 + 500 + 1000 + 0) x 2 = 11000.
  EXPECT_EQ(cart().basket()[0].qty, 2);
  EXPECT_EQ(cart().basket()[0].totalPrice(), 11000);
  EXPECT_EQ(cart().basket()[0].selectedOptions.size(), 3);
}

TEST_F(VerticalScreensTest, OptionsPopupWithoutOptionsStaysClosable) {
  struct Case {
    const char* name;
    std::function<void(testing::ScriptedEngine&)> script;
    bool notice;
  };
  const std::vector<Case> cases = {
      {"group load fails", [](testing::ScriptedEngine& e) { e.answer("item.itemOptionGroupList", {{"common", {{"resCode", 500}, {"resMessage", "x"}}}}); }, false},
      {"required one-choice group without options",
       [](testing::ScriptedEngine& e) {
         e.answer("item.itemOptionGroupList", okList(pelmo::Json::array({group("OG1", "사이즈", true, 1)})));
         // A required one-choice group whose option list fails shows the options area with the
         // "group without options" notice.
         e.answer("item.itemOptionItemList", {{"common", {{"resCode", 500}, {"resMessage", "x"}}}});
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KioskHarness kiosk;
    ASSERT_TRUE(openCart(kiosk));
    setMenu(kiosk, {entry("I1", "A", 1000)});
    c.script(kiosk.engine);
    QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, centre(kiosk.find("menuCard:0")));
    ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "selectionComplete"); }));
    EXPECT_EQ(shows(kiosk, "foodOptions"), c.notice);
    EXPECT_EQ(shows(kiosk, "groupWithoutOptions"), c.notice);
    // In both cases the popup closes with its close button and nothing reaches the basket.
    ASSERT_TRUE(tap(kiosk, "foodClose"));
    ASSERT_TRUE(kiosk.until([&] { return !kiosk.router.topPopup("Popupk21vFood").has_value(); }));
    EXPECT_TRUE(cart().basket().isEmpty());
  }
}

TEST_F(VerticalScreensTest, ReviewCountsLinesListsOptionsAndRunsThePaymentViews) {
  KioskHarness kiosk;
  // The admin's pay picture is the third entry of the constant list; the pay view's image must end
  // with it.
  kiosk.admin.payGifPath = Constants::payGif().at(2);
  ASSERT_TRUE(openCart(kiosk));
  setMenu(kiosk, {entry("I1", "A", 4000), entry("I2", "B", 1000)});
  const pelmo::Json size = group("OG1", "사이즈", true, 1), extra = group("OG2", "추가", false, 2, 2);
  cart().addItemToBasket(line(entry("I1", "A", 4000, {{"item", {{"isRecommended", true}}}}), 3,
                              {{size, {option("E2", "OG1", "라지", 500)}}, {extra, {option("E3", "OG2", "시럽", 0), option("E4", "OG2", "샷", 1000)}}}),
                         3, std::nullopt, true);
  cart().addItemToBasket(line(entry("I2", "B", 1000), 3), 3, std::nullopt, true);
  settle();
  ASSERT_TRUE(tap(kiosk, "payButton"));
  // The second pay tap must not open a second review (router rows stay 2).
  tap(kiosk, "payButton");
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "cartReview"); }));
  settle();
  EXPECT_EQ(kiosk.router.rowCount(), 2) << "one review";
  // The count shows lines (2), not units (6).
  EXPECT_EQ(textOf(kiosk, "reviewCount"), "총 2개") << "lines, not units";
  EXPECT_EQ(textsOf(kiosk.find("reviewLine:0"), "reviewOptionLine"),
            QStringList({"• 기본 : 4,000원", "• 사이즈 : 라지(+500원)", "• 추가 : 시럽,샷(+1,000원)"}));
  EXPECT_TRUE(textsOf(kiosk.find("reviewLine:1"), "reviewOptionLine").isEmpty());
  EXPECT_EQ(textsOf(kiosk.find("reviewList"), "reviewLinePrice"), QStringList({"16,500원", "3,000원"}));
  EXPECT_EQ(textOf(kiosk, "reviewTotal"), "19,500원");

  // Minus on the second line, plus on the first: the cards and the totals follow.
  ASSERT_TRUE(tap(kiosk, "counterMinus", kiosk.find("reviewLine:1")));
  ASSERT_TRUE(tap(kiosk, "counterPlus", kiosk.find("reviewLine:0")));
  settle();
  EXPECT_EQ(textsOf(kiosk.find("reviewList"), "reviewLinePrice"), QStringList({"22,000원", "2,000원"}));
  EXPECT_EQ(textOf(kiosk, "reviewTotal"), "24,000원");

  kiosk.engine.answer("order.saveOrder", ok({{"orderId", "O1"}, {"balance", 24000}}));
  // Only `tender.approvePayment` answers are held; the order save is answered at once.
  kiosk.engine.holdAnswersOf("tender.approvePayment");
  kiosk.engine.answer("tender.approvePayment", {{"common", {{"resCode", 500}, {"resMessage", "declined"}}}});
  kiosk.engine.answer("tender.processPayment", ok());
  ASSERT_TRUE(tap(kiosk, "reviewPay"));
  // The second pay tap while saving must not save the order again.
  tap(kiosk, "reviewPay");  // a double tap
  // One second of test clock lets the save run and payment begin.
  for (int i = 0; i < 10; ++i) advance(kiosk, 100);
  EXPECT_EQ(sent(kiosk, "order.saveOrder").size(), 1u);
  EXPECT_TRUE(cart().isPaying());
  // The `showPage` event with an amount opens the pay view over the review, using the admin's
  // picture.
  kiosk.engine.sendEvent("PAY", {{"type", "showPage"}, {"amount", 24000}});
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "payCancel"); }));
  EXPECT_TRUE(kiosk.find("payImage")->property("source").toString().endsWith(Constants::payGif().at(2)));
  EXPECT_EQ(textOf(kiosk, "payAmount"), "24,000원");
  EXPECT_FALSE(shows(kiosk, "cartReview"));
  // Another `showPage`, an unknown type, and a `showPage` without an amount leave the open pay
  // view as it is.
  kiosk.engine.sendEvent("PAY", {{"type", "showPage"}, {"amount", 24000}});
  kiosk.engine.sendEvent("PAY", {{"type", "unknown"}});
  kiosk.engine.sendEvent("PAY", {{"type", "showPage"}});
  settle();
  EXPECT_TRUE(shows(kiosk, "payCancel")) << "more pages, odd events: the view stays";

  // The declined approval shows the review for 100 ms (present at 99 ms), then the failed pay
  // view.
  kiosk.engine.releaseAnswers();
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "cartReview"); })) << "the review for 100 ms";
  advance(kiosk, 99);
  EXPECT_TRUE(shows(kiosk, "cartReview"));
  advance(kiosk, 1);
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "payRetry"); }));
  EXPECT_FALSE(shows(kiosk, "cartReview"));
  // A declined payment keeps both lines.
  EXPECT_EQ(cart().basket().size(), 2) << "the basket stays";

  // Retry opens a fresh review that replaces the old one and is not dismissible; closing it
  // returns to the cart alone.
  ASSERT_TRUE(tap(kiosk, "payRetry"));
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "cartReview"); }));
  settle();
  EXPECT_EQ(kiosk.router.rowCount(), 2) << "a fresh review in place of the old one";
  EXPECT_FALSE(kiosk.router.entries().back().dismissible);
  EXPECT_EQ(textOf(kiosk, "reviewCount"), "총 2개");
  ASSERT_TRUE(tap(kiosk, "reviewClose"));
  ASSERT_TRUE(kiosk.until([&] { return kiosk.router.rowCount() == 1; }));
  EXPECT_EQ(cart().basket().size(), 2);
}

TEST_F(VerticalScreensTest, ReviewEmptiesOnlyAfterTheQuestionAndTheSecondOfPicture) {
  KioskHarness kiosk;
  ASSERT_TRUE(openCart(kiosk));
  setMenu(kiosk, {entry("I1", "A", 4000)});
  cart().addItemToBasket(line(entry("I1", "A", 4000)), 1, std::nullopt, true);
  settle();
  ASSERT_TRUE(tap(kiosk, "payButton"));
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "cartReview"); }));
  // Minus on the only line of quantity 1 removes it; the review stays open and shows its empty
  // state.
  ASSERT_TRUE(tap(kiosk, "counterMinus", kiosk.find("reviewLine:0")));
  settle();
  EXPECT_TRUE(shows(kiosk, "reviewEmpty")) << "the last line removed: the review stays, empty";
  EXPECT_EQ(textOf(kiosk, "reviewCount"), "총 0개");
  // With no lines, pay saves no order and the empty image opens no question.
  ASSERT_TRUE(tap(kiosk, "reviewPay"));
  ASSERT_TRUE(tap(kiosk, "reviewEmptyImage"));
  settle();
  EXPECT_TRUE(sent(kiosk, "order.saveOrder").empty());
  EXPECT_FALSE(kiosk.router.topPopup("ClearCartPopup").has_value());

  // After a line comes back, the empty image asks the clear question.
  cart().addItemToBasket(line(entry("I1", "A", 4000)), 2, std::nullopt, true);
  settle();
  ASSERT_TRUE(tap(kiosk, "reviewEmptyImage"));
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "clearCartConfirm"); }));
  ASSERT_TRUE(tap(kiosk, "clearCartConfirm"));
  settle();
  EXPECT_FALSE(kiosk.router.topPopup("ClearCartPopup").has_value());
  // The question closes at once, but the basket empties only when the picture's second is over.
  EXPECT_EQ(cart().basket().size(), 1) << "emptied after the picture's second";
  EXPECT_TRUE(kiosk.find("reviewEmptyImage")->property("playing").toBool());
  // After 1000 ms of test clock the basket is empty and the review has closed.
  advance(kiosk, 1000);
  EXPECT_TRUE(cart().basket().isEmpty());
  ASSERT_TRUE(kiosk.until([&] { return kiosk.router.rowCount() == 1; })) << "and the review closed";
}

TEST_F(VerticalScreensTest, PointsKeypadFollowsTheNumberAndConsentRules) {
  struct Case {
    // Uppercase C taps the key named "pointKey:C", which clears every digit, as its case shows.
    const char* keys;  // d = 지움, c = consent box, t = terms view and back
    const char* shown;
    bool saveEnabled;
  };
  const std::vector<Case> cases = {
      {"1234", "1234", false},
      {"12345", "1234-5", false},
      {"12345678", "1234-5678", true},
      {"123456789", "1234-5678", true},
      {"12345678c", "1234-5678", false},
      {"12345678cc", "1234-5678", true},
      {"c12345678", "1234-5678", false},
      {"c12345678c", "1234-5678", true},
      {"12345d", "1234-", false},
      {"12345dd", "1234", false},
      {"d", "", false},
      {"12345678C", "", false},
      {"12345678t", "1234-5678", true},
  };
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  kiosk.router.replace("CartRouteWrapper");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    QStringList phones;
    // `confirm` records each reported phone, and `runs()` counts its calls; `skip` does nothing.
    PopupAction confirm([&](const QVariant& phone) { phones << phone.toString(); });
    PopupAction skip([](const QVariant&) {});
    const int handle = kiosk.router.openPopup("PopUpk21vOrderPointNotice",
        {{"confirm", QVariant::fromValue<QObject*>(&confirm)}, {"skip", QVariant::fromValue<QObject*>(&skip)}}, false);
    ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "pointKey:1"); }));
    // Each character is one tap; anything other than c, d and t taps the key named after that
    // character.
    for (const char* key = c.keys; *key; ++key) {
      if (*key == 'c') { ASSERT_TRUE(tap(kiosk, "pointConsent")); }
      else if (*key == 'd') { ASSERT_TRUE(tap(kiosk, "pointKey:deleted")); }
      else if (*key == 't') {
        ASSERT_TRUE(tap(kiosk, "pointFullView"));
        ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "pointTerms"); }));
        ASSERT_TRUE(tap(kiosk, "pointTermsBack"));
      } else { ASSERT_TRUE(tap(kiosk, QString("pointKey:") + *key)); }
    }
    settle(10);
    EXPECT_EQ(textOf(kiosk, "pointDigits"), c.shown);
    ASSERT_TRUE(tap(kiosk, "pointSave"));
    // A second save tap must not report again: at most one phone per case.
    tap(kiosk, "pointSave");
    // The reported phone is "010" followed by the eight digits without the dash.
    EXPECT_EQ(phones, c.saveEnabled ? QStringList{"010" + QString(c.shown).remove('-')} : QStringList{}) << "reported once";
    EXPECT_EQ(confirm.runs(), c.saveEnabled ? 1 : 0);
    // Saving never closes the popup itself; the test closes it through its handle.
    EXPECT_TRUE(kiosk.router.isOpen(handle)) << "the opener closes it";
    kiosk.router.closePopup(handle);
    settle(10);
  }
}

TEST_F(VerticalScreensTest, ApprovedWithPointsLeadsThroughTheSavedNoticeToOneReceiptPopup) {
  KioskHarness kiosk;
  // Points are switched on, so an approved payment goes on to the points keypad.
  kiosk.admin.isPointOn = true;
  ASSERT_TRUE(openCart(kiosk));
  setMenu(kiosk, {entry("I1", "A", 4000)});
  cart().addItemToBasket(line(entry("I1", "A", 4000)), 1, std::nullopt, true);
  settle();
  kiosk.engine.answer("order.saveOrder", ok({{"orderId", "O1"}, {"balance", 4000}}));
  kiosk.engine.answer("tender.approvePayment", ok({{"receiptNo", "R-77"}, {"salesId", "S-9"}}));
  kiosk.engine.answer("tender.setPaymentUserInfo", ok());
  ASSERT_TRUE(tap(kiosk, "payButton"));
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "reviewPay"); }));
  ASSERT_TRUE(tap(kiosk, "reviewPay"));
  // The loop stops early once the keypad shows, waiting at most one second of test clock.
  for (int i = 0; i < 10 && !shows(kiosk, "pointKey:1"); ++i) advance(kiosk, 100);
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "pointKey:1"); }));
  for (const char* key : {"1", "2", "3", "4", "5", "6", "7", "8"}) ASSERT_TRUE(tap(kiosk, QString("pointKey:") + key));
  ASSERT_TRUE(tap(kiosk, "pointSave"));
  settle();
  const auto infos = sent(kiosk, "tender.setPaymentUserInfo");
  ASSERT_FALSE(infos.empty());
  // Saving sends the phone as "010" plus the typed digits.
  EXPECT_EQ(infos.back()["userPhoneNo"], "01012345678");
  ASSERT_TRUE(kiosk.until([&] { return kiosk.router.topPopup("PopUpChecked").has_value(); }));
  // The saved notice stays for one second, then the receipt-issue popup follows.
  advance(kiosk, 1000);
  ASSERT_TRUE(kiosk.until([&] { return kiosk.router.topPopup("PopUpOrderReceiptIssue").has_value(); }));
  // Ten seconds later the receipt popup opens; exactly one is on the router.
  advance(kiosk, 10000);
  ASSERT_TRUE(kiosk.until([&] { return kiosk.router.topPopup("PopUpk21vOrderReceipt").has_value(); }));
  settle();
  int receipts = 0;
  for (const auto& e : kiosk.router.entries()) receipts += e.component == "PopUpk21vOrderReceipt";
  EXPECT_EQ(receipts, 1);
  // Opening the receipt popup sends the user info again, now with the sales id from the approval.
  EXPECT_EQ(sent(kiosk, "tender.setPaymentUserInfo").back(),
            (pelmo::Json{{"isPacking", true}, {"salesId", "S-9"}, {"userPhoneNo", "01012345678"}})) << "sent again when the receipt popup opens";
}

TEST_F(VerticalScreensTest, ReceiptPrintsOnceThenTheCompletedPopupGoesHomeOnce) {
  struct Case {
    // `button` is the print choice, `printAnswer` is what the engine replies, and `printed` is the
    // expected print params (none when no print may be sent).
    const char* name;
    const char* button;
    QString receiptNo;
    pelmo::Json printAnswer;
    bool tapHome;  // else the 10 s timer
    std::optional<pelmo::Json> printed;
  };
  const std::vector<Case> cases = {
      {"receipt, printed, home tapped", "receiptOnly", "R-1", {{"common", {{"resCode", 200}, {"resMessage", "ok"}}}}, true, pelmo::Json{{"receiptNo", "R-1"}}},
      {"ticket, print fails, timer", "receiptTicket", "R-2", {{"common", {{"resCode", 500}, {"resMessage", "no paper"}}}}, false, pelmo::Json{{"receiptNo", "R-2"}, {"simple", true}}},
      {"no receipt number", "receiptTicket", "", {}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KioskHarness kiosk;
    ASSERT_TRUE(openCart(kiosk));
    // Receipt and sales ids are set on the cart before the popup opens; both must be blank after
    // the return home.
    cart().setReceiptNo(c.receiptNo);
    cart().setSalesId("S-1");
    cart().setIsTakeout(false);
    if (!c.printAnswer.is_null()) kiosk.engine.answer("device.printReceipt", c.printAnswer);
    kiosk.router.openPopup("PopUpk21vOrderReceipt", {}, false);
    ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "receiptTicket"); }));
    settle();
    ASSERT_EQ(sent(kiosk, "tender.setPaymentUserInfo").size(), 1u);
    // Opening the popup sends the user info once: eat-in (`isPacking` false), the cart's sales id
    // and no phone.
    EXPECT_EQ(sent(kiosk, "tender.setPaymentUserInfo")[0], (pelmo::Json{{"isPacking", false}, {"salesId", "S-1"}, {"userPhoneNo", nullptr}}));
    kiosk.engine.holdAnswers();
    ASSERT_TRUE(tap(kiosk, c.button));
    // The second tap while the print is outstanding must not print again.
    ASSERT_TRUE(tap(kiosk, c.button));  // while the print is outstanding
    settle();
    const auto prints = sent(kiosk, "device.printReceipt");
    if (c.printed) {
      ASSERT_EQ(prints.size(), 1u);
      EXPECT_EQ(prints[0], *c.printed);
      // With a print sent, the completed popup waits for its answer.
      EXPECT_FALSE(kiosk.router.topPopup("PopUpk21vOrderCompleted").has_value()) << "the print is awaited";
    } else {
      EXPECT_TRUE(prints.empty());
    }
    // By this point the player has been stopped at least once.
    EXPECT_GE(kiosk.player->stops, 1);
    kiosk.engine.releaseAnswers();
    ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "completedHome"); }));
    settle();
    int completed = 0;
    for (const auto& e : kiosk.router.entries()) completed += e.component == "PopUpk21vOrderCompleted";
    EXPECT_EQ(completed, 1);
    // The prompt starts once the popup has loaded, which a busy machine may not have done yet.
    EXPECT_TRUE(kiosk.until([&] { return kiosk.player->played.value(kiosk.player->played.size() - 1) == "sounds/ko/3_payment_finish.mp3"; }))
        << kiosk.player->played.join(' ').toStdString();
    // Stop count taken after the finish prompt starts; the return home must add exactly one stop.
    const int stops = kiosk.player->stops;
    if (c.tapHome) {
      // Three seconds into the completed popup the home button is tapped twice.
      advance(kiosk, 3000);
      ASSERT_TRUE(tap(kiosk, "completedHome"));
      tap(kiosk, "completedHome");
    } else {
      // The timed case goes nowhere at 9999 ms and leaves at 10000 ms.
      advance(kiosk, 9999);
      EXPECT_EQ(kiosk.router.currentRouteName(), "CartRouteWrapper");
      advance(kiosk, 1);
    }
    // The ids are cleared, and the prompt stopped, at the moment of leaving, before the route
    // changes.
    EXPECT_EQ(cart().receiptNo(), "");
    EXPECT_EQ(cart().salesId(), "");
    EXPECT_EQ(kiosk.player->stops, stops + 1) << "the prompt stops once";
    EXPECT_EQ(kiosk.router.currentRouteName(), "CartRouteWrapper") << "300 ms later";
    // The route switches to home 300 ms after the home tap or the timeout.
    advance(kiosk, 300);
    ASSERT_TRUE(kiosk.until([&] { return kiosk.router.currentRouteName() == "HomeRouteWrapper"; }));
    EXPECT_EQ(kiosk.router.rowCount(), 1) << "every popup gone with the cart";
    // Ten more seconds bring no second trip home and no further stop.
    advance(kiosk, 10000);
    EXPECT_EQ(kiosk.router.rowCount(), 1);
    EXPECT_EQ(kiosk.player->stops, stops + 1);
  }
}

TEST_F(VerticalScreensTest, LoginChecksItsFieldsBeforeSendingAnything) {
  struct Case {
    const char* id;
    const char* password;
    const char* idError;
    const char* passwordError;
  };
  const std::vector<Case> cases = {
      {"", "", "아이디를 입력해주세요.", "숫자 4자리를 입력해주세요."},
      {"cafe", "123", "", "숫자 4자리를 입력해주세요."},
      {"", "abcd", "아이디를 입력해주세요.", ""},
      {"cafe", "ab12", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + "/" + c.password);
    KioskHarness kiosk;
    ASSERT_TRUE(start(kiosk));
    kiosk.router.replace("LoginWrapperRoute");
    ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "loginButton"); }));
    LoginController* login = kiosk.app.login();
    ASSERT_TRUE(login->idKeyboardV && login->passwordKeyboardV);
    // Characters go straight to the vertical keyboard controllers, bypassing the key items.
    for (const char* ch = c.id; *ch; ++ch) login->idKeyboardV->onCharPress(QString(*ch));
    for (const char* ch = c.password; *ch; ++ch) login->passwordKeyboardV->onCharPress(QString(*ch));
    settle(10);
    ASSERT_TRUE(tap(kiosk, "loginButton"));
    settle();
    EXPECT_EQ(KioskHarness::findIn(kiosk.find("loginIdField"), "fieldError")->property("text").toString(), c.idError);
    EXPECT_EQ(KioskHarness::findIn(kiosk.find("loginPasswordField"), "fieldError")->property("text").toString(), c.passwordError);
    const auto auth = sent(kiosk, "sync.setAuth");
    // `sync.setAuth` is sent only when both fields pass, with user type "store" and server index
    // 0.
    if (QString(c.idError).isEmpty() && QString(c.passwordError).isEmpty()) {
      ASSERT_EQ(auth.size(), 1u);
      EXPECT_EQ(auth[0], (pelmo::Json{{"loginId", c.id}, {"password", c.password}, {"userType", "store"}, {"serverIndex", 0}}));
    } else {
      EXPECT_TRUE(auth.empty());
    }
  }
}

TEST_F(VerticalScreensTest, LoginKeyboardsSwitchFieldsAndPairingFollowsTheChoices) {
  KioskHarness kiosk;
  AppLayout::setHorizontalLayout(true);
  // A login controller made under the horizontal layout has no vertical keyboards until the
  // vertical login page gives it them.
  LoginController* login = kiosk.app.login();  // made under the other layout: no vertical pair yet
  ASSERT_FALSE(login->idKeyboardV);
  AppLayout::setHorizontalLayout(false);
  ASSERT_TRUE(start(kiosk));
  kiosk.router.replace("LoginWrapperRoute");
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "loginButton"); }));
  ASSERT_TRUE(login->idKeyboardV && login->passwordKeyboardV) << "the page gets its keyboards";

  auto fieldTap = [&](const char* name) { QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, centre(kiosk.find(name))); settle(10); };
  // Tapping the id field leaves the keyboard closed (index -1) until 250 ms of test clock pass.
  fieldTap("loginIdField");
  EXPECT_EQ(login->openKeyboardIndex, -1);
  advance(kiosk, 250);
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "key:q"); }));
  EXPECT_EQ(login->openKeyboardIndex, 0);
  // c, shift, A, shift, f, e, e, backspace, 1 types "cAfe1": shift affects one letter per press
  // pair, and backspace removes one of the e's.
  for (const char* key : {"key:c", "keyShift", "key:A", "keyShift", "key:f", "key:e", "key:e", "keyBackspace", "key:1"}) ASSERT_TRUE(tap(kiosk, key)) << key;
  EXPECT_EQ(login->loginId, "cAfe1");
  EXPECT_EQ(kiosk.find("loginIdField")->property("text").toString(), "cAfe1");
  // Tapping the field that already owns the keyboard changes nothing.
  fieldTap("loginIdField");
  advance(kiosk, 250);
  EXPECT_TRUE(shows(kiosk, "key:q")) << "the selected field again: nothing";
  fieldTap("loginPasswordField");
  // Switching fields hides the old keyboard at once; the password keyboard (index 1) appears 250
  // ms later.
  EXPECT_FALSE(shows(kiosk, "keyboardPanel")) << "the old keyboard goes at once";
  advance(kiosk, 250);
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "key:q"); }));
  EXPECT_EQ(login->openKeyboardIndex, 1);
  for (const char* key : {"key:9", "key:8", "key:7", "key:6"}) ASSERT_TRUE(tap(kiosk, key));
  EXPECT_EQ(login->password, "9876");
  // Close sets the index back to -1 and hides the panel.
  ASSERT_TRUE(tap(kiosk, "keyboardClose"));
  settle(10);
  EXPECT_EQ(login->openKeyboardIndex, -1);
  EXPECT_FALSE(shows(kiosk, "keyboardPanel"));

  // The server asks for pairing: the store list, then the terminals of the chosen store.
  const pelmo::Json stores = pelmo::Json::array({{{"storeId", "S1"}, {"storeName", "One"}}, {{"storeId", "S2"}}});
  const pelmo::Json terminals = pelmo::Json::array({{{"storeId", "S2"}, {"terminalId", "T9"}, {"terminalName", "Front"}}});
  const pelmo::Json refused = {{"common", {{"resCode", 552}, {"resMessage", "not registered"}}}};
  kiosk.engine.answer("sync.setAuth", ok());
  kiosk.engine.answer("sync.getStatus", ok({{"networkStatus", true}, {"syncStatus", true}, {"syncLastTime", ""}}));
  kiosk.engine.answer("device.initDevice", ok());
  // The refusal with code 552 from `sync.login` is what leads the page to list stores instead of
  // finishing the login.
  kiosk.engine.answer("sync.login", refused);
  kiosk.engine.answer("sync.getAuth", ok({{"loginId", "cAfe1"}}));
  kiosk.engine.answer("sync.getAvailableStores", ok(stores));
  kiosk.engine.answer("sync.getAvailableTerminals", ok(terminals));
  kiosk.engine.answer("sync.registerApp", ok());
  // One second of test clock in 50 ms steps, enough for the login chain of calls to run.
  auto pump = [&] { for (int i = 0; i < 20; ++i) advance(kiosk, 50); };
  ASSERT_TRUE(tap(kiosk, "loginButton"));
  pump();
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "storeChoice"); }));
  EXPECT_FALSE(shows(kiosk, "storeListEmpty"));
  // Terminals are not asked for until a store is chosen.
  EXPECT_TRUE(sent(kiosk, "sync.getAvailableTerminals").empty());
  QQuickItem* choice = kiosk.find("storeChoice");
  // A store without a name gets an empty row rather than being dropped.
  EXPECT_EQ(choice->property("items").toStringList(), QStringList({"One", ""})) << "a nameless store: a blank row";
  // `open()` is called directly to show the dropdown rows.
  QMetaObject::invokeMethod(choice, "open");
  settle();
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "dropdownRow1"); }));
  ASSERT_TRUE(tap(kiosk, "dropdownRow1"));
  settle();
  EXPECT_EQ(login->selectedStore, stores[1]);
  ASSERT_TRUE(tap(kiosk, "loginButton"));
  pump();
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "terminalChoice"); }));
  // The next login asks for terminals of the chosen store only.
  EXPECT_EQ(sent(kiosk, "sync.getAvailableTerminals").back(), (pelmo::Json{{"storeId", "S2"}}));
  QQuickItem* terminal = kiosk.find("terminalChoice");
  QMetaObject::invokeMethod(terminal, "open");
  settle();
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "dropdownRow0"); }));
  EXPECT_EQ(visibleIn(kiosk.window->contentItem(), "dropdownRow0")->property("modelData").toString(), "Front");
  ASSERT_TRUE(tap(kiosk, "dropdownRow0"));
  settle();
  EXPECT_EQ(login->selectedTerminal, terminals[0]);
  ASSERT_TRUE(tap(kiosk, "loginButton"));
  pump();
  ASSERT_FALSE(sent(kiosk, "sync.registerApp").empty());
  // The third login registers the app with the chosen store and terminal ids.
  EXPECT_EQ(sent(kiosk, "sync.registerApp").back(), (pelmo::Json{{"storeId", "S2"}, {"storeTerminalId", "T9"}}));
}

TEST_F(VerticalScreensTest, LoginShowsTheRedTextsForEmptyLists) {
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  kiosk.router.replace("LoginWrapperRoute");
  ASSERT_TRUE(kiosk.until([&] { return shows(kiosk, "loginButton"); }));
  LoginController* login = kiosk.app.login();
  // An empty store list shows its red text and disables the store dropdown.
  login->onShowStores(pelmo::Json::array());
  settle(10);
  EXPECT_TRUE(shows(kiosk, "storeListEmpty"));
  EXPECT_EQ(textOf(kiosk, "storeListEmpty"), "선택 가능한 상점이 없습니다.\n관리자에게 문의하세요.");
  EXPECT_FALSE(kiosk.find("storeChoice")->property("enabledMenu").toBool()) << "nothing to choose";
  // An empty terminal list shows its own red text.
  login->onShowTerminals(pelmo::Json::array());
  settle(10);
  EXPECT_EQ(textOf(kiosk, "terminalListEmpty"), "선택 가능한 키오스크가 없습니다.\n관리자에게 문의하세요.");
}

TEST_F(VerticalScreensTest, KeyboardBuildsItsKeysTypesShiftsAndClears) {
  KioskHarness kiosk;
  ASSERT_TRUE(start(kiosk));
  int updates = 0;
  // The second argument selects the number pad; each controller calls the lambda on its updates,
  // though the count is never checked.
  Keyboardk21vController full([&] { ++updates; }, false);
  Keyboardk21vController pad([&] { ++updates; }, true);
  QQuickItem* host = make(kiosk, R"(Item {
    property var model: null
    property int closes: 0
    property bool pad: false
    Loader { id: loader; active: false; sourceComponent: Customk21vKeyboard { model: parent.parent.model; closeAction: function() { closes += 1 }; numbersOnly: pad; showShift: !pad } }
})");
  ASSERT_TRUE(host);
  host->setProperty("model", QVariant::fromValue<QObject*>(&full));
  // The loader is the host's only child item.
  QQuickItem* loader = host->childItems().first();
  // Activating the loader builds the keyboard, which initialises the model.
  loader->setProperty("active", true);
  settle();
  EXPECT_TRUE(full.property("isInitialised").toBool());
  EXPECT_TRUE(visibleIn(host, "key:q")) << "letters start in lower case";
  // Typing q, 1, shift, Q, 1, backspace gives "q1Q": shift switches to upper case and backspace
  // drops the second 1.
  for (const char* key : {"key:q", "key:1", "keyShift", "key:Q", "key:1", "keyBackspace"}) ASSERT_TRUE(tap(kiosk, key, host)) << key;
  EXPECT_EQ(full.property("typedText").toString(), "q1Q");
  // Shifting rebuilds the key rows in place, so there are still ten digit keys rather than twenty.
  EXPECT_EQ(full.property("digitKeys").toList().size(), 10) << "the shift rebuilt the keys once, not on top";
  ASSERT_TRUE(tap(kiosk, "keyboardClose", host));
  EXPECT_EQ(host->property("closes").toInt(), 1);
  // Deactivating the loader ends the keyboard: the model's keys are cleared, but the typed text is
  // kept.
  loader->setProperty("active", false);
  settle();
  EXPECT_TRUE(full.property("digitKeys").toList().isEmpty()) << "an ended keyboard clears its keys";
  EXPECT_EQ(full.property("typedText").toString(), "q1Q") << "the text stays";

  host->setProperty("model", QVariant::fromValue<QObject*>(&pad));
  // Pad mode hides shift, so no upper-case letters appear and only ten keys show.
  host->setProperty("pad", true);
  loader->setProperty("active", true);
  settle();
  EXPECT_FALSE(visibleIn(host, "keyShift"));
  EXPECT_FALSE(visibleIn(host, "key:Q"));
  EXPECT_EQ(count(host, "key:"), 10);
  QQuickItem* panel = visibleIn(host, "keyboardPanel");
  ASSERT_TRUE(panel);
  // The number pad's panel is 500 by 450.
  EXPECT_EQ(panel->size(), QSizeF(500, 450));
  for (const char* key : {"key:5", "key:0", "keyBackspace", "key:9"}) ASSERT_TRUE(tap(kiosk, key, host)) << key;
  // 5, 0, backspace, 9 types "59" into the pad controller.
  EXPECT_EQ(pad.property("typedText").toString(), "59");
  delete host;
}

}  // namespace
}  // namespace kiosk
