// The cart controllers as the screens reach them: `App.cart` from JavaScript, the scoped
// `ItemOptionsController` and `IdleCountdown` elements, the release hook and the option
// check dialog.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QTest>

#include "CartBindings.h"
#include "controllers/CartController.h"
#include "intl/AppIntl.h"
#include "platform/PlatformInfo.h"
#include "testing/AppFixture.h"
#include "testing/KioskHarness.h"

namespace kiosk {
namespace {

using testing::KioskHarness;
using testing::menuEntry;
using testing::ok;
using namespace std::chrono_literals;

// Fixture for the QML binding tests. Each test gets a started harness whose router is registered
// with navigation, so inline QML can reach `App.cart` and the Kiosk elements.
class CartBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Language and layout are reset before the harness starts, so each test begins from the same
    // state whatever an earlier test left behind. TearDown resets them again for later suites.
    AppIntl::resetForTests();
    AppLayout::setHorizontalLayout(true);
    ASSERT_TRUE(kiosk.start());
    // This runs only after start succeeds, because a failed ASSERT_TRUE returns from SetUp before
    // this line.
    kiosk.navigation->registerContext(&kiosk.router);
  }
  void TearDown() override {
    AppIntl::resetForTests();
    AppLayout::setHorizontalLayout(true);
  }
  // Prepends the QtQuick and Kiosk imports to inline QML and creates one object, which the caller
  // owns. On failure it returns null and records a non-fatal failure carrying the component's
  // error text, so callers still ASSERT on the result.
  QObject* make(const QByteArray& qml) {
    QQmlComponent component(kiosk.qml.get());
    component.setData("import QtQuick\nimport Kiosk\n" + qml, QUrl("qrc:/test/Item.qml"));
    QObject* made = component.create();
    EXPECT_TRUE(made) << component.errorString().toStdString();
    return made;
  }
  // Puts one latte priced 4500 into the basket directly through the controller, bypassing any
  // screen.
  void addLatte() {
    CartController::to().addItemToBasket(ItemMd::fromJson(menuEntry("latte", "G1", 4500)), 1, std::nullopt, true);
  }
  KioskHarness kiosk;
};

