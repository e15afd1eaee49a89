/*
 * Checks both item-group searches and the lookup by id on a fixture database. Nine groups each
 * miss one filter or none, and six items give the groups their recommended flags. The expected id
 * lists show which filter drops which group.
 */
#include "Database/Dao/ItemGroupDao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Database/Dao/ItemDao.h"
#include "Database/testing/PosDatabaseFixture.h"

namespace pelmo::dao {
namespace {

using entity::Item;
using entity::ItemGroup;

// The defaults pass every filter of a search for state "99", operation "0" and type "S". Each
// argument can then break one filter; for example, hidden true fails HIDE_YN = 0.
ItemGroup group(std::string id, std::optional<std::string> name, std::optional<bool> hidden = false,
                std::optional<std::string> state = "00", std::string type = "S") {
  ItemGroup g;
  g.itemGroupId = std::move(id);
  g.itemGroupName = std::move(name);
  g.hidingYn = hidden;
  g.stateCode = std::move(state);
  g.operationTypeCode = "0";
  g.itemGroupTypeCode = std::move(type);
  return g;
}

Item item(std::string id, std::string groupId, std::optional<bool> recommended,
          std::string state = "00", bool hidden = false) {
  Item i;
  i.itemId = std::move(id);
  i.itemGroupId = std::move(groupId);
  i.recommendedItemYn = recommended;
  i.stateCode = std::move(state);
  i.hidingYn = hidden;
  return i;
}

// Sorts the ids because the searches have no ORDER BY, so their row order is not fixed.
std::vector<std::string> sortedIds(const std::vector<ItemGroup>& groups) {
  std::vector<std::string> out;
  for (const ItemGroup& g : groups) out.push_back(*g.itemGroupId);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ItemGroupDao, SearchesKeepShownLiveNamedGroupsAndRecommendedOnesOnce) {
  testing::PosDatabaseFixture fixture;
  auto& groups = fixture.db().itemGroupDao();
  // G4's NULL hidden flag, G5's NULL name and G6's NULL state each fail their comparison. Of the
  // rest, G3, G7 and G8 fail on a value, so only G1, G2 and G9 pass the plain search.
  groups.insertAll(std::vector<ItemGroup>{
      group("G1", "Coffee"),
      group("G2", "Tea"),
      group("G3", "Hidden", true),
      group("G4", "Unflagged", std::nullopt),
      group("G5", std::nullopt),
      group("G6", "Stateless", false, std::nullopt),
      group("G7", "Deleted", false, "99"),
      group("G8", "Other type", false, "00", "C"),
      group("G9", "Deleted recommended only"),
  });
  // G1 has two recommended items, and G3 is hidden. G9's only item is recommended but marked 99
  // and hidden.
  fixture.db().itemDao().insertAll(std::vector<Item>{
      item("I1", "G1", true), item("I2", "G1", true), item("I3", "G2", false),
      item("I4", "G2", std::nullopt), item("I5", "G3", true), item("I6", "G9", true, "99", true)});

  EXPECT_EQ(
      sortedIds(groups.findAllByStateCodeAndOperationTypeCodeAndItemGroupTypeCodeAndItemGroupName(
          "99", "0", "S", "%%")),
      (std::vector<std::string>{"G1", "G2", "G9"}));
  // Two rows, not three, although G1 joins twice: DISTINCT folds its two recommended items into
  // one row.
  EXPECT_EQ(
      groups
          .findAllByStateCodeAndOperationTypeCodeAndItemGroupTypeCodeAndItemGroupNameAndRecommended(
              "99", "0", "S", "%%", true)
          .size(),
      2u);
  EXPECT_EQ(
      sortedIds(
          groups
              .findAllByStateCodeAndOperationTypeCodeAndItemGroupTypeCodeAndItemGroupNameAndRecommended(
                  "99", "0", "S", "%%", true)),
      (std::vector<std::string>{"G1", "G9"}));
  // A NULL name column reads back as nullopt, and an unknown id gives no record.
  EXPECT_EQ(groups.findById("G5")->itemGroupName, std::nullopt);
  EXPECT_FALSE(groups.findById("nope"));
}

}  // namespace
}  // namespace pelmo::dao
