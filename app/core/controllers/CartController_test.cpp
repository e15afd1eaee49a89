// The basket rules, the reset when the customer leaves and the vertical basket panel.
#include "controllers/CartController.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "controllers/ToolTipController.h"
#include "testing/CartFixture.h"

namespace kiosk {
namespace {

using namespace kiosk::testing;

// `cart` is declared before `controller`, so it is built first; `controller` binds the one shared
// instance, which every test and every table case reuses.
class CartControllerTest : public ::testing::Test {
 protected:
  CartFixture cart;
  CartController& controller = CartController::to();
};

// Each case resets the menu and empties the basket, runs its steps, then compares
// `cart.describe()`, which shows each line as "name×qty[options]", lines joined by " | ", and ""
// for an empty basket.
TEST_F(CartControllerTest, BasketRules) {
  using Step = std::function<void(CartController&)>;
  // `addNew` passes the item's own qty as the amount and `isNew` true, so a line with the same
  // item and the same options (any order) is raised, otherwise a new line is appended.
  auto addNew = [](ItemMd item) { return [item](CartController& c) { c.addItemToBasket(item, item.qty, std::nullopt, true); }; };
  // An empty QVariant has no "lineId", so the index alone chooses the row.
  auto plus = [](int index) { return [index](CartController& c) { c.addItemToBasket(QVariant(), index); }; };
  auto minus = [](int index) { return [index](CartController& c) { c.decrementItemFromBasket(QVariant(), index); }; };
  const ItemMd latteAB = CartFixture::line("latte", 4500, {{"A", 500}, {"B", 300}});
  const ItemMd latteBA = CartFixture::line("latte", 4500, {{"B", 300}, {"A", 500}});
  const ItemMd latteA = CartFixture::line("latte", 4500, {{"A", 500}});
  const ItemMd latte = CartFixture::line("latte", 4500);
  // A quantity of 3, as the options popup sends it: after a plain latte the line reads 1 + 3 = 4.
  const ItemMd latte3 = CartFixture::line("latte", 4500, {}, 3);
  // "gone" is listed sold out in each case's menu, while "unlisted" is absent from it, so adding
  // "unlisted" passes the guard.
  const ItemMd soldOut = CartFixture::line("gone", 1000);
  const ItemMd unlisted = CartFixture::line("unlisted", 1000);
  struct Case {
    const char* name;
    std::vector<Step> steps;
    QString basket;
  };
  const std::vector<Case> cases = {
      {"same options in any order merge", {addNew(latteAB), addNew(latteBA)}, "latte×2[A,B]"},
      {"other options make a new line", {addNew(latteAB), addNew(latteA)}, "latte×1[A,B] | latte×1[A]"},
      {"no options beside options is a new line, then raised",
       {addNew(latteA), addNew(latte), addNew(latte)}, "latte×1[A] | latte×2[]"},
      {"the options popup's quantity is added", {addNew(latte), addNew(latte3)}, "latte×4[]"},
      {"sold out in the menu list is refused", {addNew(soldOut)}, ""},
      {"not in the menu list passes", {addNew(unlisted), plus(0)}, "unlisted×2[]"},
      {"plus raises the row", {addNew(latteA), addNew(latte), plus(1)}, "latte×1[A] | latte×2[]"},
      {"plus out of range does nothing", {addNew(latte), plus(1), plus(-1)}, "latte×1[]"},
      {"minus at 2 lowers", {addNew(latte), plus(0), minus(0)}, "latte×1[]"},
      {"minus at 1 removes the row", {addNew(latteA), addNew(latte), minus(0)}, "latte×1[]"},
      {"minus at -1 does nothing", {addNew(latte), minus(-1)}, "latte×1[]"},
      {"clear empties", {addNew(latte), addNew(latteA), [](CartController& c) { c.clearBasket(); }}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The third argument marks an entry sold out, as the case names show.
    cart.setMenu({CartFixture::entry("latte", 4500), CartFixture::entry("gone", 1000, true)});
    controller.clearBasket();
    for (const Step& step : c.steps) step(controller);
    EXPECT_EQ(cart.describe(), c.basket);
  }
}

// Latte goes in while it is available. Then the menu lists a sold-out latte before an available
// one, and both the row "+" and a new add are refused. Once the order is swapped, the first entry
// is available and "+" raises the line to 2.
TEST_F(CartControllerTest, SoldOutGuardReadsTheCurrentMenuListAndItsFirstEntry) {
  cart.setMenu({CartFixture::entry("latte", 4500)});
  controller.addItemToBasket(CartFixture::line("latte", 4500), 1, std::nullopt, true);
  cart.setMenu({CartFixture::entry("latte", 4500, true), CartFixture::entry("latte", 4500, false)});
  // The spy is created after the first add, so it counts only the refused calls.
  QSignalSpy changed(&controller, &CartController::changed);
  controller.addItemToBasket(QVariant(), 0);
  controller.addItemToBasket(CartFixture::line("latte", 4500), 1, std::nullopt, true);
  EXPECT_EQ(cart.describe(), "latte×1[]");
  EXPECT_EQ(changed.count(), 0) << "a refused add notifies nobody";

  cart.setMenu({CartFixture::entry("latte", 4500, false), CartFixture::entry("latte", 4500, true)});
  controller.addItemToBasket(QVariant(), 0);
  EXPECT_EQ(cart.describe(), "latte×2[]");
}

TEST_F(CartControllerTest, RemovalTakesThatLineAndTheTotalSumsLineTotals) {
  controller.addItemToBasket(CartFixture::line("latte", 4500, {{"A", 500}}, 3), 3, std::nullopt, true);
  controller.addItemToBasket(CartFixture::line("latte", 4500), 1, std::nullopt, true);
  controller.addItemToBasket(CartFixture::line("tea", 4000, {{"B", 250}}), 1, std::nullopt, true);
  // Line totals add the option prices: 3 × (4500 + 500) = 15000, then 4500, then 4000 + 250 =
  // 4250, for 23750 in all.
  EXPECT_DOUBLE_EQ(controller.basketTotalPrice(), 3 * 5000 + 4500 + 4250);
  const QVariantList rows = controller.basketList();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].toMap().value("totalPrice").toDouble(), 15000);
  EXPECT_EQ(rows[0].toMap().value("qty").toDouble(), 3);
  EXPECT_EQ(rows[0].toMap().value("selectedOptions").toList().size(), 1);

