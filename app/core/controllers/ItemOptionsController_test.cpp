// The item-options controller on the scripted engine: loads and preselection, the group
// checks of `addOptions`, what goes into the basket, and failed or malformed loads.
#include "controllers/ItemOptionsController.h"

#include <gtest/gtest.h>

#include "testing/CartFixture.h"

namespace kiosk {
namespace {

using namespace kiosk::testing;

// A passing `addOptions` pops this popup, and a failing one stacks the check dialog over it.
constexpr const char* kFoodPopup = "PopupFood";

class ItemOptionsTest : public ::testing::Test {
 protected:
  ItemOptionsTest() {
    // "gone" is the entry the merge test adds last, and the cart leaves the basket unchanged for
    // it.
    cart.setMenu({CartFixture::entry("latte", 5000), CartFixture::entry("gone", 1000, true)});
  }
  AppFixture& app() { return cart.app; }

  // The engine lists these groups for any item and each group's options in turn.
  void script(const std::vector<pelmo::Json>& groups, const std::vector<pelmo::Json>& optionLists) {
    // Replacing the group list keeps earlier scripts from leaking into the next case.
    app().engine.replace("item.itemOptionGroupList", ok({{"list", groups}}));
    bool first = true;
    for (const pelmo::Json& list : optionLists) {
      // The first option list replaces any earlier script and the rest are queued after it, so the
      // n-th option-list call gets the n-th list.
      if (first) app().engine.replace("item.itemOptionItemList", ok({{"list", list}}));
      else app().engine.answer("item.itemOptionItemList", ok({{"list", list}}));
      first = false;
    }
  }
  // An opened popup with its loaded controller.
  std::unique_ptr<ItemOptionsController> open(const char* itemId = "latte", double price = 5000) {
    // Opened before loading, so a passing `addOptions` has a popup to pop.
    app().router.openPopup(kFoodPopup);
    auto made = std::make_unique<ItemOptionsController>(CartFixture::entry(itemId, price));
    // Runs `onInit` to completion, leaving the controller loaded.
    app().drive(made->onInit());
    return made;
  }
  // Makes `count` options of one group, each id the group name plus a letter, at most five.
  static pelmo::Json options(const char* group, int count, double price = 0) {
    pelmo::Json list = pelmo::Json::array();
    static const char* names[] = {"a", "b", "c", "d", "e"};
    for (int at = 0; at < count; ++at) {
      const std::string id = std::string(group) + names[at];
      list.push_back(optionEntry(id.c_str(), group, price));
    }
    return list;
  }

