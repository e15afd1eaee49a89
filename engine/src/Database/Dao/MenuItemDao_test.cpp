// The kiosk's menu: groups of a template in page order, the buttons of a group, and the
// download's removal of buttons marked deleted.
#include "Database/Dao/MenuItemDao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "Database/Dao/MenuGroupDao.h"
#include "Database/Dao/MenuGroupUseDao.h"
#include "Database/testing/PosDatabaseFixture.h"

namespace pelmo::dao {
namespace {

using entity::MenuGroup;
using entity::MenuGroupUse;
using entity::MenuItem;

// Sets only the key, LOC_X and template, so the tests can vary position and template alone.
MenuGroup page(std::string id, std::optional<std::int64_t> x,
               std::optional<std::string> templateId) {
  MenuGroup g;
  g.menuGroupId = std::move(id);
  g.locationX = x;
  g.menuTemplateId = std::move(templateId);
  return g;
}

MenuItem button(std::string id, std::string groupId, std::optional<std::int64_t> x,
                std::optional<std::string> state = "00") {
  MenuItem m;
  m.menuItemId = std::move(id);
  m.menuGroupId = std::move(groupId);
  // Derives itemId from the button id: "B2" gets "I-B2", so a row read back can be checked against
  // its own id.
  m.itemId = "I-" + *m.menuItemId;
  m.locationX = x;
  m.stateCode = std::move(state);
  return m;
}

// Collects the first field of each row when it is text, which for the entities used here is the
// key. Sorting is optional, for queries without an ORDER BY.
template <class R>
std::vector<std::string> keys(const std::vector<R>& rows, bool sort = false) {
  std::vector<std::string> out;
  for (const R& r : rows) {
    std::size_t i = 0;
    R::forEachField(r, [&](const auto& field) {
      if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::optional<std::string>>)
        if (i == 0) out.push_back(*field);
      ++i;
    });
  }
  if (sort) std::sort(out.begin(), out.end());
  return out;
}

TEST(MenuGroupDao, PagesOfATemplateByPositionNullFirst) {
  testing::PosDatabaseFixture fixture;
  auto& dao = fixture.db().menuGroupDao();
  EXPECT_TRUE(dao.findAll().empty());
  dao.insertAll(std::vector<MenuGroup>{page("P3", 3, "T1"), page("P1", 1, "T1"),
                                       page("P0", std::nullopt, "T1"), page("Q1", 2, "T2"),
                                       page("N1", 0, std::nullopt)});
  // P0 has no LOC_X and sorts first, while Q1 of T2 and the template-less N1 are left out.
  EXPECT_EQ(keys(dao.findAllByMenuTemplate("T1")), (std::vector<std::string>{"P0", "P1", "P3"}));
  EXPECT_TRUE(dao.findAllByMenuTemplate("T9").empty());
  // All groups by LOC_X: NULL, then 0, 1, 2 and 3.
  EXPECT_EQ(keys(dao.findAll()), (std::vector<std::string>{"P0", "N1", "P1", "Q1", "P3"}));
  EXPECT_EQ(dao.findById("Q1")->menuTemplateId, "T2");
  EXPECT_FALSE(dao.findById("nope"));
  // The delete matches on the key alone: this P1's other fields differ from the stored row, and
  // the unknown key is ignored.
  dao.deleteAll(std::vector<MenuGroup>{page("P1", 0, ""), page("nope", 0, "")});
  EXPECT_EQ(keys(dao.findAllByMenuTemplate("T1")), (std::vector<std::string>{"P0", "P3"}));
}

TEST(MenuItemDao, ButtonsOfAGroupAndRemovalOfThoseMarkedDeleted) {
  testing::PosDatabaseFixture fixture;
  auto& dao = fixture.db().menuItemDao();
  // Two insertAll calls show that the second list adds to the first rather than replacing it.
  dao.insertAll(std::vector<MenuItem>{button("B1", "P1", 2), button("OLD", "P1", 9, "99")});
  dao.insertAll(std::vector<MenuItem>{button("B2", "P1", 1), button("B3", "P2", std::nullopt),
                                      button("B4", "P1", 3, "99"), button("B5", "P1", 4, "099"),
                                      button("B6", "P2", 5, std::nullopt)});
  // P1 has five buttons, the marked ones included; the result is sorted because this query has no
  // order.
  EXPECT_EQ(keys(dao.findAllByMenuGroupId("P1"), true),
            (std::vector<std::string>{"B1", "B2", "B4", "B5", "OLD"}));
  // Removes OLD and B4, whose STAT_CD is the text "99"; "099" and a NULL state stay.
  dao.deleteAllMarkedForDeletion();
  // By LOC_X: B3, which has none, comes first, then positions 1, 2, 4 and 5.
  EXPECT_EQ(keys(dao.findAll()), (std::vector<std::string>{"B3", "B2", "B1", "B5", "B6"}));
  EXPECT_EQ(dao.findAll()[1].itemId, "I-B2");
}

TEST(MenuGroupUseDao, IdJoinsPageAndSectionAndTheUniqueIndexReplaces) {
  testing::PosDatabaseFixture fixture;
  auto& dao = fixture.db().menuGroupUseDao();
  MenuGroupUse use;
  use.menuGroupId = "P1";
  use.businessSectionCode = "01";
  use.useYn = true;
  use.createId();
  // createId joins the group id and the section code with an underscore, so "P1" and "01" give
  // "P1_01".
  EXPECT_EQ(use.id, "P1_01");
  dao.insertOne(use);
  MenuGroupUse other = use;
  other.id = "ELSEWHERE";
  other.useYn = false;
  other.lastRevisionDatetime = "20240101000000000";
  // The same group and section under another id: the unique index drops the P1_01 row, so only
  // ELSEWHERE remains.
  dao.insertOne(other);
  auto newest = dao.findOrderByLastRevisionDatetime();
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->id, "ELSEWHERE");
  dao.deleteOne(other);
  // Deleting ELSEWHERE leaves the table empty, which shows that the P1_01 row was already gone.
  EXPECT_FALSE(dao.findOrderByLastRevisionDatetime());
}

}  // namespace
}  // namespace pelmo::dao
