/*
 * Checks how BasBL's download hooks merge a server list into a local master table, and how it
 * reports per-table watermarks. Each table case seeds local rows through a BaseBL DAO accessor,
 * runs one insert...List hook on the downloaded rows, then reads the table back as "id:state:name"
 * strings and compares them with the expected contents. tableCase binds the entity type, accessor,
 * hook and column names into closures, so a single loop runs every merge rule against a fresh
 * SettingsWorld. Separate tests cover getLastModified and the rollback of a hook that fails
 * partway.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Database/Dao/AccountSubjectDao.h"
#include "Database/Dao/MenuItemDao.h"
#include "Database/Dao/SelfMenuItemDao.h"
#include "Database/Dao/StoreDao.h"
#include "Database/Dao/StorePlaceDao.h"
#include "Database/Dao/StoreTerminalBasicDataItemDao.h"

namespace pelmo {
namespace {

using testing::SettingsWorld;

// One table's contents as "id:state:name" texts, by id.
std::vector<std::string> rowsOf(PosDatabase& db, const std::string& table, const std::string& id,
                                const std::string& name) {
  // Table and column names are pasted into the SQL text, so they must be real identifiers.
  // Ordering by id matches the expected lists, which are written in ascending id order.
  auto statement = db.database().prepare("SELECT " + id + ", STAT_CD, " + name + " FROM " +
                                         table + " ORDER BY " + id);
  std::vector<std::string> out;
  while (statement->step())
    out.push_back(std::string(statement->columnText(0)) + ":" +
                  std::string(statement->columnText(1)) + ":" +
                  std::string(statement->columnText(2)));
  return out;
}

// Only the explicit specialisations below are defined, so R must be one of those six entity types.
template <class R>
R row(std::string id, std::string state, std::string name, std::optional<bool> synced);

template <>
entity::StoreTerminalBasicDataItem row(std::string id, std::string state, std::string name,
                                       std::optional<bool> synced) {
  entity::StoreTerminalBasicDataItem r;
  r.storeTerminalBasicDataItemId = id;
  r.stateCode = state;
  r.storeTerminalBasicDataItemName = name;
  r.synchronizedYn = synced;
  return r;
}
template <>
entity::Store row(std::string id, std::string state, std::string name,
                  std::optional<bool> synced) {
  entity::Store r;
  r.storeId = id;
  r.stateCode = state;
  r.storeName = name;
  r.synchronizedYn = synced;
  return r;
}
// For this and the MenuItem specialisation the third column checked is the group id, so the name
// argument fills the group id field.
template <>
entity::SelfMenuItem row(std::string id, std::string state, std::string name,
                         std::optional<bool> synced) {
  entity::SelfMenuItem r;
  r.selfMenuItemId = id;
  r.stateCode = state;
  r.selfMenuGroupId = name;
  r.synchronizedYn = synced;
  return r;
}
template <>
entity::MenuItem row(std::string id, std::string state, std::string name,
                     std::optional<bool> synced) {
  entity::MenuItem r;
  r.menuItemId = id;
  r.stateCode = state;
  r.menuGroupId = name;
  r.synchronizedYn = synced;
  return r;
}
// AccountSubject rows carry no sync flag here, so the account cases cannot exercise pending-change
// protection.
template <>
entity::AccountSubject row(std::string id, std::string state, std::string name,
                           std::optional<bool>) {
  entity::AccountSubject r;
  r.accountSubjectId = id;
  r.stateCode = state;
  r.accountSubjectName = name;
  return r;
}
template <>
entity::StorePlace row(std::string id, std::string state, std::string name,
                       std::optional<bool> synced) {
  entity::StorePlace r;
  r.storePlaceId = id;
  r.stateCode = state;
  r.placeName = name;
  r.synchronizedYn = synced;
  return r;
}

// synced is true for a row already uploaded and false for a pending local change. Downloaded rows
// leave it empty, so the entity's flag stays unset.
struct Local {
  std::string id, state, name;
  std::optional<bool> synced;
};

// Each case: what the table holds, what arrives, what the table holds afterwards.
struct Case {
  const char* what;
  // seed fills the table before the hook runs, hook feeds the download to one BasBL list method,
  // and contents reads the table back.
  std::function<void(PosDatabase&, const std::vector<Local>&)> seed;
  std::function<void(const std::vector<Local>&)> hook;
  std::function<std::vector<std::string>(PosDatabase&)> contents;
  std::vector<Local> local, download;
  std::vector<std::string> expected;
};

template <class R>
std::vector<R> records(const std::vector<Local>& rows) {
  std::vector<R> out;
  for (const Local& l : rows) out.push_back(row<R>(l.id, l.state, l.name, l.synced));
  return out;
}

// R is named explicitly at each call, while Dao is deduced from the accessor's return type.
template <class R, class Dao>
Case tableCase(const char* what, Dao& (*dao)(), void (BasBL::*hook)(std::span<const R>),
               std::string table, std::string id, std::string name, std::vector<Local> local,
               std::vector<Local> download, std::vector<std::string> expected) {
  // The hook closure calls the member on the BasBL singleton; the vector from records binds to the
  // std::span<const R> parameter and lives until the call returns.
  return Case{
      what,
      [dao](PosDatabase&, const std::vector<Local>& rows) {
        for (const R& r : records<R>(rows)) dao().insertOne(r);
      },
      [hook](const std::vector<Local>& rows) { (BasBL::instance().*hook)(records<R>(rows)); },
      [table, id, name](PosDatabase& db) { return rowsOf(db, table, id, name); },
      std::move(local),
      std::move(download),
      std::move(expected)};
}

TEST(BasBLDownloadTest, EachRuleMergesADownloadedTable) {
  // In the first case, A arrives with state 99 and is removed, while B is pending and keeps
  // b-local despite its 99. C is inserted and D becomes d2. In the store case, S3 is synced and
  // dropped by its 99, S4 is pending and survives its 99, and S5 is new and written with state 99.
  // In the menu case, M1 was already 99 and M2 turns 99, so only M3 remains.
  const Case cases[] = {
      tableCase<entity::StoreTerminalBasicDataItem>(
          "replace by state, pending local change protected", &BaseBL::storeTerminalBasicDataItemDao,
          &BasBL::insertStoreTerminalBasicDataItemList, "BA1_STR_TRM_BAS_DAT_ITM",
          "STR_TRM_BAS_DAT_ITM_ID", "STR_TRM_BAS_DAT_ITM_NM",
          {{"A", "00", "a", true}, {"B", "00", "b-local", false}, {"D", "00", "d", true}},
          {{"A", "99", "a", {}}, {"B", "99", "b", {}}, {"C", "00", "c", {}}, {"D", "00", "d2", {}}},
          {"B:00:b-local", "C:00:c", "D:00:d2"}),
      tableCase<entity::StorePlace>(
          "store places: pending change wins over an update too", &BaseBL::storePlaceDao,
          &BasBL::insertStorePlaceList, "ST1_ST_PLACE", "STR_PLACE_ID", "PLACE_NAME",
          {{"P1", "00", "local", false}, {"P2", "00", "old", true}},
          {{"P1", "00", "server", {}}, {"P2", "00", "new", {}}}, {"P1:00:local", "P2:00:new"}),
      tableCase<entity::AccountSubject>(
          "replace by state without protection", &BaseBL::accountSubjectDao,
          &BasBL::insertAccountList, "BA1_ACC_SBJ", "ACC_SBJ_ID", "ACC_SBJ_NM",
          {{"A", "00", "a", {}}, {"B", "00", "b", {}}},
          {{"A", "99", "a", {}}, {"C", "00", "c", {}}}, {"B:00:b", "C:00:c"}),
      tableCase<entity::AccountSubject>(
          "an empty list leaves the table untouched", &BaseBL::accountSubjectDao,
          &BasBL::insertAccountList, "BA1_ACC_SBJ", "ACC_SBJ_ID", "ACC_SBJ_NM",
          {{"A", "00", "a", {}}, {"B", "99", "b", {}}}, {}, {"A:00:a", "B:99:b"}),
      tableCase<entity::Store>(
          "row by row: new rows whatever their state, pending changes kept",
          &BaseBL::storeDao, &BasBL::insertStoreList, "ST1_STR", "STR_ID", "STR_NM",
          {{"S1", "00", "synced", true},
           {"S2", "00", "pending", false},
           {"S3", "00", "gone", true},
           {"S4", "00", "pending", false}},
          {{"S1", "00", "updated", {}},
           {"S2", "00", "server", {}},
           {"S3", "99", "gone", {}},
           {"S4", "99", "x", {}},
           {"S5", "99", "deleted-new", {}}},
          {"S1:00:updated", "S2:00:pending", "S4:00:pending", "S5:99:deleted-new"}),
      tableCase<entity::SelfMenuItem>(
          "insert only: pending skipped, deleted rows written as they are",
          &BaseBL::selfMenuItemDao, &BasBL::insertSelfMenuItemList, "ST1_SLF_MNU_ITM",
          "SLF_MNU_ITM_ID", "SLF_MNU_GRP_ID",
          {{"K1", "00", "local", false}, {"K2", "00", "old", true}},
          {{"K1", "00", "server", {}}, {"K2", "99", "new", {}}, {"K3", "99", "x", {}}},
          {"K1:00:local", "K2:99:new", "K3:99:x"}),
      tableCase<entity::MenuItem>(
          "menu buttons: every deleted row purged after the merge", &BaseBL::menuItemDao,
          &BasBL::insertMenuItemList, "ST1_MNU_ITM", "MNU_ITM_ID", "MNU_GRP_ID",
          {{"M1", "99", "old-deleted", true}, {"M2", "00", "g", true}},
          {{"M2", "99", "g", {}}, {"M3", "00", "g3", {}}}, {"M3:00:g3"}),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world per case keeps rows from one case out of the next.
    SettingsWorld world;
    c.seed(world.db(), c.local);
    c.hook(c.download);
    // Whole contents are compared, so extra or missing rows fail as well as wrong values.
    EXPECT_EQ(c.contents(world.db()), c.expected);
  }
}

TEST(BasBLDownloadTest, WatermarksAreTheNewestRevisionPerMasterTable) {
  SettingsWorld world;
  BasBL& bl = BasBL::instance();
  EXPECT_EQ(bl.getLastModified("AccountSubject"), "0");  // empty table
  EXPECT_EQ(bl.getLastModified("SalesHistory"), "0");    // not a master table
  EXPECT_EQ(bl.getLastModified(""), "0");

  // The stamps are inserted out of order and double as row ids. All have the same length, so the
  // newest is also the greatest as text.
  for (const char* stamp : {"20260101000000000", "20261214093000123", "20250101000000000"}) {
    entity::AccountSubject r;
    r.accountSubjectId = stamp;
    r.lastRevisionDatetime = stamp;
    world.db().accountSubjectDao().insertOne(r);
  }
  EXPECT_EQ(bl.getLastModified("AccountSubject"), "20261214093000123");

  // A row without a revision time does not count, so the table still reports "0".
  entity::MenuItem noStamp;
  noStamp.menuItemId = "M1";
  world.db().menuItemDao().insertOne(noStamp);
  EXPECT_EQ(bl.getLastModified("MenuItem"), "0");  // the only row has no revision time
}

TEST(BasBLDownloadTest, AHookIsAllOrNothing) {
  SettingsWorld world;
  entity::Store kept;
  kept.storeId = "S1";
  kept.storeName = "before";
  kept.synchronizedYn = true;
  // S1 starts synced, so the download's "after" would replace "before" if the hook's writes were
  // kept.
  world.db().storeDao().insertOne(kept);
  // The second row breaks off the hook after the first was written.
  world.db().database().exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON ST1_STR WHEN NEW.STR_ID = 'BAD' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  std::vector<entity::Store> download = {row<entity::Store>("S1", "00", "after", {}),
                                         row<entity::Store>("BAD", "00", "x", {})};
  // The trigger's ABORT reaches the caller as an exception from the hook.
  EXPECT_ANY_THROW(BasBL::instance().insertStoreList(download));
  // S1 still reads "before", so the update written ahead of the failing insert was undone. Its
  // state was never set, hence the empty middle field.
  EXPECT_EQ(rowsOf(world.db(), "ST1_STR", "STR_ID", "STR_NM"),
            std::vector<std::string>{"S1::before"});
}

}  // namespace
}  // namespace pelmo