  // The map is matched by its "lineId", not by its position. The second call finds no line even
  // though tea now sits at row 1, so the basket is unchanged.
  controller.removeProductFromBasket(rows[1]);
  EXPECT_EQ(cart.describe(), "latte×3[A] | tea×1[B]");
  controller.removeProductFromBasket(rows[1]);
  EXPECT_EQ(cart.describe(), "latte×3[A] | tea×1[B]") << "that line is gone already";
  // The C++ overload removes the line equal to the given item, here the tea line.
  controller.removeProductFromBasket(controller.basket()[1]);
  EXPECT_EQ(cart.describe(), "latte×3[A]");
  EXPECT_EQ(controller.basketQuantity(), 3);
}

TEST_F(CartControllerTest, RemoveSoldOutItemsDropsEveryLineOfASoldOutItemOnly) {
  cart.setMenu({CartFixture::entry("latte", 4500), CartFixture::entry("tea", 4000)});
  controller.addItemToBasket(CartFixture::line("latte", 4500, {{"A", 500}}), 1, std::nullopt, true);
  controller.addItemToBasket(CartFixture::line("tea", 4000), 1, std::nullopt, true);
  controller.addItemToBasket(CartFixture::line("latte", 4500), 1, std::nullopt, true);
  controller.addItemToBasket(CartFixture::line("unlisted", 100), 1, std::nullopt, true);
  // Latte turns sold out after two latte lines were added. Both go, while tea (available) and
  // "unlisted" (not in the menu) stay.
  cart.setMenu({CartFixture::entry("latte", 4500, true), CartFixture::entry("tea", 4000)});
  QSignalSpy changed(&controller, &CartController::changed);
  controller.removeSoldOutItems();
  EXPECT_EQ(cart.describe(), "tea×1[] | unlisted×1[]");
  EXPECT_EQ(changed.count(), 2) << "one notice per removed line";
}

TEST_F(CartControllerTest, OnPopEmptiesSelectsTheFirstCategoryTakesOutAndClosesTheTooltip) {
  cart.app.engine.answer("item.menuItemList", ok(pelmo::Json::array({menuEntry("latte", "G1", 4500)})));
  const QList<CategoryMd> categories = {CategoryMd::all(), CategoryMd::fromJson(category("G1", "Coffee", 1))};
  // The list's first category is `CategoryMd::all()`, whose id "-1" is what `onPop` is expected to
  // select.
  cart.setMenu({CartFixture::entry("latte", 4500)}, categories);
  cart.app.drive(controller.setCategory(categories[1]));
  controller.setIsTakeout(false);
  controller.addItemToBasket(CartFixture::line("latte", 4500), 1, std::nullopt, true);
  Balloon balloon;
  ToolTipController::to().setOpenTooltip(&balloon);
  // Loads are counted from this point, so only the loads `onPop` triggers are measured.
  const int loadsBefore = cart.app.count("item.menuItemList");

  controller.onPop();
  cart.app.settle();
  EXPECT_TRUE(controller.basket().isEmpty());
  EXPECT_EQ(controller.selectedCategory().menuGroupId, "-1");
  EXPECT_EQ(cart.app.count("item.menuItemList"), loadsBefore + 1) << "the first category's items load";
  EXPECT_TRUE(controller.isTakeout());
  EXPECT_EQ(balloon.closes, 1);
  EXPECT_EQ(ToolTipController::to().openTooltip(), &balloon) << "it stays registered";

  // The second `onPop` finds "-1" already selected and the balloon already closed, so it neither
  // reloads items nor closes the balloon again.
  controller.onPop();
  EXPECT_EQ(balloon.closes, 1) << "a closed balloon is not closed again";
  EXPECT_EQ(cart.app.count("item.menuItemList"), loadsBefore + 1) << "the same category is not reloaded";
}

TEST_F(CartControllerTest, TheVerticalPanelFollowsTheBasketListAndTheHorizontalLayoutNeverTouchesIt) {
  struct Case {
    bool horizontal;
    std::vector<bool> panelAfterEachStep;
  };
  // Steps: add, raise (quantity only), add second line, remove one, clear.
  const std::vector<Case> cases = {{false, {true, false, true, true, false}},
                                   {true, {false, false, false, false, false}}};
  // The last step of each case clears the basket, so the horizontal case starts empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.horizontal ? "horizontal" : "vertical");
    AppLayout::setHorizontalLayout(c.horizontal);
    std::vector<bool> seen;
    controller.addItemToBasket(CartFixture::line("latte", 4500), 1, std::nullopt, true);
    seen.push_back(controller.isPanelOpen());
    if (!c.horizontal) controller.closeBottomPanel();  // the customer slid it shut
    controller.addItemToBasket(QVariant(), 0);
    seen.push_back(controller.isPanelOpen());
    controller.addItemToBasket(CartFixture::line("tea", 4000), 1, std::nullopt, true);
    seen.push_back(controller.isPanelOpen());
    // Tea has quantity 1 at row 1, so the decrement removes that row.
    controller.decrementItemFromBasket(QVariant(), 1);
    seen.push_back(controller.isPanelOpen());
    controller.clearBasket();
    seen.push_back(controller.isPanelOpen());
    EXPECT_EQ(seen, c.panelAfterEachStep);
  }
}

}  // namespace
}  // namespace kiosk