// Traced: latte 4500 and tea 4000 start at one each. plusFirst hands the first line's map back,
// latte goes to qty 2, and the bound total reads 2×4500+4000 = 13000. removeSecond then drops tea,
// leaving latte alone.
TEST_F(CartBindingsTest, ScreensChangeTheBasketThroughAppCartWithTheLineMapsTheyGot) {
  addLatte();
  CartController::to().addItemToBasket(ItemMd::fromJson(menuEntry("tea", "G1", 4000)), 1, std::nullopt, true);
  std::unique_ptr<QObject> row(make(R"(
    QtObject {
      property int lines: App.cart.basketCount
      property real total: App.cart.basketTotalPrice
      function plusFirst() { App.cart.addItemToBasket(App.cart.basket[0], 0) }
      function removeSecond() { App.cart.removeProductFromBasket(App.cart.basket[1]) }
      function chooseTab(map) { App.cart.setCategory(map) }
    })"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->property("lines").toInt(), 2);
  QMetaObject::invokeMethod(row.get(), "plusFirst");
  EXPECT_EQ(CartController::to().basket()[0].qty, 2);
  EXPECT_DOUBLE_EQ(row->property("total").toDouble(), 2 * 4500 + 4000);
  QMetaObject::invokeMethod(row.get(), "removeSecond");
  EXPECT_EQ(row->property("lines").toInt(), 1);
  EXPECT_EQ(CartController::to().basket()[0].item.itemId, "latte");

  // The item list is answered before the tab is chosen, so any load the choice starts gets a
  // reply. Only the selected group id is checked afterwards.
  kiosk.engine.answer("item.menuItemList", ok(pelmo::Json::array()));
  QVariantMap tea{{"menuGroupName", "Tea"}, {"menuGroupId", "G2"}, {"sno", 2}};
  QMetaObject::invokeMethod(row.get(), "chooseTab", Q_ARG(QVariant, tea));
  EXPECT_EQ(CartController::to().selectedCategory().menuGroupId, "G2");
}

// The element is findable in the global container only while its popup object exists.
TEST_F(CartBindingsTest, AnOptionsElementIsRegisteredWhileItsPopupLivesAndLoadsItsItem) {
  // The answer must be in place before creation, because the load is expected to be under way once
  // the element exists.
  kiosk.engine.answer("item.itemOptionGroupList", ok({{"list", pelmo::Json::array()}}));
  std::unique_ptr<QObject> popup(make(R"(
    Item {
      property alias options: options
      ItemOptionsController {
        id: options
        item: ({menuId: "m-latte", menuGroupId: "G1", sno: 1,
                item: {itemId: "latte", groupId: "G1", name: "latte", price: 4500, soldOut: false}})
      }
    })"));
  ASSERT_TRUE(popup);
  auto* options = popup->property("options").value<QObject*>();
  ASSERT_TRUE(options);
  EXPECT_EQ(Container::global().find<ItemOptionsController>().get(), options);
  // The engine's calls are read only after loading ends, so the option group request has been
  // recorded.
  ASSERT_TRUE(kiosk.until([&] { return !options->property("isLoading").toBool(); }));
  const auto& calls = kiosk.engine.calls();
  auto load = std::find_if(calls.begin(), calls.end(), [](const auto& call) { return call.method == "item.itemOptionGroupList"; });
  ASSERT_NE(load, calls.end());
  EXPECT_EQ(load->params, pelmo::Json({{"id", "latte"}}));
  // With an empty option group list, the element starts at quantity 1 and the item's own 4500 as
  // its total.
  EXPECT_EQ(options->property("quantity").toInt(), 1);
  EXPECT_DOUBLE_EQ(options->property("totalPrice").toDouble(), 4500);
  popup.reset();
  EXPECT_EQ(Container::global().find<ItemOptionsController>(), nullptr);
}

// With returnTime 30, both elements show the first one's countdown: after 3000 ms the second also
// reads 27. Destroying the second keeps the countdown and the one-line basket. Destroying the
// first removes the countdown and empties the basket, after which user activity creates no new
// countdown.
TEST_F(CartBindingsTest, TheFirstCountdownOwnsItReleasesRestartItAndTheOwnerLeavingResetsTheBasket) {
  kiosk.admin.returnTime = 30;
  addLatte();
  std::unique_ptr<QObject> owner(make("IdleCountdown {}"));
  std::unique_ptr<QObject> other(make("IdleCountdown {}"));
  ASSERT_TRUE(owner && other);
  EXPECT_EQ(owner->property("remainingSeconds").toInt(), 30);
  kiosk.timers->advance(3000ms);
  EXPECT_EQ(other->property("remainingSeconds").toInt(), 27);

  TimerController::made()->cancelTimer();
  EXPECT_FALSE(owner->property("isRunning").toBool());
  kiosk.app.notifyUserActivity();
  EXPECT_TRUE(owner->property("isRunning").toBool()) << "a release restarts it";

  other.reset();
  EXPECT_NE(TimerController::made(), nullptr);
  EXPECT_EQ(CartController::to().basket().size(), 1);
  owner.reset();
  EXPECT_EQ(TimerController::made(), nullptr);
  EXPECT_TRUE(CartController::to().basket().isEmpty());
  kiosk.app.notifyUserActivity();
  EXPECT_EQ(TimerController::made(), nullptr) << "a release makes no countdown";
}

TEST_F(CartBindingsTest, TheOptionCheckDialogShowsItsMessageAndItsButtonClosesIt) {
  AppIntl::loadNow("ko");
  // The dialog is opened with the Korean table loaded, so its button label is checked against that
  // table's close text.
  const int dialog = kiosk.router.openPopup("OptionCheckDialog", {{"message", "[Size] 최대 1개까지 선택가능합니다."}}, true);
  ASSERT_TRUE(kiosk.until([&] { return kiosk.find("optionCheckClose") && kiosk.find("optionCheckClose")->isVisible(); }));
  EXPECT_EQ(kiosk.find("optionCheckMessage")->property("text").toString(), "[Size] 최대 1개까지 선택가능합니다.");
  auto* close = kiosk.find("optionCheckClose");
  EXPECT_EQ(close->property("text").toString(), "닫기");
  // The click goes to the button's centre mapped into scene coordinates, since the click is aimed
  // at the window rather than the item.
  QTest::mouseClick(kiosk.window, Qt::LeftButton, {}, close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
  ASSERT_TRUE(kiosk.until([&] { return !kiosk.router.isOpen(dialog); }));
}

}  // namespace
}  // namespace kiosk
