// Behaviour of the catalogue records: the marking test, the JSON views, the menu group
// use's id, and the lookups of related rows through the open database.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Database/Dao/ItemDao.h"
#include "Database/Dao/ItemGroupDao.h"
#include "Database/Entity/Item.h"
#include "Database/Entity/ItemGroup.h"
#include "Database/Entity/MenuGroupUse.h"
#include "Database/Entity/MenuItem.h"
#include "Database/testing/PosDatabaseFixture.h"

namespace pelmo::entity {
namespace {

// Empties the database slot for one scope.
class NoDatabase {
 public:
  // Keeps the slot's current database before clearing it, so the destructor puts back exactly what
  // the enclosing fixture had opened.
  NoDatabase() : previous_(posDatabaseSlot.shared()) { posDatabaseSlot.set(nullptr); }
  ~NoDatabase() { posDatabaseSlot.set(previous_); }

 private:
  std::shared_ptr<PosDatabase> previous_;
};

// Only a code whose first two characters are "01" counts: "01" alone passes, "0" is too short and
// "10" has them reversed; an unset or empty code is first replaced by twenty zeros, which then
// fails, and other codes stay as given.
TEST(Item, IsMarkingTestsTheFirstTwoCharactersAndFillsAnEmptyCode) {
  struct Case {
    std::optional<std::string> linkCode;
    bool marking;
    std::string after;
  };
  const std::string zeros(20, '0');
  for (const Case& c : std::vector<Case>{{std::nullopt, false, zeros},
                                         {"", false, zeros},
                                         {"01000000000000000000", true, "01000000000000000000"},
                                         {"01", true, "01"},
                                         {"0", false, "0"},
                                         {zeros, false, zeros},
                                         {"10", false, "10"}}) {
    Item item;
    item.linkCode = c.linkCode;
    EXPECT_EQ(item.isMarking(), c.marking) << c.linkCode.value_or("<none>");
    EXPECT_EQ(item.linkCode, c.after);
  }
}

// toJson leaves out itemCode and cost, so setting them changes nothing in the dump, and calling it
// fills the unset linkCode, as the check of bare.linkCode shows.
TEST(Item, ToJsonHasEightEntriesInOrderWithNullsForUnsetFields) {
  Item bare;
  bare.itemId = "I1";
  bare.itemCode = "not shown";
  Json json = bare.toJson();
  EXPECT_EQ(json.dump(), R"({"itemId":"I1","groupId":null,"name":null,"price":null,"barcode":null,)"
                         R"("imageUri":null,"isRecommended":null,"isMarking":false})");
  EXPECT_EQ(bare.linkCode, std::string(20, '0'));

  // The copy already carries bare's twenty-zero linkCode; it is overwritten below with a marking
  // code.
  Item full = bare;
  full.itemGroupId = "G1";
  full.itemName = "김밥";
  full.sellingPrice = 3500.5;
  full.cost = 1000;
  full.barcode = "880";
  full.imageUrl = "img/1.png";
  full.recommendedItemYn = true;
  full.linkCode = "01000000000000000000";
  EXPECT_EQ(full.toJson().dump(),
            R"({"itemId":"I1","groupId":"G1","name":"김밥","price":3500.5,"barcode":"880",)"
            R"("imageUri":"img/1.png","isRecommended":true,"isMarking":true})");
}

// setApplyTax0Yn must not touch the two neighbouring tax flags set beforehand.
TEST(Item, WorkingSettersTouchOnlyTheirField) {
  Item item;
  item.applyTax1Yn = "1";
  item.applyTax2Yn = "2";
  item.setApplyTax0Yn("0");
  item.setQty(2.5);
  EXPECT_EQ(item.applyTax0Yn, "0");
  EXPECT_EQ(item.applyTax1Yn, "1");
  EXPECT_EQ(item.applyTax2Yn, "2");
  EXPECT_EQ(item.qty, 2.5);
}

TEST(ItemGroup, ToJsonHasIdAndName) {
  ItemGroup group;
  group.itemGroupId = "G1";
  group.itemGroupName = "음료";
  EXPECT_EQ(group.toJson().dump(), R"({"itemGroupId":"G1","itemGroupName":"음료"})");
}

TEST(MenuGroupUse, CreateIdJoinsPageAndSectionOrFailsLeavingTheId) {
  MenuGroupUse use;
  use.menuGroupId = "P1";
  use.businessSectionCode = "02";
  // Two calls give one id, not a doubled one, since each call rebuilds id from the fields alone.
  use.createId();
  use.createId();
  EXPECT_EQ(use.id, "P1_02");
  // With the section unset the call throws before assigning, so the earlier id survives.
  use.businessSectionCode.reset();
  EXPECT_THROW(use.createId(), std::invalid_argument);
  EXPECT_EQ(use.id, "P1_02");
}

// Rows inserted through the fixture's database are what the record lookups find, so that database
// is the one the slot holds while the fixture lives.
TEST(CatalogLookups, ItemGroupAndMenuItemLoadTheirRowsFromTheOpenDatabase) {
  testing::PosDatabaseFixture fixture;
  ItemGroup group;
  group.itemGroupId = "G1";
  group.itemGroupName = "Drinks";
  fixture.db().itemGroupDao().insertOne(group);
  Item item;
  item.itemId = "I1";
  item.itemGroupId = "G1";
  fixture.db().itemDao().insertOne(item);

  EXPECT_EQ(item.getItemGroup()->itemGroupName, "Drinks");
  MenuItem button;
  button.itemId = "I1";
  EXPECT_EQ(button.getItem()->itemGroupId, "G1");
  button.itemId = "I2";
  EXPECT_FALSE(button.getItem());
  // Only the in-memory field changes; the lookup uses it, not the stored row, and G9 matches no
  // group.
  item.itemGroupId = "G9";
  EXPECT_FALSE(item.getItemGroup());

  item.itemGroupId.reset();
  EXPECT_THROW(item.getItemGroup(), std::invalid_argument);
  button.itemId.reset();
  EXPECT_THROW(button.getItem(), std::invalid_argument);
  {
    // Ids are set again so the empty slot is the only reason left for the throws; the previous
    // database returns when this scope ends.
    NoDatabase none;
    item.itemGroupId = "G1";
    button.itemId = "I1";
    EXPECT_THROW(item.getItemGroup(), DatabaseNotOpen);
    EXPECT_THROW(button.getItem(), DatabaseNotOpen);
  }
}

}  // namespace
}  // namespace pelmo::entity
