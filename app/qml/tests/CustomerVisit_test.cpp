// A customer's visit through both layouts as a person taps it, offscreen on the scripted
// engine and the test clock: the language switch on the home screen, the basket lists
// (rows act on their own line and keep their place), what follows an approval (a pause
// that came meanwhile, taps on the points keypad, a customer who walks away), and a sound
// backend that never comes back from a start.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>

#include "HorizontalParts.h"
#include "ModuleAudioPlayer.h"
#include "boxes/Constants.h"
#include "controllers/CartController.h"
#include "controllers/TimerController.h"
#include "intl/AppIntl.h"
#include "platform/AppLog.h"
#include "platform/PlatformInfo.h"
#include "testing/AppFixture.h"
#include "testing/HeldAudio.h"
#include "testing/HorizontalFixture.h"
#include "testing/KioskHarness.h"

namespace kiosk {
namespace {

using testing::KioskHarness;
namespace fixture = testing::horizontal;

struct Layout {
  const char* name;
  bool horizontal;
};
const Layout kLayouts[] = {{"10-inch", true}, {"21-inch", false}};

class CustomerVisitTest : public ::testing::Test {
 public:
  void SetUp() override {
    AppIntl::resetForTests();
    HorizontalParts::setMotion(false);
    AppLog::setEnabled(false);
  }
  void TearDown() override {
    AppIntl::resetForTests();
    AppLayout::setHorizontalLayout(true);
  }

