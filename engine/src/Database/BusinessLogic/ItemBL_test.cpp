/*
 * Checks ItemBL against a fresh CatalogWorld database built for each test. It covers search
 * filters and their order, the 500-row cap, item groups and the card-terminal item, menu template
 * selection, option rules, set and print-template lookups, the all-or-nothing download hooks, and
 * the failure when no database is open. Results are reduced to id lists so that both order and
 * count are compared.
 */
#include "Database/BusinessLogic/ItemBL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database/BusinessLogic/testing/CatalogWorld.h"
#include "Database/Dao/SetEntityDao.h"
#include "Database/Dao/TemplateItemDao.h"
#include "Database/Sqlite/SqliteError.h"

namespace pelmo {
namespace {

using Ids = std::vector<std::string>;

template <class R, class F>
Ids idsOf(const std::vector<R>& rows, F id) {
  Ids ids;
  for (const auto& row : rows) ids.push_back(id(row).value_or("<none>"));
  return ids;
}

Ids itemIds(const std::vector<entity::Item>& items) {
  return idsOf(items, [](const auto& item) { return item.itemId; });
}

struct ItemBLTest : ::testing::Test {
  testing::CatalogWorld world;
  // The singleton is shared by all tests; the data it reads comes from each test's own world.
  ItemBL& bl = ItemBL::instance();
};

TEST_F(ItemBLTest, SearchesLeaveOutHiddenAndDeletedItemsAndKeepTheirOrder) {
  world.put(world.item("A", "Tea", "0012"));
  world.put(world.item("B", "Coffee", "1234"));
  auto recommended = world.item("C", "Cake", "5120");
  recommended.recommendedItemYn = true;
  world.put(recommended);
  auto hidden = world.item("H", "Hidden tea", "12");
  hidden.hidingYn = true;
  world.put(hidden);
  auto deleted = world.item("D", "Deleted tea", "912");
  deleted.stateCode = "99";
  world.put(deleted);
  auto set = world.item("S", "Set", "777");
  set.saleTypeCode = "S";
  set.itemGroupId = "G2";
  set.recommendedItemYn = true;
  world.put(set);
  auto card = world.item("K", "Card amount");
  card.saleTypeCode = "C";
  world.put(card);

  struct Case {
    const char* what;
    Ids got;
    Ids want;
  };
  // "12" is contained in A "0012", B "1234" and C "5120" (in barcode order), and also in H and D,
  // which are hidden and deleted. The name results C, B, S, A are in name order: Cake, Coffee,
  // Set, Tea. K is left out because its sale type is "C".
  const Case cases[] = {
      {"containment, by barcode", itemIds(bl.getItemListByBarcode("12", false)), {"A", "B", "C"}},
      {"recommended only", itemIds(bl.getItemListByBarcode("12", true)), {"C"}},
      {"an exact hidden barcode is not seen", itemIds(bl.getItemListByBarcode("912", false)), {}},
      {"exact match, others than the item", itemIds(bl.getItemListWithBarcode("1234", "A")), {"B"}},
      {"exact match leaves the item out", itemIds(bl.getItemListWithBarcode("1234", "B")), {}},
      {"exact match is not containment", itemIds(bl.getItemListWithBarcode("123", {})), {}},
      {"names of X and S, by name", itemIds(bl.getItemListByName({}, "", false)),
       {"C", "B", "S", "A"}},
      {"no group: the flag is not applied", itemIds(bl.getItemListByName("", "e", true)),
       {"C", "B", "S", "A"}},
      {"a group and the flag", itemIds(bl.getItemListByName("G2", "", true)), {"S"}},
      {"a group without the flag", itemIds(bl.getItemListByName("G1", "ea", false)), {"A"}},
      {"a quote is data of the bound pattern", itemIds(bl.getItemListByName({}, "'", false)),
       {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

  EXPECT_EQ(bl.getItemByBarcode("12")->itemId, "A");
  EXPECT_FALSE(bl.getItemByBarcode("912"));
  EXPECT_EQ(bl.getItemById("D")->stateCode, "99");  // any state
  // K has sale type "C", but no group of type "C" exists here, so the join finds nothing.
  EXPECT_EQ(bl.getCatItem(BaseBL_OPR_TP_CD::OPERATION_TYPE_SELL), std::nullopt);  // no "C" group
}

TEST_F(ItemBLTest, SearchesStopAtFiveHundredRows) {
  std::vector<entity::Item> items;
  // 510 zero-padded ids from "0000" to "0509" give barcodes "70000" and up and names "n0000" and
  // up. Both searches match all 510 rows and stop at 500.
  for (int i = 0; i < 510; ++i) {
    char id[8];
    std::snprintf(id, sizeof id, "%04d", i);
    items.push_back(world.item(id, std::string("n") + id, std::string("7") + id));
  }
  bl.insertItemList(items);
  EXPECT_EQ(bl.getItemListByBarcode("7", false).size(), 500u);
  EXPECT_EQ(bl.getItemListByName({}, "n", false).size(), 500u);
}

TEST_F(ItemBLTest, GroupsAndTheCardTerminalItem) {
  world.group("G1", "Drinks");
  world.group("G2", "Cakes");
  world.group("G3", "Buy", "S", "1");
  world.group("GC", "Card", "C");
  auto recommended = world.item("R", "Tart");
  recommended.itemGroupId = "G2";
  recommended.recommendedItemYn = true;
  world.put(recommended);
  world.put(world.item("A", "Tea"));
  auto card = world.item("K", "Card amount");
  card.saleTypeCode = "C";
  card.itemGroupId = "GC";
  world.put(card);

  auto groupIds = [](const std::vector<entity::ItemGroup>& groups) {
    return idsOf(groups, [](const auto& g) { return g.itemGroupId; });
  };
  const auto& sell = BaseBL_OPR_TP_CD::OPERATION_TYPE_SELL;
  // Sorted because this list's order is not part of what is checked. G3 and the card group GC are
  // not among the selling groups of the sell type.
  auto all = groupIds(bl.getItemGroupList(sell, std::nullopt));
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (Ids{"G1", "G2"}));
  EXPECT_EQ(groupIds(bl.getItemGroupList(sell, false)).size(), 2u);
  // With the flag set, only G2, which holds the recommended item R, is listed.
  EXPECT_EQ(groupIds(bl.getItemGroupList(sell, true)), (Ids{"G2"}));
  // K now sits in GC, a "C" group, so the sell type finds it. The buy type finds no such group.
  EXPECT_EQ(bl.getCatItem(sell)->itemId, "K");
  EXPECT_FALSE(bl.getCatItem(BaseBL_OPR_TP_CD::OPERATION_TYPE_BUY));
  EXPECT_EQ(bl.getItemGroupById("G3")->itemGroupName, "Buy");
}

TEST_F(ItemBLTest, MenusFollowTheTerminalsTemplate) {
  world.menuGroup("M2", 2, "T");
  world.menuGroup("M1", 1, "T");
  world.menuGroup("M0", 0, "OTHER");
  world.menuItem("B1", "M1", 5, "A");
  world.menuItem("B2", "M2", 1, "A");
  world.menuItem("B3", "M0", 3, "A");
  world.menuItem("B4", "M1", 0, "A");

  auto groups = [&] {
    return idsOf(bl.getMenuGroupList(), [](const auto& g) { return g.menuGroupId; });
  };
  auto buttons = [](const std::vector<entity::MenuItem>& items) {
    return idsOf(items, [](const auto& m) { return m.menuItemId; });
  };

  // No settings row: everything, by LOC_X.
  EXPECT_EQ(groups(), (Ids{"M0", "M1", "M2"}));
  // With no template, items follow LOC_X across all groups: B4 0, B2 1, B3 3, B1 5.
  EXPECT_EQ(buttons(bl.getMenuItemListAll()), (Ids{"B4", "B2", "B3", "B1"}));
  EXPECT_EQ(buttons(bl.getMenuItemListByMenuGroupId("M0")), (Ids{"B3"}));

  world.setting("APP", "MENU_TEMPLATE", {{1, "T"}});
  EXPECT_EQ(bl._getMenuTemplateId(), "T");
  EXPECT_EQ(groups(), (Ids{"M1", "M2"}));
  // Group after group in LOC_X order; within a group, storage order.
  EXPECT_EQ(buttons(bl.getMenuItemListAll()), (Ids{"B1", "B4", "B2"}));
  // M0 belongs to "OTHER" and "missing" has no group, so the template check empties both.
  EXPECT_EQ(buttons(bl.getMenuItemListByMenuGroupId("M0")), Ids{});
  EXPECT_EQ(buttons(bl.getMenuItemListByMenuGroupId("missing")), Ids{});
  EXPECT_EQ(buttons(bl.getMenuItemListByMenuGroupId("M2")), (Ids{"B2"}));
}

TEST_F(ItemBLTest, AnEmptyTemplateTextSelectsNothing) {
  world.menuGroup("M1", 1, "T");
  world.menuItem("B1", "M1", 5, "A");
  world.setting("APP", "MENU_TEMPLATE", {{1, ""}});
  // "" is a template id and not none, so the lists are empty instead of falling back to
  // everything.
  EXPECT_TRUE(bl.getMenuGroupList().empty());
  EXPECT_TRUE(bl.getMenuItemListAll().empty());
}

TEST_F(ItemBLTest, OptionsNeedAnItemThatUsesThem) {
  auto usesOptions = world.item("P", "Burger");
  usesOptions.optionUseTypeCode = "P";
  world.put(usesOptions);
  world.put(world.item("N", "Fries"));  // "N": links do not count
  auto deletedLinkOnly = world.item("Q", "Soup");
  deletedLinkOnly.optionUseTypeCode = "P";
  world.put(deletedLinkOnly);
  world.optionGroup("O1");
  world.optionGroup("O2");
  world.optionGroup("OX", "99");
  world.link("P", "O1", 1);
  world.link("P", "O2", 2);
  world.link("P", "OX", 3);
  world.link("N", "O1", 1);
  world.link("Q", "O1", 1, "99");
  world.option("E2", "O1", "N", 2);
  world.option("E1", "O1", {}, 1);
  world.option("E9", "O1", "N", 3, "99");

  auto groupIds = [&](const std::string& item) {
    auto ids = idsOf(bl.findOptionGroup(item), [](const auto& g) { return g.optionGroupId; });
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  // P uses options and has links to O1 and O2. Its link to the deleted group OX is dropped.
  EXPECT_TRUE(bl.hasItemOptions("P"));
  EXPECT_EQ(groupIds("P"), (Ids{"O1", "O2"}));
  // N has links but does not use options, and Q's only link is deleted, so neither has options.
  EXPECT_FALSE(bl.hasItemOptions("N"));
  EXPECT_EQ(groupIds("N"), Ids{});
  EXPECT_FALSE(bl.hasItemOptions("Q"));
  EXPECT_FALSE(bl.hasItemOptions("missing"));
  EXPECT_EQ(groupIds("missing"), Ids{});
  // The deleted E9 is left out. E2 comes before E1 although their serials are 2 and 1.
  EXPECT_EQ(idsOf(bl.getOptionEntityList("O1"), [](const auto& e) { return e.optionEntityId; }),
            (Ids{"E2", "E1"}));
}

TEST_F(ItemBLTest, SetComponentsAndPrintTemplates) {
  for (auto [id, sno, state] : {std::tuple{"S1", "2", "00"}, std::tuple{"S2", "10", "00"},
                                std::tuple{"S3", "1", "00"}, std::tuple{"S4", "0", "99"}}) {
    entity::SetEntity row;
    row.setEntityId = id;
    row.setItemId = "SET";
    row.setEntitySerialNumber = sno;
    row.stateCode = state;
    world.db().setEntityDao().insertOne(row);
  }
  // Serial numbers are text, so they sort as "1", "10", "2", giving S3, S2, S1. The deleted S4 is
  // left out.
  EXPECT_EQ(idsOf(bl.getSetEntity("SET"), [](const auto& e) { return e.setEntityId; }),
            (Ids{"S3", "S2", "S1"}));

  for (auto [id, name, state] : {std::tuple{"T0", "Receipt", "99"}, std::tuple{"T1", "Receipt", "00"},
                                 std::tuple{"T2", "Receipt", "00"}}) {
    entity::TemplateItem row;
    row.templateItemId = id;
    row.name = name;
    row.stateCode = state;
    world.db().templateItemDao().insertOne(row);
  }
  // T0 is deleted, so T1 is the first live "Receipt"; asking for T0 by id also gives none.
  EXPECT_EQ(bl.getTemplateItemByName("Receipt")->templateItemId, "T1");
  EXPECT_FALSE(bl.getTemplateItem("T0"));
  EXPECT_EQ(bl.getTemplateItem("T2")->name, "Receipt");
  EXPECT_FALSE(bl.getTemplateItemByName("Kitchen"));
}

TEST_F(ItemBLTest, DownloadHooksStoreEveryRowOrNone) {
  auto deleted = world.item("D", "Gone", "4711");
  deleted.stateCode = "99";
  bl.insertItemList(std::vector{world.item("A", "Tea", "4710"), deleted});
  // The deleted row is stored and found by id, but the barcode and name searches leave it out.
  EXPECT_EQ(bl.getItemById("D")->stateCode, "99");
  EXPECT_EQ(itemIds(bl.getItemListByBarcode("471", false)), (Ids{"A"}));
  EXPECT_EQ(itemIds(bl.getItemListByName({}, "Gone", false)), Ids{});

  bl.insertItemList({});  // nothing happens
  EXPECT_TRUE(bl.getItemById("A"));

  // A row the database refuses takes the whole batch with it.
  world.db().database().exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON IT1_ITM WHEN NEW.ITM_ID = 'BAD' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto renamed = world.item("A", "Green tea", "4710");
  // The trigger refuses BAD, and the rename of A in the same batch is rolled back with it, so A
  // keeps the name "Tea".
  EXPECT_THROW(bl.insertItemList(std::vector{renamed, world.item("BAD", "x")}),
               sqlite::SqliteError);
  EXPECT_EQ(bl.getItemById("A")->itemName, "Tea");

  entity::ItemGroup group;
  group.itemGroupId = "G9";
  group.stateCode = "99";
  bl.insertItemGroupList(std::vector{group});
  // Deleted groups are stored by the hook as well.
  EXPECT_EQ(bl.getItemGroupById("G9")->stateCode, "99");
}

TEST_F(ItemBLTest, EveryLookupFailsWithoutADatabase) {
  // With no database in the slot, each kind of lookup throws DatabaseNotOpen, including
  // hasItemOptions, which first reads the item.
  posDatabaseSlot.set(nullptr);
  EXPECT_THROW(bl.getItemById("A"), DatabaseNotOpen);
  EXPECT_THROW(bl.getMenuGroupList(), DatabaseNotOpen);
  EXPECT_THROW(bl.hasItemOptions("A"), DatabaseNotOpen);
}

}  // namespace
}  // namespace pelmo
