// The option popup's queries: an item's links, its option groups and a group's entries.
#include "Database/Dao/OptionGroupDao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Database/Dao/ItemOptionDao.h"
#include "Database/Dao/OptionEntityDao.h"
#include "Database/Sqlite/SqliteError.h"
#include "Database/testing/PosDatabaseFixture.h"

namespace pelmo::dao {
namespace {

using entity::ItemOption;
using entity::OptionEntity;
using entity::OptionGroup;

// Builds an item-to-group link row. The state defaults to "00"; tests pass "99" for a deleted link
// or nullopt for a link without a state.
ItemOption link(std::string id, std::string itemId, std::string groupId, std::int64_t serial,
                std::optional<std::string> state = "00") {
  ItemOption o;
  o.itemOptionId = std::move(id);
  o.itemId = std::move(itemId);
  o.optionGroupId = std::move(groupId);
  o.itemOptionSerialNumber = serial;
  o.stateCode = std::move(state);
  return o;
}

OptionGroup optionGroup(std::string id, std::optional<std::string> state = "00") {
  OptionGroup g;
  g.optionGroupId = std::move(id);
  g.stateCode = std::move(state);
  return g;
}

// Each entry's item id is "ITEM-" plus its own id (E1 gets "ITEM-E1"), so a test can show that
// searching by that item id finds nothing.
OptionEntity entry(std::string id, std::string groupId, std::optional<std::string> state = "00") {
  OptionEntity e;
  e.optionEntityId = std::move(id);
  e.optionGroupId = std::move(groupId);
  e.itemId = "ITEM-" + *e.optionEntityId;
  e.stateCode = std::move(state);
  return e;
}

// Dereferences the optional key that `get` returns for each row. Sorting is for queries whose row
// order is not fixed.
template <class R, class Get>
std::vector<std::string> keys(const std::vector<R>& rows, Get get, bool sort = false) {
  std::vector<std::string> out;
  for (const R& r : rows) out.push_back(*get(r));
  if (sort) std::sort(out.begin(), out.end());
  return out;
}

class OptionQueries : public ::testing::Test {
 protected:
  // COFFEE links SIZE twice (L3, L4), ICE as a deleted link, MILK with no state, and GONE, whose
  // group is deleted. TEA links ICE live. The links are inserted out of serial order, so an
  // ordered query has to sort them.
  OptionQueries() {
    db().itemOptionDao().insertAll(std::vector<ItemOption>{
        link("L3", "COFFEE", "SIZE", 3), link("L1", "COFFEE", "SHOT", 1),
        link("L2", "COFFEE", "SYRUP", 2), link("L4", "COFFEE", "SIZE", 4),
        link("L5", "COFFEE", "ICE", 5, "99"), link("L6", "COFFEE", "MILK", 6, std::nullopt),
        link("L7", "COFFEE", "GONE", 7), link("L8", "TEA", "ICE", 1)});
    db().optionGroupDao().insertAll(std::vector<OptionGroup>{
        optionGroup("SIZE"), optionGroup("SHOT"), optionGroup("SYRUP"), optionGroup("ICE"),
        optionGroup("MILK"), optionGroup("GONE", "99")});
    db().optionEntityDao().insertAll(std::vector<OptionEntity>{
        entry("E1", "SIZE"), entry("E2", "SIZE"), entry("E3", "SIZE", "99"),
        entry("E4", "SIZE", std::nullopt), entry("E5", "SHOT")});
  }
  PosDatabase& db() { return fixture_.db(); }
  testing::PosDatabaseFixture fixture_;
};

// L5 (state 99) and L6 (NULL state) are left out. L7 stays even though its group GONE is deleted,
// because this query looks only at the links. The rows come back by serial.
TEST_F(OptionQueries, LinksOfAnItemBySerialLeavingOutDeletedAndStateless) {
  auto links = db().itemOptionDao().findAllByItemId("COFFEE", "99");
  EXPECT_EQ(keys(links, [](const ItemOption& o) { return o.itemOptionId; }),
            (std::vector<std::string>{"L1", "L2", "L3", "L4", "L7"}));
  EXPECT_TRUE(db().itemOptionDao().findAllByItemId("NONE", "99").empty());
}

// SIZE comes once despite two links. ICE's COFFEE link is deleted, MILK's link has no state and
// GONE's group is in state 99, which leaves three groups. TEA still finds ICE through its own live
// link.
TEST_F(OptionQueries, GroupsOfAnItemOnceEachWithoutDeletedLinksOrGroups) {
  auto groups = db().optionGroupDao().findAllItemOptionByItemId("COFFEE", "99");
  EXPECT_EQ(keys(
                groups, [](const OptionGroup& g) { return g.optionGroupId; }, true),
            (std::vector<std::string>{"SHOT", "SIZE", "SYRUP"}));
  EXPECT_EQ(keys(db().optionGroupDao().findAllItemOptionByItemId("TEA", "99"),
                 [](const OptionGroup& g) { return g.optionGroupId; }),
            std::vector<std::string>{"ICE"});
  EXPECT_TRUE(db().optionGroupDao().findAllItemOptionByItemId("NONE", "99").empty());
}

// In group SIZE, E3 is in state 99 and E4 has no state, so only E1 and E2 return. Searching with
// E1's item id returns nothing because the query compares the group column.
TEST_F(OptionQueries, EntriesAreFoundByTheirGroupNotByAnItem) {
  auto entries = db().optionEntityDao().findByItemIdAndStateCode("SIZE", "99");
  EXPECT_EQ(keys(
                entries, [](const OptionEntity& e) { return e.optionEntityId; }, true),
            (std::vector<std::string>{"E1", "E2"}));
  EXPECT_TRUE(db().optionEntityDao().findByItemIdAndStateCode("ITEM-E1", "99").empty());
}

// Writing text into the serial column makes reading the link list throw SqliteError, and the error
// message names ITM_OPT_SNO.
TEST_F(OptionQueries, TextInASerialColumnFailsTheQueryNamingTheColumn) {
  fixture_.exec("UPDATE IT1_ITM_OPT SET ITM_OPT_SNO = 'one' WHERE ITM_OPT_ID = 'L2'");
  try {
    db().itemOptionDao().findAllByItemId("COFFEE", "99");
    FAIL() << "expected a type error";
  } catch (const sqlite::SqliteError& e) {
    EXPECT_NE(std::string(e.what()).find("ITM_OPT_SNO"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace pelmo::dao