  CartFixture cart;
};

TEST_F(ItemOptionsTest, LoadsGroupsAndOptionsInOrderAndPreselectsRequiredOneChoiceGroups) {
  // S is optional, R1 and E are required one-choice groups (E has no options), and R3 is required
  // with up to three.
  script({optionGroup("S", false, 2), optionGroup("R1", true, 1), optionGroup("R3", true, 3),
          optionGroup("E", true, 1)},
         {options("S", 2), options("R1", 3), options("R3", 2), pelmo::Json::array()});
  auto controller = open();
  EXPECT_FALSE(controller->isLoading());
  ASSERT_EQ(controller->optionCategories().size(), 4);
  QStringList ids;
  for (const ItemOptionMd& option : controller->optionItems()) ids << option.itemId;
  EXPECT_EQ(ids, QStringList({"Sa", "Sb", "R1a", "R1b", "R1c", "R3a", "R3b"}));
  // Only required groups have entries after loading, in group order; R1 takes its first option,
  // and E, having none, stays empty.
  const ItemOptionsController::Choices expected = {
      {"R1", {"e-R1a"}}, {"R3", {}}, {"E", {}}};
  EXPECT_EQ(controller->selectedOptionIds(), expected) << "a one-choice group without options stays empty";
  ASSERT_TRUE(controller->workingItem());
  EXPECT_EQ(controller->workingItem()->qty, 1);
  EXPECT_TRUE(controller->workingItem()->selectedOptions.isEmpty());
  // The group list asks for the item's id; the second option-list call is for R1.
  EXPECT_EQ(app().paramsOf("item.itemOptionGroupList"), pelmo::Json({{"id", "latte"}}));
  EXPECT_EQ(app().paramsOf("item.itemOptionItemList", 1), pelmo::Json({{"optionGroupId", "R1"}}));

  // A radio choice replaces the preselection.
  controller->selectOption("R1", "e-R1c");
  EXPECT_TRUE(controller->isSelected("R1", "e-R1c"));
  EXPECT_FALSE(controller->isSelected("R1", "e-R1a"));
  controller->decrementQty();
  EXPECT_EQ(controller->quantity(), 1) << "never below 1";
}

TEST_F(ItemOptionsTest, AddOptionsChecksEachGroupAndShowsTheFirstFailure) {
  struct Case {
    const char* name;
    bool required;
    int selectionCount;
    int chosen;
    QString message;  // empty: passes
  };
  const QString g = QStringLiteral("group G");
  // Cases by required flag, selection count and number chosen; an empty message means the add goes
  // through.
  const std::vector<Case> cases = {
      {"required one-choice, none", true, 1, 0, "[" + g + "] 선택하신 옵션 갯수를 확인해주세요."},
      {"required one-choice, one", true, 1, 1, ""},
      {"required one-choice, two", true, 1, 2, "[" + g + "] 선택하신 옵션 갯수를 확인해주세요."},
      {"required unlimited, none", true, 0, 0, "[" + g + "] 적어도 하나이상의 옵션을 선택해야 합니다."},
      {"required unlimited, four", true, 0, 4, ""},
      {"required up to 3, none", true, 3, 0, "[" + g + "] 적어도 하나이상의 옵션을 선택해야 합니다."},
      {"required up to 3, two", true, 3, 2, ""},
      {"required up to 3, four", true, 3, 4, "[" + g + "] 최대 3개까지 선택가능합니다."},
      {"optional up to 2, none", false, 2, 0, ""},
      {"optional up to 2, three", false, 2, 3, "[" + g + "] 최대 2개까지 선택가능합니다."},
      {"optional zero, one", false, 0, 1, "[" + g + "] 최대 0개까지 선택가능합니다."},
      {"optional one-choice, one", false, 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app().router.replace("CartRouteWrapper");
    CartController::to().clearBasket();
    // One group with five options at 100 each.
    script({optionGroup("G", c.required, c.selectionCount)}, {options("G", 5, 100)});
    auto controller = open();
    // Reach exactly `chosen` ticks whatever was preselected; the group has an entry.
    controller->setOptionChecked("G", controller->optionItems()[0].optionEntityId, true);
    // Unticking keeps the now empty entry, so even an optional group is checked by `addOptions`.
    for (const ItemOptionMd& option : controller->optionItems()) controller->setOptionChecked("G", option.optionEntityId, false);
    for (int at = 0; at < c.chosen; ++at) {
      controller->setOptionChecked("G", controller->optionItems()[at].optionEntityId, true);
    }
    controller->addOptions(nullptr);
    if (c.message.isEmpty()) {
      EXPECT_EQ(app().popups(), QStringList()) << "the popup closed";
      ASSERT_EQ(CartController::to().basket().size(), 1);
      const ItemMd& line = CartController::to().basket().first();
      EXPECT_EQ(line.selectedOptions.size(), c.chosen);
      EXPECT_EQ(line.selectedOptionCategories.size(), 1) << "the group is listed even with no choice";
      // The line totals the item's 5000 plus 100 per chosen option, e.g. 5200 for two.
      EXPECT_DOUBLE_EQ(line.totalPrice(), 5000 + 100 * c.chosen);
    } else {
      // On failure the check dialog is stacked over the popup, which stays open, and nothing is
      // added.
      EXPECT_EQ(app().popups(), QStringList({kFoodPopup, "OptionCheckDialog"}));
      EXPECT_EQ(app().popupMessage("OptionCheckDialog"), c.message);
      EXPECT_TRUE(CartController::to().basket().isEmpty());
    }
  }
}

TEST_F(ItemOptionsTest, TheFirstFailingGroupInChoiceOrderIsReported) {
  // B is required and unlimited; A and C are optional one-choice groups.
  script({optionGroup("A", false, 1), optionGroup("B", true, 0), optionGroup("C", false, 1)},
         {options("A", 3), options("B", 2), options("C", 3)});
  auto controller = open();
  // C gets its entry before A, and both end over their limit of one.
  controller->setOptionChecked("C", "e-Ca", true);
  controller->setOptionChecked("C", "e-Cb", true);
  controller->setOptionChecked("A", "e-Aa", true);
  controller->setOptionChecked("A", "e-Ab", true);
  // B's entry was made at load, ahead of C and A, and is empty, so B fails first.
  controller->addOptions(nullptr);
  EXPECT_EQ(app().popupMessage("OptionCheckDialog"), "[group B] 적어도 하나이상의 옵션을 선택해야 합니다.")
      << "required groups first";
  // Closes the check dialog before the next try.
  app().router.pop();
  controller->setOptionChecked("B", "e-Ba", true);
  // With B fixed, C fails before A because its entry came first.
  controller->addOptions(nullptr);
  EXPECT_EQ(app().popupMessage("OptionCheckDialog"), "[group C] 최대 1개까지 선택가능합니다.")
      << "then the others in the order of their first choice";
}

TEST_F(ItemOptionsTest, PricesQuantitiesMergesAndTheSoldOutGuard) {
  // R is a required one-choice group with options at 500, and X is optional with up to three
  // options at 0.
  auto scriptRX = [this] {
    script({optionGroup("R", true, 1), optionGroup("X", false, 3)}, {options("R", 2, 500), options("X", 2, 0)});
  };
  scriptRX();
  auto first = open();
  first->incrementQty();
  first->incrementQty();
  // Ra is preselected: (5000 + 500) × 3 = 16500.
  EXPECT_DOUBLE_EQ(first->totalPrice(), 16500);
  first->addOptions(nullptr);
  ASSERT_EQ(CartController::to().basket().size(), 1);
  EXPECT_DOUBLE_EQ(CartController::to().basket()[0].totalPrice(), 16500);
  // `added_` is set, so this call is ignored.
  first->addOptions(nullptr);
  EXPECT_EQ(CartController::to().basket()[0].qty, 3) << "a second tap after adding does nothing";

  scriptRX();
  auto second = open();
  // The same preselected choice and no X entry, so the cart merges: quantity 3 + 1 = 4 at 5500
  // each.
  second->addOptions(nullptr);
  ASSERT_EQ(CartController::to().basket().size(), 1) << "the same choices are one line";
  EXPECT_EQ(CartController::to().basket()[0].qty, 4);
  EXPECT_DOUBLE_EQ(CartController::to().basket()[0].totalPrice(), 4 * 5500);

  scriptRX();
  auto third = open();
  // An X choice makes the options differ from those of the existing line.
  third->setOptionChecked("X", "e-Xa", true);
  third->addOptions(nullptr);
  EXPECT_EQ(CartController::to().basket().size(), 2) << "other choices make a new line";

  const QString before = cart.describe();
  scriptRX();
  // For the "gone" entry the cart leaves the basket unchanged, yet the popup still pops.
  auto soldOut = open("gone", 1000);
  soldOut->addOptions(nullptr);
  EXPECT_EQ(cart.describe(), before);
  EXPECT_EQ(app().popups(), QStringList()) << "the popup closes anyway";
}

TEST_F(ItemOptionsTest, FailedOrMalformedLoadsGiveNoneWithOneLogLine) {
  struct Case {
    const char* name;
    pelmo::Json groups, options;
    int groupCount, optionCount, logLines;
  };
  // The second option loses its entity id and gets a text price.
  pelmo::Json badOption = options("G", 2);
  badOption[1].erase("optionEntityId");
  badOption[1]["price"] = "free";
  // Each case gives empty results, exactly one error line and an ended load; one malformed entry
  // drops its whole list.
  const std::vector<Case> cases = {
      // A failed call is logged once by the engine call itself.
      {"group load fails", failure(500, "down"), ok({{"list", options("G", 2)}}), 0, 0, 1},
      {"option load fails", ok({{"list", {optionGroup("G", false, 1)}}}), failure(500, "down"), 1, 0, 1},
      {"a malformed group", ok({{"list", {optionGroup("G", false, 1), {{"optionGroupId", 5}}}}}), ok({{"list", options("G", 2)}}), 0, 0, 1},
      {"no list", ok({{"groups", pelmo::Json::array()}}), ok({{"list", options("G", 2)}}), 0, 0, 1},
      {"a malformed option", ok({{"list", {optionGroup("G", false, 1)}}}), ok({{"list", badOption}}), 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app().engine.replace("item.itemOptionGroupList", c.groups);
    app().engine.replace("item.itemOptionItemList", c.options);
    // The log is enabled so error lines can be counted per case.
    AppLog::setEnabled(true);
    const int errors = app().errorLines();
    auto controller = open();
    EXPECT_EQ(controller->optionCategories().size(), c.groupCount);
    EXPECT_EQ(controller->optionItems().size(), c.optionCount);
    EXPECT_EQ(app().errorLines() - errors, c.logLines);
    EXPECT_FALSE(controller->isLoading());
  }
}

}  // namespace
}  // namespace kiosk
