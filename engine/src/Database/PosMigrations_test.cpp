/*
 * Tests the upgrade of older files to version 30. writeOldFile fakes a file at a given version by
 * creating the version-30 schema and removing what kAdditions says the steps from that version on
 * add; the tests then build with all migrations and compare stored columns, read back a row
 * written before the upgrade, and check that a failing or missing step leaves the file at its old
 * version.
 */
#include "Database/PosMigrations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Database/Dao/ItemDao.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/Schema/PosSchema.h"
#include "Database/Sqlite/Connection.h"
#include "Database/Sqlite/SqliteError.h"
#include "Database/testing/TableColumns.h"
#include "Database/testing/TempDatabaseFolder.h"

namespace pelmo {
namespace {

using sqlite::Connection;

// What each step adds, in statement order: {start version, table, column or "" for a table}.
struct Addition {
  int from;
  std::string table;
  std::string column;
};
// Must follow PosMigrations::all entry for entry: writeOldFile undoes these, and the layout test
// expects the columns at the ends of their tables in this order.
const std::vector<Addition> kAdditions = {
    {25, "OD1_ODR_HIS", "MEMO"},          {25, "CU1_ENT_REG", ""},
    {26, "IT1_ITM", "ITEM_UNIT"},         {26, "IT1_ITM", "MARGIN_PCNT"},
    {26, "IT1_OPT_GRP", "SELECTION_CNT"}, {26, "ST1_EMP", "ADM_USR_ID"},
    {26, "CO1_ADM_USR", "PIN"},           {27, "IT1_ITM", "INVENTORY_USE_YN"},
    {27, "IT1_ITM", "UNIT_CNT"},          {28, "ST1_MNU_TPL", ""},
    {28, "ST1_MNU_GRP", "MNU_TPL_ID"},    {28, "ST1_MNU_ITM", "DAT"},
    {29, "ST1_STR", "STORE_TYPE"},        {29, "ST1_STR", "VAT_TYPE"},
    {29, "ST1_STR", "VAT_SERIES"},        {29, "ST1_STR", "VAT_NUMBER"},
    {29, "ST1_STR", "INVENTORY_TYPE"},
};

using testing::columnNames;

// Writes a file as an older release left it: the version-30 schema without what the steps
// from `version` on add.
void writeOldFile(const std::filesystem::path& path, int version) {
  Connection raw(path.string());
  // One transaction with synchronous off keeps the many statements fast; the version is set inside
  // it and committed with the rest.
  raw.exec("PRAGMA synchronous = OFF; BEGIN");
  for (const auto& statement : schema::PosSchema::createStatements()) raw.exec(statement);
  for (const Addition& a : kAdditions) {
    // Additions of steps before version already exist in such a file and stay; for version 27 the
    // drops start at INVENTORY_USE_YN and end with the five ST1_STR columns.
    if (a.from < version) continue;
    raw.exec(a.column.empty() ? "DROP TABLE " + a.table
                              : "ALTER TABLE " + a.table + " DROP COLUMN " + a.column);
  }
  raw.setUserVersion(version);
  raw.exec("COMMIT");
}

std::shared_ptr<PosDatabase> build(const std::string& name) {
  return PosDatabaseFactory::databaseBuilder(name).addMigrations(PosMigrations::all()).build();
}

// Adds a lookup by id on top of ItemDao's querySingle, binding id to ?1.
class ItemReader : public dao::ItemDao {
 public:
  using ItemDao::ItemDao;
  std::optional<entity::Item> byId(const std::string& id) {
    return querySingle("SELECT * FROM IT1_ITM WHERE ITM_ID = ?1", id);
  }
};

TEST(PosMigrationsTest, EveryOlderVersionUpgradesWithAddedColumnsLast) {
  // Version 20 has no step of its own: the file is written at 25 with only its version lowered,
  // and it is expected to upgrade as a 25 file does.
  for (int version : {20, 25, 26, 27, 28, 29}) {
    SCOPED_TRACE(version);
    testing::TempDatabaseFolder folder;
    writeOldFile(folder.path() / "pandro-M.db", std::max(version, 25));
    if (version < 25) {
      Connection raw((folder.path() / "pandro-M.db").string());
      raw.setUserVersion(version);
    }
    {
      Connection raw((folder.path() / "pandro-M.db").string());
      // The row is written before the 27 to 28 step adds INVENTORY_USE_YN and UNIT_CNT, so it
      // shows how a row left by an older release reads afterwards.
      if (version <= 27) raw.exec("INSERT INTO IT1_ITM (ITM_ID, ITM_NM) VALUES ('I1', 'Tea')");
    }
    auto db = build("pandro-M.db");
    Connection& c = db->database();
    EXPECT_EQ(c.userVersion(), 30);

    // Expected layout: the columns the file had, then what the steps added, in their order.
    std::map<std::string, std::vector<std::string>> expected;
    for (const auto& table : schema::PosSchema::tables()) {
      std::vector<std::string> names;
      for (const auto& column : table.columns) names.emplace_back(column.name);
      expected[std::string(table.name)] = names;
    }
    // Each column added by a step the file lacked moves to the end in step order, so for version
    // 26 IT1_ITM ends with ITEM_UNIT, MARGIN_PCNT, INVENTORY_USE_YN, UNIT_CNT; created tables keep
    // schema order.
    for (const Addition& a : kAdditions) {
      if (a.from < version || a.column.empty()) continue;
      auto& names = expected[a.table];
      // find must succeed, so every added column has to be in PosSchema's list.
      names.erase(std::find(names.begin(), names.end(), a.column));
      names.push_back(a.column);
    }
    for (const auto& [table, names] : expected) EXPECT_EQ(columnNames(c, table), names) << table;

    if (version <= 27) {
      ItemReader items(db->sharedDatabase(), nullptr);
      auto item = items.byId("I1");
      ASSERT_TRUE(item);
      EXPECT_EQ(item->itemName, "Tea");
      EXPECT_FALSE(item->isUseInventory.has_value());
      EXPECT_FALSE(item->unitCount.has_value());
    }
  }
}

TEST(PosMigrationsTest, AFailingStepUndoesTheWholeUpgrade) {
  testing::TempDatabaseFolder folder;
  auto path = folder.path() / "pandro-F.db";
  writeOldFile(path, 26);
  {
    Connection raw(path.string());
    // The file says version 26 but already has ITEM_UNIT, so the first statement of the 26 to 27
    // step fails on a duplicate column, and that step's rest and the later steps never take
    // effect.
    raw.exec("ALTER TABLE IT1_ITM ADD COLUMN ITEM_UNIT TEXT");
  }
  EXPECT_THROW(build("pandro-F.db"), sqlite::SqliteError);
  Connection raw(path.string());
  EXPECT_EQ(raw.userVersion(), 26);
  auto item = columnNames(raw, "IT1_ITM");
  EXPECT_EQ(std::count(item.begin(), item.end(), "MARGIN_PCNT"), 0);
  auto store = columnNames(raw, "ST1_STR");
  EXPECT_EQ(std::count(store.begin(), store.end(), "STORE_TYPE"), 0);
  EXPECT_TRUE(columnNames(raw, "ST1_MNU_TPL").empty());
}

TEST(PosMigrationsTest, AFileOlderThanTheStepsFailsAndKeepsItsVersion) {
  testing::TempDatabaseFolder folder;
  auto path = folder.path() / "pandro-O.db";
  {
    Connection raw(path.string());
    // No IT1_ITM table exists, so the 26 to 27 step cannot run after 25 to 26 has added MEMO and
    // CU1_ENT_REG; the checks below expect both gone and version 20 kept.
    raw.exec("CREATE TABLE OD1_ODR_HIS (ID TEXT)");
    raw.setUserVersion(20);
  }
  EXPECT_THROW(build("pandro-O.db"), sqlite::SqliteError);
  Connection raw(path.string());
  EXPECT_EQ(raw.userVersion(), 20);
  EXPECT_EQ(columnNames(raw, "OD1_ODR_HIS"), std::vector<std::string>{"ID"});
  EXPECT_TRUE(columnNames(raw, "CU1_ENT_REG").empty());
}

TEST(PosMigrationsTest, ATableThatAlreadyExistsIsLeftAsItIs) {
  testing::TempDatabaseFolder folder;
  auto path = folder.path() / "pandro-T.db";
  writeOldFile(path, 27);
  {
    Connection raw(path.string());
    // A two-column table with a row; the 28 to 29 step must keep it and still add MNU_TPL_ID to
    // ST1_MNU_GRP.
    raw.exec(
        "CREATE TABLE `ST1_MNU_TPL` (`MNU_TPL_ID` TEXT, `TPL_NM` TEXT, PRIMARY KEY "
        "(`MNU_TPL_ID`))");
    raw.exec("INSERT INTO ST1_MNU_TPL VALUES ('T1', 'Lunch')");
  }
  auto db = build("pandro-T.db");
  EXPECT_EQ(db->database().userVersion(), 30);
  EXPECT_EQ(columnNames(db->database(), "ST1_MNU_TPL"),
            (std::vector<std::string>{"MNU_TPL_ID", "TPL_NM"}));
  auto group = columnNames(db->database(), "ST1_MNU_GRP");
  EXPECT_EQ(group.back(), "MNU_TPL_ID");
}

TEST(PosMigrationsTest, WithoutAFittingMigrationTheOpenFails) {
  testing::TempDatabaseFolder folder;
  auto path = folder.path() / "pandro-N.db";
  writeOldFile(path, 29);
  try {
    // Without addMigrations the builder has no step from 29, so build throws with this message.
    PosDatabaseFactory::databaseBuilder("pandro-N.db").build();
    FAIL() << "opened without migrations";
  } catch (const sqlite::SqliteError& e) {
    EXPECT_STREQ(e.what(),
                 "There is no migration supplied to update the database to the current version. "
                 "Aborting the migration.");
  }
  Connection raw(path.string());
  EXPECT_EQ(raw.userVersion(), 29);
  // The next open of the path starts afresh and succeeds.
  EXPECT_EQ(build("pandro-N.db")->database().userVersion(), 30);
}

}  // namespace
}  // namespace pelmo
