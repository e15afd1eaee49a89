// Store, store places and print templates: the orderings, the not-uploaded lists and the
// state filters that the download and printing rely on.
#include "Database/Dao/StorePlaceDao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Database/Dao/StoreDao.h"
#include "Database/Dao/TemplateItemDao.h"
#include "Database/testing/PosDatabaseFixture.h"

namespace pelmo::dao {
namespace {

using entity::StorePlace;
using entity::TemplateItem;

// Builds a place with only the fields the orderings and filters read. Because synced defaults to
// true, a row counts as not uploaded only when false is passed; nullopt stores NULL.
StorePlace place(std::string id, std::optional<std::string> isDefault,
                 std::optional<std::string> revised, std::optional<bool> synced = true) {
  StorePlace p;
  p.storePlaceId = std::move(id);
  p.isDefault = std::move(isDefault);
  p.lastRevisionDatetime = std::move(revised);
  p.synchronizedYn = synced;
  return p;
}

TEST(StorePlaceDao, DefaultMarkAsTextNullFirstThenNewestFirst) {
  testing::PosDatabaseFixture fixture;
  auto& dao = fixture.db().storePlaceDao();
  // An empty table yields no newest row.
  EXPECT_FALSE(dao.findOrderByLastRevisionDatetime());
  dao.insertAll(std::vector<StorePlace>{
      place("Y-old", "Y", "20240101000000000"), place("N-new", "N", "20240301000000000", false),
      place("Y-new", "Y", "20240201000000000"), place("NULL", std::nullopt, "20240101000000000"),
      place("Y-none", "Y", std::nullopt, std::nullopt), place("one", "1", "20230101000000000")});
  std::vector<std::string> order;
  for (const auto& p : dao.findAllOrderByIsDefaultAndLastRevisionDatetime())
    order.push_back(*p.storePlaceId);
  // Traces the ordering. NULL sorts before "1", "N" and "Y". Within "Y", Y-new is newer than
  // Y-old, and Y-none has no time, so it sorts last under DESC.
  EXPECT_EQ(order, (std::vector<std::string>{"NULL", "one", "N-new", "Y-new", "Y-old", "Y-none"}));
  // Y-none's NULL SYNCD_YN does not satisfy "= 0", so only N-new is listed.
  ASSERT_EQ(dao.findNotSynced().size(), 1u);
  EXPECT_EQ(dao.findNotSynced()[0].storePlaceId, "N-new");
  // N-new carries the latest stamp of the six rows.
  EXPECT_EQ(dao.findOrderByLastRevisionDatetime()->storePlaceId, "N-new");
  // Deletion matches by key only, so the other fields can be empty. The key "nope" has no row and
  // still lets the call finish.
  dao.deleteAll(std::vector<StorePlace>{place("N-new", "", ""), place("nope", "", "")});
  EXPECT_TRUE(dao.findNotSynced().empty());
}

TEST(StoreDao, AllByIdAndNewest) {
  testing::PosDatabaseFixture fixture;
  auto& dao = fixture.db().storeDao();
  // Before any insert, the list is empty and no newest row exists.
  EXPECT_TRUE(dao.findAll().empty());
  EXPECT_FALSE(dao.findOrderByLastRevisionDatetime());
  entity::Store store;
  store.storeId = "S1";
  store.closeBusinessTime = "0400";
  dao.insertOne(store);
  store.closeBusinessTime = "0500";
  dao.updateOne(store);
  // updateOne rewrote the row under key S1 with the new closing time.
  EXPECT_EQ(dao.findById("S1")->closeBusinessTime, "0500");
  EXPECT_EQ(dao.findAll().size(), 1u);
  // No row under that key: nothing changes and nothing fails.
  store.storeId = "S2";
  dao.updateOne(store);
  EXPECT_FALSE(dao.findById("S2"));
}

// Checks the template filters: rows in the given state are excluded, and so are rows whose state
// is NULL, because "!=" against NULL is never true.
TEST(TemplateItemDao, ByNameAndIdSkipDeletedAndStateless) {
  testing::PosDatabaseFixture fixture;
  auto& dao = fixture.db().templateItemDao();
  auto templ = [](std::string id, std::string name, std::optional<std::string> state,
                  std::optional<bool> synced = true) {
    TemplateItem t;
    t.templateItemId = std::move(id);
    t.name = std::move(name);
    t.template_ = "text";
    t.cut = "1";
    t.stateCode = std::move(state);
    t.synchronizedYn = synced;
    return t;
  };
  dao.insertAll(std::vector<TemplateItem>{
      templ("T1", "receipt", "00"), templ("T2", "receipt", "00", false), templ("T3", "order", "99"),
      templ("T4", "order", std::nullopt, std::nullopt)});
  // T3 is in state "99" and T4 has no state, so only T1 and T2 remain; there is no ORDER BY, so
  // the ids are sorted before comparing.
  auto receipts = dao.findAllByNameAndStateCode("receipt", "99");
  std::vector<std::string> got;
  for (const auto& t : receipts) got.push_back(*t.templateItemId);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"T1", "T2"}));
  // Both "order" rows drop out, one by its state and one by its NULL state.
  EXPECT_TRUE(dao.findAllByNameAndStateCode("order", "99").empty());
  EXPECT_TRUE(dao.findAllByNameAndStateCode("none", "99").empty());
  EXPECT_EQ(dao.findAllByTemplateItemIdAndStateCode("T1", "99").size(), 1u);
  EXPECT_TRUE(dao.findAllByTemplateItemIdAndStateCode("T4", "99").empty());
  // T4's NULL SYNCD_YN is not 0, so T2 is the only not-uploaded row.
  ASSERT_EQ(dao.findNotSynced().size(), 1u);
  EXPECT_EQ(dao.findNotSynced()[0].templateItemId, "T2");
}

}  // namespace
}  // namespace pelmo::dao
