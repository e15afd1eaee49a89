/*
 * Tests the table-area DAOs on a shared database fixture. It covers the newest-row reads of the
 * master tables, a download's delete-then-replace pass, and the link ordering and repointing on
 * rows planted by a probe, since the link DAO cannot insert. It also covers the insert, update,
 * NULL read and delete of table state rows.
 */
#include "Database/Dao/TableDao.h"

#include <gtest/gtest.h>

#include "Database/Dao/TableDetailDao.h"
#include "Database/Dao/TableGroupDao.h"
#include "Database/Dao/TableLinkDao.h"
#include "Database/Dao/TableProcessDao.h"
#include "Database/testing/PosDatabaseTest.h"
#include "Database/testing/RecordProbe.h"

namespace pelmo::dao {
namespace {

using namespace entity;
using Ids = std::vector<std::string>;

// The state defaults to "00"; the download test passes "99" for rows it deletes.
Table table(std::string id, std::optional<std::string> revised, std::string state = "00") {
  Table t;
  t.tableId = std::move(id);
  t.lastRevisionDatetime = std::move(revised);
  t.stateCode = std::move(state);
  return t;
}

TableLink link(std::string id, std::string main, std::string linked) {
  TableLink l;
  l.id = std::move(id);
  l.tableId = std::move(main);
  l.linkedTableId = std::move(linked);
  return l;
}

// Each test gets the fixture's fresh db_, plus helpers such as idOf, ids, rowCount and exec.
class TableDaoTest : public testing::PosDatabaseTest {
 protected:
  TableDao& tables() { return db_->tableDao(); }
  TableLinkDao& links() { return db_->tableLinkDao(); }
};

TEST_F(TableDaoTest, TheNewestRowOfEachMasterTable) {
  EXPECT_FALSE(tables().findOrderByLastRevisionDatetime());
  EXPECT_FALSE(db_->tableGroupDao().findOrderByLastRevisionDatetime());
  EXPECT_FALSE(db_->tableDetailDao().findOrderByLastRevisionDatetime());
  tables().insertAll(std::vector{table("NOTIME", std::nullopt)});
  // A row with no revision time is returned when it is the only row.
  EXPECT_EQ(idOf(tables().findOrderByLastRevisionDatetime()), "NOTIME");
  tables().insertAll(std::vector{table("A", "20240101000000000"), table("B", "20240102000000000")});
  // B is the newest, and NOTIME sorts after both timed rows under DESC.
  EXPECT_EQ(idOf(tables().findOrderByLastRevisionDatetime()), "B");
  EXPECT_EQ(tables().findAll().size(), 3u);
  EXPECT_EQ(idOf(tables().findById("A")), "A");

  TableGroup group;
  group.tableGroupId = "G";
  group.lastRevisionDatetime = "1";
  db_->tableGroupDao().insertAll(std::vector{group});
  EXPECT_EQ(db_->tableGroupDao().findOrderByLastRevisionDatetime()->tableGroupId, "G");
  TableDetail detail;
  detail.tableId = "A";
  // The detail has only its key set and is still the single newest row.
  db_->tableDetailDao().insertAll(std::vector{detail});
  EXPECT_EQ(db_->tableDetailDao().findOrderByLastRevisionDatetime()->tableId, "A");
}

TEST_F(TableDaoTest, ADownloadDeletesTheDeletedRowsAndReplacesTheOthers) {
  tables().insertAll(std::vector{table("A", "1"), table("B", "1")});
  // As the download does: the rows marked "99" go, the others are written over.
  auto changedA = table("A", "2");
  changedA.tableName = "window";
  // Deletion goes by TAB_ID alone, so the "99" row's other fields do not matter.
  tables().deleteAll(std::vector{table("B", "2", "99")});
  // Insert replaces A's existing row, so the new name wins.
  tables().insertAll(std::vector{changedA});
  EXPECT_EQ(ids(tables().findAll()), Ids{"A"});
  EXPECT_EQ(tables().findById("A")->tableName, "window");
  tables().deleteAll(std::vector{table("A", "3", "99")});
  // An empty list writes nothing and does not fail.
  tables().insertAll(std::vector<Table>{});
  EXPECT_TRUE(tables().findAll().empty());
}

TEST_F(TableDaoTest, LinksSortByLinkedCodeAsText) {
  // The terminal never inserts links; they come from elsewhere.
  testing::RecordProbe<TableLink> plant(db_->sharedDatabase());
  plant.insertAll(std::vector{link("L9", "M", "9"), link("L10", "M", "10"), link("L2", "M", "2"),
                              link("X", "9", "M")});
  // Text order puts "10" before "2" before "9".
  EXPECT_EQ(ids(links().findAllByTableId("M")), (Ids{"L10", "L2", "L9"}));
  EXPECT_EQ(ids(links().findAllByLinkedTableId("M")), Ids{"X"});
  EXPECT_TRUE(links().findAllByTableId("none").empty());

  // Repointing a link onto an existing pair aborts and keeps the row.
  auto repointed = link("L9", "M", "10");
  // The pair (M,"10") already belongs to L10, so the update throws.
  EXPECT_THROW(links().updateOne(repointed), sqlite::SqliteError);
  // Index 2 is still L9, and its linked code is unchanged.
  EXPECT_EQ(links().findAllByTableId("M")[2].linkedTableId, "9");
  // The new main table "10" gives a pair no other row has, so this update succeeds and L9 leaves
  // M.
  links().updateOne(link("L9", "10", "9"));
  links().deleteOne(link("L2", "", ""));
  EXPECT_EQ(ids(links().findAllByTableId("M")), Ids{"L10"});
  links().deleteAll(links().findAllByLinkedTableId("M"));
  // L10 and the repointed L9 remain.
  EXPECT_EQ(rowCount("ST1_TAB_LNK"), 2);
}

TEST_F(TableDaoTest, TableStateRows) {
  auto& states = db_->tableProcessDao();
  EXPECT_FALSE(states.findById("T1"));
  states.insertOne(TableProcess{.tableId = "T1", .tableProcessStateCode = 1, .vipYn = false});
  // The update rewrites the row under key T1.
  states.updateOne(TableProcess{.tableId = "T1", .tableProcessStateCode = 3, .vipYn = false});
  EXPECT_EQ(states.findById("T1")->tableProcessStateCode, 3);
  // Raw SQL sets a NULL the DAO would not write, to check that it reads back as an empty optional.
  exec("UPDATE ST1_TAB_PROC SET TAB_PROC_STAT_CD = NULL");
  EXPECT_FALSE(states.findById("T1")->tableProcessStateCode.has_value());
  // Deletion needs only the key.
  states.deleteOne(TableProcess{.tableId = "T1"});
  EXPECT_FALSE(states.findById("T1"));
}

}  // namespace
}  // namespace pelmo::dao
