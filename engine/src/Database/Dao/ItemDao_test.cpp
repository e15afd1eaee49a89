/*
 * Checks the item lookups on a fixture database seeded with eleven items that each differ in one
 * field. It covers name searches with wildcard text, paging and sale-type lists, and the group and
 * recommended filters. It also covers barcode searches, the join with the item group, the
 * recently-used list, the newest row, and a query that fails on a text in a flag column.
 */
#include "Database/Dao/ItemDao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database/Dao/ItemGroupDao.h"
#include "Database/Sqlite/SqliteError.h"
#include "Database/testing/PosDatabaseFixture.h"

namespace pelmo::dao {
namespace {

using entity::Item;
using entity::ItemGroup;

// Defaults describe a shown, non-recommended item of sale type "X" and state "00" in group G1 with
// no barcode; nullopt stores NULL.
struct ItemRow {
  std::string id;
  std::optional<std::string> name;
  std::optional<std::string> saleType = "X";
  std::optional<std::string> state = "00";
  std::optional<bool> hidden = false;
  std::optional<std::string> group = "G1";
  std::optional<bool> recommended = false;
  std::optional<std::string> barcode = std::nullopt;
};

// Every built item sells at 1000 unless a test changes it afterwards.
Item item(const ItemRow& row) {
  Item i;
  i.itemId = row.id;
  i.itemName = row.name;
  i.saleTypeCode = row.saleType;
  i.stateCode = row.state;
  i.hidingYn = row.hidden;
  i.itemGroupId = row.group;
  i.recommendedItemYn = row.recommended;
  i.barcode = row.barcode;
  i.sellingPrice = 1000;
  return i;
}

// Keeps the query's row order, since most checks test order; a missing id shows as "<null>".
std::vector<std::string> ids(const std::vector<Item>& items) {
  std::vector<std::string> out;
  for (const Item& i : items) out.push_back(i.itemId.value_or("<null>"));
  return out;
}

class ItemDaoTest : public ::testing::Test {
 protected:
  // One item per case: B is of type "S" in G2 and D of type "C". E is hidden, F in state "99", G
  // without state and H without a hidden flag. I's name holds "%", J has no name and K has no
  // recommended flag.
  ItemDaoTest() {
    dao().insertAll(std::vector<Item>{
        item({.id = "A", .name = "Americano", .recommended = true}),
        item({.id = "B", .name = "Latte", .saleType = "S", .group = "G2", .recommended = true}),
        item({.id = "C", .name = "Cafe_Mocha"}),
        item({.id = "D", .name = "Cafe Latte", .saleType = "C"}),
        item({.id = "E", .name = "Hidden Latte", .hidden = true}),
        item({.id = "F", .name = "Deleted Latte", .state = "99"}),
        item({.id = "G", .name = "Stateless Latte", .state = std::nullopt}),
        item({.id = "H", .name = "Unflagged Latte", .hidden = std::nullopt}),
        item({.id = "I", .name = "latte100%", .group = "G2"}),
        item({.id = "J", .name = std::nullopt}),
        item({.id = "K", .name = "Cafe Mocha", .recommended = std::nullopt}),
    });
  }
  ItemDao& dao() { return fixture_.db().itemDao(); }
  // Searches the given sale types for shown items not in state "99", wrapping the text in "%" so
  // it matches anywhere in the name.
  std::vector<std::string> byName(const std::string& text,
                                  std::vector<std::string> types = {"X", "S"},
                                  std::int64_t limit = 500, std::int64_t offset = 0) {
    return ids(dao().findAllBySaleTypeCodeInAndStateCodeAndHidingYnAndItemNameLikeLimitOffset(
        types, "99", false, "%" + text + "%", limit, offset));
  }