  // The root view in the layout, on the route, with a screen set-up as app/screens.json has
  // them ("kiosk", "menu", "lines", "taps").
  static bool open(KioskHarness& kiosk, bool horizontal, const QString& route, QJsonObject setup = {}) {
    AppLayout::setHorizontalLayout(horizontal);
    kiosk.admin.deviceSize = Constants::availableDeviceSizes().at(horizontal ? 0 : 1);
    AppIntl::loadNow(QStringLiteral("ko"));
    setup.insert("route", route);
    fixture::applyBefore(kiosk, setup);
    if (!kiosk.start()) return false;
    const int width = horizontal ? 1024 : 1080;
    if (!kiosk.until([&] { return kiosk.window->isExposed() && kiosk.window->contentItem()->width() == width; }))
      return false;
    settle(kiosk);
    return fixture::applyAfter(kiosk, setup);
  }
  // Runs the loop while the test clock moves on by `ms` in small steps.
  static void settle(KioskHarness& kiosk, int ms = 400) {
    for (int moved = 0; moved < ms; moved += 50) {
      QCoreApplication::processEvents();
      kiosk.timers->advance(std::chrono::milliseconds(50));
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static QQuickItem* find(KioskHarness& kiosk, const QString& name, QQuickItem* under = nullptr) {
    int first = 1;
    return fixture::findNth(under ? under : kiosk.window->contentItem(), name, first);
  }
  // A tap at the centre of the visible item of that name (below `under`).
  static bool tap(KioskHarness& kiosk, const QString& name, QQuickItem* under = nullptr) {
    QQuickItem* item = find(kiosk, name, under);
    if (!item) return false;
    fixture::tap(kiosk, item);
    return true;
  }
  // Panels grow and popups rise on the animation clock, which a busy machine runs late (a
  // tap on a row still below the window's edge reaches nothing): waits until every rising
  // frame around the item has risen and the item has stood still for half a second.
  static bool standsStill(KioskHarness& kiosk, QQuickItem* item) {
    QRectF seen;
    QElapsedTimer still;
    still.start();
    return kiosk.until([&] {
      for (QQuickItem* at = item; at; at = at->parentItem()) {
        const QVariant lift = at->property("lift");
        if (lift.isValid() && lift.toReal() < 1) return false;
      }
      const QRectF now = item->mapRectToScene(item->boundingRect());
      if (now != seen) {
        seen = now;
        still.restart();
      }
      return still.elapsed() > 500;
    });
  }
  // The texts drawn below the item.
  static QStringList drawn(QQuickItem* item) {
    QStringList texts;
    if (!item || !item->isVisible()) return texts;
    if (item->inherits("QQuickText")) texts << item->property("text").toString();
    for (QQuickItem* child : item->childItems()) texts << drawn(child);
    return texts;
  }
  static int sentCount(KioskHarness& kiosk, const QString& method) {
    return static_cast<int>(kiosk.engine.methods().count(method));
  }
  static std::optional<pelmo::Json> lastSent(KioskHarness& kiosk, const QString& method) {
    std::optional<pelmo::Json> found;
    for (const auto& call : kiosk.engine.calls()) {
      if (call.method == method) found = call.params;
    }
    return found;
  }
  static QStringList popups(KioskHarness& kiosk) {
    QStringList names;
    for (const auto& entry : kiosk.router.entries()) {
      if (entry.kind == AppRouter::Kind::Popup) names << entry.component;
    }
    return names;
  }
  static QList<double> quantities() {
    QList<double> list;
    for (const ItemMd& line : CartController::to().basket()) list << line.qty;
    return list;
  }
};

TEST_F(CustomerVisitTest, EnglishChosenOnTheHomeScreenRedrawsTheOrderTypeButtonsAtOnce) {
  const QStringList english = {AppIntl::tableText("en", "packagingOrder"), AppIntl::tableText("en", "counterMeal")};
  const QStringList korean = {AppIntl::tableText("ko", "packagingOrder"), AppIntl::tableText("ko", "counterMeal")};
  ASSERT_NE(english, korean);
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    KioskHarness kiosk;
    pelmo::Json settings = testing::validSettings();
    settings["locale.language"] = "ENG";
    settings["kiosk.togo.type"] = "1";
    kiosk.engine.answer("settings.set", testing::ok());
    kiosk.engine.answer("settings.get", testing::ok(settings));
    ASSERT_TRUE(open(kiosk, layout.horizontal, "HomeRouteWrapper",
                     {{"kiosk", QJsonObject{{"kiosk.supportedLanguage", "KOR,ENG"}}}}));
    const QString takeOut = layout.horizontal ? "takeOutButton" : "takeoutButton";
    const auto buttons = [&] {
      return QStringList{drawn(find(kiosk, takeOut)).join(""), drawn(find(kiosk, "eatInButton")).join("")};
    };
    ASSERT_EQ(buttons(), korean);

    ASSERT_TRUE(tap(kiosk, "languageButton"));
    settle(kiosk);
    ASSERT_TRUE(kiosk.until([&] { return find(kiosk, "langRow_en") != nullptr; }));
    ASSERT_TRUE(tap(kiosk, "langRow_zh"));
    ASSERT_TRUE(tap(kiosk, "langRow_en"));
    ASSERT_TRUE(tap(kiosk, "langConfirm"));
    settle(kiosk);
    EXPECT_EQ(buttons(), english) << "the page on screen redraws, no new page needed";
    EXPECT_EQ(kiosk.router.currentRouteName(), "HomeRouteWrapper");
    EXPECT_TRUE(popups(kiosk).isEmpty());
    EXPECT_EQ(lastSent(kiosk, "settings.set"), pelmo::Json({{"locale.language", "ENG"}}));
    EXPECT_EQ(kiosk.admin.offeredLanguages(), QStringList({"ko", "en"})) << "Chinese stayed grey";
  }
}

TEST_F(CustomerVisitTest, OnlyTheSavedLanguagesMakeARowChoosable) {
  KioskHarness kiosk;
  ASSERT_TRUE(open(kiosk, true, "HomeRouteWrapper", {{"kiosk", QJsonObject{{"kiosk.supportedLanguage", "JPN"}}}}));
  kiosk.router.openPopup("SelectLangPopup");
  settle(kiosk);
  QQuickItem* popup = find(kiosk, "langBox")->parentItem()->parentItem();
  EXPECT_EQ(popup->property("offered").toStringList(), QStringList({"ja"}));
  ASSERT_TRUE(tap(kiosk, "langRow_en"));
  EXPECT_EQ(popup->property("chosen").toString(), "ko");
  ASSERT_TRUE(tap(kiosk, "langRow_ja"));
  EXPECT_EQ(popup->property("chosen").toString(), "ja");
}

// Eight lines, so every list scrolls: latte, water, long, cookie and the coffee four ways.
QJsonArray eightLines() {
  QJsonArray lines;
  for (const char* id : {"latte", "water", "long", "cookie"}) lines.append(QJsonArray{id, 1, QJsonArray{}});
  for (const QJsonArray& options : {QJsonArray{}, QJsonArray{"regular"}, QJsonArray{"large"}, QJsonArray{"extra"}})
    lines.append(QJsonArray{"coffee", 1, options});
  return lines;
}

TEST_F(CustomerVisitTest, BasketRowsActOnTheirOwnLineAndListsKeepTheirPlace) {
  struct Case {
    const char* name;
    bool horizontal;
    const char* opener;  // tapped to show the list ("" for the cart page's own list)
    const char* list;
    const char* row;  // object name of row N without N
  };
  const std::vector<Case> cases = {
      {"10-inch basket column", true, "", "basketList", "basketRow_"},
      {"10-inch order review", true, "payBar", "reviewList", "reviewRow_"},
      {"21-inch basket panel", false, "", "basketList", "basketRow:"},
      {"21-inch cart review", false, "payButton", "reviewList", "reviewLine:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KioskHarness kiosk;
    ASSERT_TRUE(open(kiosk, c.horizontal, "CartRouteWrapper", {{"menu", "-1"}, {"lines", eightLines()}}));
    ASSERT_EQ(CartController::to().basket().size(), 8);
    if (QString(c.opener) != "") {
      ASSERT_TRUE(tap(kiosk, c.opener));
    }
    settle(kiosk);
    QQuickItem* list = nullptr;
    ASSERT_TRUE(kiosk.until([&] { return (list = find(kiosk, c.list)) != nullptr; }));
    ASSERT_TRUE(standsStill(kiosk, list)) << "the list reached its place";
    ASSERT_GT(list->property("contentHeight").toReal(), list->height()) << "the list scrolls";
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    settle(kiosk);
    const qreal end = list->property("contentY").toReal();
    ASSERT_GT(end, 0) << "the list scrolls";
    const QString row = QString::fromLatin1(c.row);
    QPointer<QQuickItem> last = find(kiosk, row + "7", list);
    QPointer<QQuickItem> before = find(kiosk, row + "6", list);
    ASSERT_TRUE(last && before);

    // Plus on the last line, the list stays where it is, so a second plus at the same place
    // is the same line's; then minus on the line before it.
    ASSERT_TRUE(tap(kiosk, "counterPlus", last));
    settle(kiosk);
    EXPECT_NEAR(list->property("contentY").toReal(), end, 1) << "the list did not jump";
    ASSERT_TRUE(last) << "the row view stayed";
    ASSERT_TRUE(tap(kiosk, "counterPlus", last));
    settle(kiosk);
    ASSERT_TRUE(before);
    ASSERT_TRUE(tap(kiosk, "counterMinus", before));
    settle(kiosk);
    EXPECT_EQ(quantities(), QList<double>({1, 1, 1, 1, 1, 1, 3})) << "the seventh line went at 1, the eighth rose";
    EXPECT_GT(list->property("contentY").toReal(), end / 2) << "still near the end";
    EXPECT_EQ(find(kiosk, row + "6", list), last.data()) << "the last line kept its row view";

    // The first line, after scrolling back: its own plus.
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    settle(kiosk);
    ASSERT_TRUE(tap(kiosk, "counterPlus", find(kiosk, row + "0", list)));
    settle(kiosk);
    EXPECT_EQ(quantities(), QList<double>({2, 1, 1, 1, 1, 1, 3}));
  }
}

TEST_F(CustomerVisitTest, TheHomeLinkIsItsWordsAndCountdownNotTheGapBesideTheTabs) {
  KioskHarness kiosk;
  ASSERT_TRUE(open(kiosk, true, "CartRouteWrapper", {{"menu", "-1"}, {"lines", eightLines()}}));
  QQuickItem* header = find(kiosk, "cartHeader");
  QQuickItem* countdown = find(kiosk, "countdownText");
  QQuickItem* tabs = find(kiosk, "tabWidget");
  ASSERT_TRUE(header && countdown && tabs);
  // Halfway between the countdown and the tabs, and under the words' row.
  const qreal gapX = (countdown->mapToScene(QPointF(countdown->width(), 0)).x() + tabs->mapToScene(QPointF(0, 0)).x()) / 2;
  for (const QPointF& at : {QPointF(gapX, header->height() / 2), QPointF(4, header->height() - 2)}) {
    const QPointF scene = header->mapToScene(QPointF(0, 0)) + QPointF(at.x(), at.y());
    QMouseEvent press(QEvent::MouseButtonPress, scene, scene, Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(kiosk.window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, scene, scene, Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(kiosk.window, &release);
    settle(kiosk);
    EXPECT_EQ(kiosk.router.currentRouteName(), "CartRouteWrapper") << at.x() << "," << at.y();
    EXPECT_EQ(CartController::to().basket().size(), 8);
  }
  ASSERT_TRUE(tap(kiosk, "countdownText"));
  settle(kiosk);
  EXPECT_EQ(kiosk.router.currentRouteName(), "HomeRouteWrapper");
}

// Pays for the basket through the layout's review until the terminal asks for the card;
// the approval waits until the engine releases it.
void payUntilTheCard(KioskHarness& kiosk, bool horizontal) {
  kiosk.engine.answer("order.saveOrder", fixture::okAnswer({{"orderId", "O1"}, {"balance", 9500}}));
  kiosk.engine.answer("tender.approvePayment", fixture::okAnswer({{"receiptNo", "R-7"}, {"salesId", "S-7"}}));
  kiosk.engine.answer("tender.processPayment", fixture::okAnswer());
  kiosk.engine.answer("tender.setPaymentUserInfo", fixture::okAnswer());
  kiosk.engine.answer("device.printReceipt", fixture::okAnswer());
  kiosk.engine.holdAnswersOf("tender.approvePayment");
  ASSERT_TRUE(CustomerVisitTest::tap(kiosk, horizontal ? "payBar" : "payButton"));
  CustomerVisitTest::settle(kiosk);
  ASSERT_TRUE(CustomerVisitTest::tap(kiosk, "reviewPay"));
  CustomerVisitTest::settle(kiosk, 1000);
  ASSERT_TRUE(CartController::to().isPaying());
  kiosk.engine.sendEvent("PAY", {{"type", "showPage"}, {"amount", 9500}});
  CustomerVisitTest::settle(kiosk, 1500);
  ASSERT_EQ(CustomerVisitTest::sentCount(kiosk, "tender.processPayment"), 1);
}

const QJsonArray kTwoDrinks{QJsonArray{"latte", 1, QJsonArray{}}, QJsonArray{"coffee", 1, QJsonArray{}}};  // 9,500

TEST_F(CustomerVisitTest, APauseDuringTheCardPaymentStaysWhenTheApprovalComes) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    KioskHarness kiosk;
    kiosk.admin.isPointOn = false;
    ASSERT_TRUE(open(kiosk, layout.horizontal, "CartRouteWrapper", {{"menu", "-1"}, {"lines", kTwoDrinks}}));
    payUntilTheCard(kiosk, layout.horizontal);

    kiosk.engine.answer("device.isPaused", fixture::okAnswer());
    kiosk.admin.checkTerminalState();
    settle(kiosk);
    ASSERT_TRUE(kiosk.router.topPopup("PopupAppPaused").has_value());
    const int pause = *kiosk.router.topPopup("PopupAppPaused");

    kiosk.engine.releaseAnswers();
    settle(kiosk);
    EXPECT_FALSE(CartController::to().isPaying());
    EXPECT_TRUE(kiosk.router.isOpen(pause)) << "the approval closes its own popup only";
    // The paid order still gets its receipt question; when it ends, the pause is on screen.
    ASSERT_TRUE(kiosk.until([&] { return popups(kiosk).contains(layout.horizontal ? "PopUpOrderReceipt" : "PopUpk21vOrderReceipt"); }));
    kiosk.router.replace("HomeRouteWrapper");
    settle(kiosk);
    EXPECT_EQ(popups(kiosk), QStringList{"PopupAppPaused"}) << "a page change does not lift the pause";
    kiosk.engine.replace("device.isPaused", fixture::failure(500, "running"));
    kiosk.timers->advance(std::chrono::seconds(60));
    settle(kiosk);
    EXPECT_TRUE(popups(kiosk).isEmpty()) << "the pause ends by its own check";
  }
}

TEST_F(CustomerVisitTest, AfterTheApprovalKeypadTapsLeaveTheCountdownStoppedAndAnIdleCustomerIsSentHome) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    KioskHarness kiosk;
    kiosk.admin.isPointOn = true;
    kiosk.admin.returnTime = 60;
    ASSERT_TRUE(open(kiosk, layout.horizontal, "CartRouteWrapper",
                     {{"menu", "-1"}, {"lines", kTwoDrinks}, {"kiosk", QJsonObject{{"kiosk.returnPopupTime", "5"}}}}));
    payUntilTheCard(kiosk, layout.horizontal);
    kiosk.engine.releaseAnswers();
    settle(kiosk);
    const QString pointPopup = layout.horizontal ? "PopUpOrderPoint" : "PopUpk21vOrderPointNotice";
    ASSERT_EQ(popups(kiosk), QStringList{pointPopup});
    ASSERT_TRUE(TimerController::made());
    EXPECT_FALSE(TimerController::made()->isRunning());

    // Taps on the keypad: the countdown stays stopped, and the 5 s wait starts again each time.
    const QString key = layout.horizontal ? "pad_1" : "pointKey:1";
    for (int tapNo = 0; tapNo < 3; ++tapNo) {
      settle(kiosk, 4000);
      ASSERT_TRUE(tap(kiosk, key)) << tapNo;
      EXPECT_FALSE(TimerController::made()->isRunning()) << "a tap on the popup does not restart it";
    }
    EXPECT_EQ(popups(kiosk), QStringList{pointPopup});
    EXPECT_EQ(sentCount(kiosk, "tender.setPaymentUserInfo"), 0);
    EXPECT_EQ(sentCount(kiosk, "device.printReceipt"), 0);

    settle(kiosk, 5200);
    EXPECT_EQ(kiosk.router.currentRouteName(), "HomeRouteWrapper");
    EXPECT_TRUE(popups(kiosk).isEmpty());
    EXPECT_EQ(lastSent(kiosk, "tender.setPaymentUserInfo"), pelmo::Json({{"isPacking", true}, {"salesId", "S-7"}}))
        << "no phone";
    pelmo::Json ticket = {{"receiptNo", "R-7"}};
    if (!layout.horizontal) ticket["simple"] = true;
    EXPECT_EQ(lastSent(kiosk, "device.printReceipt"), ticket);
    EXPECT_EQ(sentCount(kiosk, "device.printReceipt"), 1);
    EXPECT_EQ(CartController::to().receiptNo(), "");
    settle(kiosk, 30000);
    EXPECT_EQ(sentCount(kiosk, "device.printReceipt"), 1) << "once";
  }
}

TEST_F(CustomerVisitTest, AnIdleCustomerOnTheReceiptQuestionGetsTheTicketOnceAndAChosenReceiptIsLeftAlone) {
  for (const Layout& layout : kLayouts) {
    for (const bool chooses : {false, true}) {
      if (chooses && !layout.horizontal) continue;  // the 21-inch receipt choice: its own tests
      SCOPED_TRACE(std::string(layout.name) + (chooses ? " chooses" : " walks away"));
      KioskHarness kiosk;
      kiosk.admin.isPointOn = false;
      ASSERT_TRUE(open(kiosk, layout.horizontal, "CartRouteWrapper",
                       {{"menu", "-1"}, {"lines", kTwoDrinks}, {"kiosk", QJsonObject{{"kiosk.returnPopupTime", "5"}}}}));
      payUntilTheCard(kiosk, layout.horizontal);
      kiosk.engine.releaseAnswers();
      settle(kiosk);
      const int infos = sentCount(kiosk, "tender.setPaymentUserInfo");
      EXPECT_GE(infos, 1);
      if (chooses) {
        const QString button = layout.horizontal ? "justReceipt" : "receiptOnly";
        ASSERT_TRUE(kiosk.until([&] { return find(kiosk, button) != nullptr; }));
        ASSERT_TRUE(tap(kiosk, button));
      }
      settle(kiosk, 5200);
      EXPECT_EQ(sentCount(kiosk, "device.printReceipt"), 1);
      EXPECT_EQ(sentCount(kiosk, "tender.setPaymentUserInfo"), infos) << "sent already, not again";
      if (!chooses) {
        EXPECT_EQ(kiosk.router.currentRouteName(), "HomeRouteWrapper");
        EXPECT_TRUE(popups(kiosk).isEmpty());
      }
    }
  }
}

// A paid order as the customer taps it, to the completed popup and home: the player starts
// the payment-finished prompt once, in either layout.
TEST_F(CustomerVisitTest, OnePaymentFinishedPromptPerPayment) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    KioskHarness kiosk;
    kiosk.admin.isPointOn = false;
    ASSERT_TRUE(open(kiosk, layout.horizontal, "CartRouteWrapper", {{"menu", "-1"}, {"lines", kTwoDrinks}}));
    const auto finished = [&] {
      return static_cast<int>(kiosk.player->played.count(QStringLiteral("sounds/ko/3_payment_finish.mp3")));
    };
    payUntilTheCard(kiosk, layout.horizontal);
    kiosk.engine.releaseAnswers();
    settle(kiosk);
    const QString receipt = layout.horizontal ? "justReceipt" : "receiptOnly";
    ASSERT_TRUE(kiosk.until([&] { return find(kiosk, receipt) != nullptr; }));
    ASSERT_TRUE(standsStill(kiosk, find(kiosk, receipt)));
    EXPECT_EQ(finished(), 0) << "not before the order is completed";
    ASSERT_TRUE(tap(kiosk, receipt));
    const QString home = layout.horizontal ? "atHome" : "completedHome";
    ASSERT_TRUE(kiosk.until([&] {
      settle(kiosk, 100);
      return find(kiosk, home) != nullptr && finished() >= 1;
    })) << kiosk.player->played.join(' ').toStdString();
    ASSERT_TRUE(standsStill(kiosk, find(kiosk, home)));
    ASSERT_TRUE(tap(kiosk, home));
    ASSERT_TRUE(kiosk.until([&] {
      settle(kiosk, 100);
      return kiosk.router.currentRouteName() == "HomeRouteWrapper" && popups(kiosk).isEmpty();
    }));
    settle(kiosk, 1000);
    EXPECT_EQ(finished(), 1) << kiosk.player->played.join(' ').toStdString();
  }
}

