/*
 * Checks the set component query: which states it excludes, text ordering of the serial, and that
 * ids and quantities read back.
 */
#include "Database/Dao/SetEntityDao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database/testing/PosDatabaseFixture.h"

namespace pelmo::dao {
namespace {

using entity::SetEntity;

// Builds a component whose item id is C- plus its own id, with quantity 2.5 and state 00 unless
// another is given.
SetEntity component(std::string id, std::string setId, std::string serial,
                    std::optional<std::string> state = "00") {
  SetEntity s;
  s.setEntityId = std::move(id);
  s.setItemId = std::move(setId);
  s.entityItemId = "C-" + *s.setEntityId;
  s.setEntitySerialNumber = std::move(serial);
  s.quantity = 2.5;
  s.stateCode = std::move(state);
  return s;
}

TEST(SetEntityDao, ComponentsOfASetBySerialAsTextWithTheirIds) {
  testing::PosDatabaseFixture fixture;
  auto& dao = fixture.db().setEntityDao();
  // On the empty table the newest-revision query gives none.
  EXPECT_FALSE(dao.findOrderByLastRevisionDatetime());
  dao.insertAll(std::vector<SetEntity>{
      component("S2", "SET", "2"), component("S10", "SET", "10"), component("S1", "SET", "1"),
      component("S3", "SET", "3", "99"), component("S4", "SET", "4", std::nullopt),
      component("S5", "OTHER", "0")});
  auto parts = dao.findAllBySetItemIdAndStateCodeOrderBySetEntitySerialNumber("SET", "99");
  std::vector<std::string> order;
  for (const SetEntity& s : parts) order.push_back(*s.setEntityId);
  // S3 is in the excluded state 99, S4 has a NULL state that != never matches, and S5 belongs to
  // OTHER; the rest sort as text: 1, 10, 2.
  EXPECT_EQ(order, (std::vector<std::string>{"S1", "S10", "S2"}));
  EXPECT_EQ(parts[0].entityItemId, "C-S1");
  EXPECT_EQ(parts[0].quantity, 2.5);
}

}  // namespace
}  // namespace pelmo::dao