  testing::PosDatabaseFixture fixture_;
};

TEST_F(ItemDaoTest, NameSearchKeepsLiveShownItemsOfTheTypesSortedByName) {
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // Upper-case letters sort before lower-case ones; LIKE ignores ASCII case.
      {"latte", {"B", "I"}},
      {"", {"A", "K", "C", "B", "I"}},
      // "_" and "%" in the user's text are wildcards.
      {"e_M", {"K", "C"}},
      {"_", {"A", "K", "C", "B", "I"}},
      {"0%", {"I"}},
      {"100%", {"I"}},
      // Bound, never spliced: quotes and statements are just text that matches nothing.
      {"'; DELETE FROM IT1_ITM; --", {}},
      {"\"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(byName(c.text), c.expected) << c.text;
  EXPECT_EQ(dao().findById("A")->itemName, "Americano");
}

TEST_F(ItemDaoTest, NameSearchPagesAndEmptyTypeListMatchesNothing) {
  // Pages of two over A, K, C, B, I: offset 2 starts at C and offset 4 leaves only I.
  EXPECT_EQ(byName("", {"X", "S"}, 2, 0), (std::vector<std::string>{"A", "K"}));
  EXPECT_EQ(byName("", {"X", "S"}, 2, 2), (std::vector<std::string>{"C", "B"}));
  EXPECT_EQ(byName("", {"X", "S"}, 2, 4), (std::vector<std::string>{"I"}));
  // An empty type list binds no codes, so IN matches nothing.
  EXPECT_EQ(byName("", {}), std::vector<std::string>{});
  EXPECT_EQ(byName("", {"S"}), std::vector<std::string>{"B"});
  // Adding type "C" brings D ("Cafe Latte") in between A and K.
  EXPECT_EQ(byName("", {"C", "S", "X"}), (std::vector<std::string>{"A", "D", "K", "C", "B", "I"}));
}

TEST_F(ItemDaoTest, NameSearchWithinGroupAndRecommended) {
  // G2 holds B and I, and "%%" matches any name that is not NULL.
  EXPECT_EQ(
      ids(dao()
              .findAllBySaleTypeCodeInAndStateCodeAndItemGroupIdAndHidingYnAndItemNameLikeLimitOffset(
                  {"X", "S"}, "99", "G2", false, "%%", 500, 0)),
      (std::vector<std::string>{"B", "I"}));
  // A null recommended flag never matches.
  EXPECT_EQ(
      ids(dao()
              .findAllBySaleTypeCodeInAndStateCodeAndItemGroupIdAndHidingYnAndItemNameLikeAndRecommendedLimitOffset(
                  {"X", "S"}, "99", "G1", false, "%Cafe%", true, 500, 0)),
      std::vector<std::string>{});
  // Among G1's items of types X and S, A is recommended and K's flag is NULL. E, F, G and H fail
  // the hidden or state test and J has no name, which leaves C.
  EXPECT_EQ(
      ids(dao()
              .findAllBySaleTypeCodeInAndStateCodeAndItemGroupIdAndHidingYnAndItemNameLikeAndRecommendedLimitOffset(
                  {"X", "S"}, "99", "G1", false, "%%", false, 500, 0)),
      std::vector<std::string>{"C"});
}

TEST_F(ItemDaoTest, BarcodeSearchesSortByBarcode) {
  dao().insertAll(std::vector<Item>{
      item({.id = "P", .name = "p", .barcode = "8801"}),
      item({.id = "Q", .name = "q", .recommended = true, .barcode = "1880"}),
      item({.id = "R", .name = "r", .hidden = true, .barcode = "8802"}),
      item({.id = "S", .name = "s", .barcode = "7700"}),
  });
  // "%88%" matches "8801" and "1880"; sorting by barcode text puts Q's "1880" first, and hidden R
  // is left out.
  EXPECT_EQ(ids(dao().findAllByBarcodeLikeAndStateCodeAndHidingYnLimitOffset("%88%", "99", false,
                                                                             500, 0)),
            (std::vector<std::string>{"Q", "P"}));
  // Of P and Q, only Q is recommended.
  EXPECT_EQ(ids(dao().findAllByBarcodeLikeAndRecommendedAndStateCodeAndHidingYnLimitOffset(
                "%88%", true, "99", false, 500, 0)),
            std::vector<std::string>{"Q"});
  // Seeded items have NULL barcodes that "%%" never matches, so the shown barcodes are 1880, 7700
  // and 8801. Limit 1 at offset 1 gives S.
  EXPECT_EQ(
      ids(dao().findAllByBarcodeLikeAndStateCodeAndHidingYnLimitOffset("%%", "99", false, 1, 1)),
      std::vector<std::string>{"S"});
}

TEST_F(ItemDaoTest, ItemWithItsGroupCarriesTheItemsOwnColumns) {
  // The group gets values unlike the items' (hidden, state "07", an older time), so a record
  // filled from group columns would fail the checks below.
  ItemGroup g1;
  g1.itemGroupId = "G1";
  g1.operationTypeCode = "0";
  g1.itemGroupTypeCode = "C";
  g1.hidingYn = true;
  g1.stateCode = "07";
  g1.lastRevisionDatetime = "20240101000000000";
  ItemGroup g2 = g1;
  g2.itemGroupId = "G2";
  g2.operationTypeCode = "1";
  fixture_.db().itemGroupDao().insertAll(std::vector<ItemGroup>{g1, g2});
  Item cat = item({.id = "CAT1", .name = "cat", .saleType = "C", .group = "G1"});
  cat.operationTypeCode = "9";
  cat.lastRevisionDatetime = "20250101000000000";
  // CAT1 has its own operation type and time to tell it from G1. CAT2 has state "99", CAT3 sits in
  // the group of operation type "1", and CAT4 names a group that does not exist.
  dao().insertAll(std::vector<Item>{
      cat,
      item({.id = "CAT2", .name = "gone", .saleType = "C", .state = "99", .group = "G1"}),
      item({.id = "CAT3", .name = "buying", .saleType = "C", .group = "G2"}),
      item({.id = "CAT4", .name = "orphan", .saleType = "C", .group = "NOPE"}),
  });
  auto found = dao().findAllBySaleTypeCodeAndStateCodeJoinItemGroup("C", "99", "0", "C");
  // Seed item D is of type "C" in G1 and joins too; CAT2 drops by state, CAT3 by its group's
  // operation type, and CAT4 finds no group.
  ASSERT_EQ(ids(found), (std::vector<std::string>{"D", "CAT1"}));
  const Item& own = found[1];
  EXPECT_EQ(own.itemGroupId, "G1");
  EXPECT_EQ(own.operationTypeCode, "9");
  EXPECT_EQ(own.hidingYn, false);
  EXPECT_EQ(own.stateCode, "00");
  EXPECT_EQ(own.lastRevisionDatetime, "20250101000000000");
  EXPECT_EQ(ids(dao().findAllBySaleTypeCodeAndStateCodeJoinItemGroup("C", "99", "1", "C")),
            std::vector<std::string>{"CAT3"});
  // No group has type "S", so nothing joins.
  EXPECT_TRUE(dao().findAllBySaleTypeCodeAndStateCodeJoinItemGroup("C", "99", "0", "S").empty());
}

TEST(ItemDaoRecent, LatestSaleOrOwnTimeFirstAtMostFive) {
  testing::PosDatabaseFixture fixture;
  auto& dao = fixture.db().itemDao();
  auto made = [](std::string id, std::string type, std::string state, std::string time) {
    Item i = item({.id = id, .name = id, .saleType = type, .state = state});
    i.lastRevisionDatetime = time;
    i.sellingPrice = 100;
    i.itemUnit = "ea";
    return i;
  };
  dao.insertAll(std::vector<Item>{
      made("M1", "S", "00", "20240101000000000"),  // sold twice
      made("M2", "X", "00", "20240105000000000"),  // never sold, own time
      made("M3", "S", "99", "20240101000000000"),  // deleted but sold
      made("M4", "S", "00", "20240101000000000"),  // only a line of quantity 0
      made("M5", "X", "99", "20240109000000000"),  // deleted and never sold
      made("M6", "X", "00", "20240102000000000"),
      made("M7", "X", "00", "20240103000000000"),
      made("M8", "X", "00", "20240101000000001"),
  });
  // M1 has two positive lines and one negative line. M3 has one line, and M4 only a line of
  // quantity 0, which the query skips.
  fixture.exec(
      "INSERT INTO SL1_SLS_HIS_ITM (ID, ITM_ID, QTY, PRICE, LAST_REV_DTTM) VALUES "
      "('s1', 'M1', 1, 900, '20240104000000000'),"
      "('s2', 'M1', 2, 800, '20240106000000000'),"
      "('s3', 'M1', -1, 700, '20240108000000000'),"
      "('s4', 'M3', 1, 500, '20240107000000000'),"
      "('s5', 'M4', 0, 400, '20240110000000000')");
  auto recent = dao.findAllByRecentlyUsedList();
  // M3 ranks by its sale at …07, M1 by its latest positive line at …06, and M2 by its own …05; M7
  // (…03) and M6 (…02) follow. M8 would come sixth and is cut by the limit. M5 is type "X" in
  // state "99", and M4 has no qualifying line.
  ASSERT_EQ(ids(recent), (std::vector<std::string>{"M3", "M1", "M2", "M7", "M6"}));
  // Sold items take the line's price: 500 for M3, and 800 for M1 from line s2. M2 keeps its own
  // 100, and itemUnit stays none because the query does not select it.
  EXPECT_EQ(recent[0].sellingPrice, 500);
  EXPECT_EQ(recent[1].sellingPrice, 800);
  EXPECT_EQ(recent[1].lastRevisionDatetime, "20240106000000000");
  EXPECT_EQ(recent[2].sellingPrice, 100);
  EXPECT_FALSE(recent[2].itemUnit.has_value());
}

TEST(ItemDaoRows, NewestRowAndWrongKindsInARow) {
  testing::PosDatabaseFixture fixture;
  auto& dao = fixture.db().itemDao();
  EXPECT_FALSE(dao.findOrderByLastRevisionDatetime());
  // N's NULL time sorts last when descending, so B, with the highest time, is the newest.
  fixture.exec(
      "INSERT INTO IT1_ITM (ITM_ID, LAST_REV_DTTM) VALUES ('N', NULL), ('A', '20240101000000000'),"
      " ('B', '20240201000000000')");
  EXPECT_EQ(dao.findOrderByLastRevisionDatetime()->itemId, "B");
  // Storing a text in a flag column makes every query that reads row A fail, while row B still
  // reads.
  fixture.exec("UPDATE IT1_ITM SET SOLD_OUT_YN = 'yes' WHERE ITM_ID = 'A'");
  try {
    dao.findById("A");
    FAIL() << "a text in a flag column must fail the query";
  } catch (const sqlite::SqliteError& e) {
    EXPECT_NE(std::string(e.what()).find("SOLD_OUT_YN"), std::string::npos) << e.what();
  }
  EXPECT_EQ(dao.findById("B")->itemId, "B");
}

}  // namespace
}  // namespace pelmo::dao