// The program's audio player over a module whose start blocks its calling thread and never
// comes back while the visit lasts (as Qt Multimedia's does over a wedged sound server): the
// visit is the same. The menu opens, the taps of the payment, the receipt and the home
// button are answered, the completed popup shows past the walk-away wait and the kiosk is
// home, all while the first prompt's start is still held.
TEST_F(CustomerVisitTest, ASoundStartThatNeverComesBackHoldsNoScreen) {
  testing::HeldAudio held(KIOSK_HELD_AUDIO_MODULE);
  ASSERT_TRUE(held.loaded());
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    held.arm(60000);
    KioskHarness kiosk;
    kiosk.sound.player = std::make_shared<ModuleAudioPlayer>(QStringLiteral(KIOSK_HELD_AUDIO_MODULE), QString());
    Container::global().put<SoundController>(unowned(kiosk.sound));
    kiosk.admin.isPointOn = false;
    ASSERT_TRUE(open(kiosk, layout.horizontal, "CartRouteWrapper",
                     {{"menu", "-1"}, {"lines", kTwoDrinks}, {"kiosk", QJsonObject{{"kiosk.returnPopupTime", "5"}}}}));
    ASSERT_TRUE(kiosk.until([&] { return held.inside() == 1; })) << "the select-menu prompt's start is held";

    payUntilTheCard(kiosk, layout.horizontal);
    kiosk.engine.releaseAnswers();
    settle(kiosk);
    const QString receipt = layout.horizontal ? "justReceipt" : "receiptOnly";
    ASSERT_TRUE(kiosk.until([&] { return find(kiosk, receipt) != nullptr; }));
    ASSERT_TRUE(standsStill(kiosk, find(kiosk, receipt)));
    ASSERT_TRUE(tap(kiosk, receipt));
    const QString completed = layout.horizontal ? "PopUpOrderCompleted" : "PopUpk21vOrderCompleted";
    const auto completedOnTop = [&] {
      const QStringList open = popups(kiosk);
      return !open.isEmpty() && open.last() == completed;
    };
    ASSERT_TRUE(kiosk.until([&] {
      settle(kiosk, 100);
      return completedOnTop();
    })) << popups(kiosk).join(", ").toStdString();
    settle(kiosk, 5200);  // the walk-away wait after the payment passes; the popup stays
    EXPECT_TRUE(completedOnTop()) << popups(kiosk).join(", ").toStdString();
    const QString home = layout.horizontal ? "atHome" : "completedHome";
    ASSERT_TRUE(kiosk.until([&] { return find(kiosk, home) != nullptr; }));
    ASSERT_TRUE(standsStill(kiosk, find(kiosk, home)));
    ASSERT_TRUE(tap(kiosk, home));
    EXPECT_TRUE(kiosk.until([&] {
      settle(kiosk, 100);
      return kiosk.router.currentRouteName() == "HomeRouteWrapper" && popups(kiosk).isEmpty();
    }));
    EXPECT_EQ(sentCount(kiosk, "device.printReceipt"), 1);

    EXPECT_EQ(held.inside(), 1) << "home was reached while the first start was still held";
    EXPECT_EQ(held.gaveUp(), 0) << "the Qt thread was held until the hold gave up";
    EXPECT_EQ(held.entered(), 1) << "later prompts did not pile up in the stuck backend";
    held.release();
  }
}

}  // namespace
}  // namespace kiosk
