/*
 * Checks that a POS database built with every migration gives a new file the whole version-30
 * schema: the counts of tables, indexes and the view, each table's stored columns against the
 * expected list, and the create order with column counts. Further tests pin the create statements'
 * text and index names, the _YN flag rule, what two builds of one name share, and that a file
 * newer than version 30 opens untouched with one log line.
 */
#include "Database/PosDatabase.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Database/Dao/ItemDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/PosMigrations.h"
#include "Database/Schema/PosSchema.h"
#include "Database/Sqlite/Connection.h"
#include "Database/Sqlite/SqliteError.h"
#include "Database/testing/TableColumns.h"
#include "Database/testing/TempDatabaseFolder.h"
#include "Util/Log.h"

namespace pelmo {
namespace {

using sqlite::Connection;

// The included text has one line per column, "TABLE COLUMN TYPE[ NOT NULL]", in stored order;
// blank lines are skipped when it is read below.
const char* const kExpectedSchema =
#include "Database/Schema/PosSchemaExpected.inc"
    ;

// Column counts per table, in create order, as the table list of the schema states them.
const std::vector<std::pair<std::string, int>> kCreateOrder = {
    {"BA1_ACC_SBJ", 17},
    {"CO1_ADM_USR", 19},
    {"BA1_BAS_DAT", 8},
    {"BA1_BAS_DAT_ITM", 33},
    {"BI1_CDRW_CASH_IO_HIS", 21},
    {"BI1_CSHR_BNK_HIS", 34},
    {"BI1_CSHR_BNK_HIS_BIL", 36},
    {"BA1_COM_ID", 3},
    {"BI1_DAILY_RPT_HIS", 23},
    {"BI1_DAILY_RPT_HIS_PAYMENTS", 21},
    {"ST1_EMP", 20},
    {"ST1_EMP_AUTH", 8},
    {"ST1_EMP_BRK_HIS", 14},
    {"ST1_EMP_GRP", 8},
    {"ST1_EMP_WRK_HIS", 14},
    {"BA1_I18N_TER", 20},
    {"SY1_INS_LOG", 9},
    {"IT1_ITM", 34},
    {"IT1_ITM_GRP", 12},
    {"IT1_ITM_OPT", 9},
    {"ST1_KTCHN_MMO", 11},
    {"ST1_KTCHN_MMO_GRP", 8},
    {"ST1_MNU_TPL", 7},
    {"ST1_MNU_GRP", 20},
    {"ST1_MNU_GRP_USE", 9},
    {"ST1_MNU_ITM", 17},
    {"BA1_NOTI", 12},
    {"IT1_OPT_ENTY", 13},
    {"IT1_OPT_GRP", 13},
    {"OD1_ODR_HIS", 33},
    {"OD1_ODR_HIS_DEL", 8},
    {"OD1_ODR_HIS_CNCL_ITM", 21},
    {"OD1_ODR_HIS_DC", 14},
    {"OD1_ODR_HIS_ITM", 33},
    {"OD1_ODR_HIS_KTCHN_MMO", 12},
    {"SY1_REQ_PAY_HIS", 13},
    {"SL1_SLS_ACC_HIS", 55},
    {"SL1_SLS_ACC_HIS_DTL", 31},
    {"SL1_SLS_ACC_HIS_TIP", 17},
    {"SL1_SLS_HIS", 51},
    {"SL1_SLS_HIS_DC", 17},
    {"SL1_SLS_HIS_ITM", 30},
    {"ST1_SLF_MNU_GRP", 17},
    {"ST1_SLF_MNU_ITM", 15},
    {"IT1_SET_ENTY", 10},
    {"ST1_STR", 39},
    {"ST1_ST_PLACE", 19},
    {"ST1_STR_TRM", 26},
    {"BA1_STR_TRM_BAS_DAT", 11},
    {"BA1_STR_TRM_BAS_DAT_ITM", 33},
    {"ST1_TAB", 15},
    {"ST1_TAB_DTL", 12},
    {"ST1_TAB_GRP", 12},
    {"ST1_TAB_LNK", 8},
    {"ST1_TAB_PROC", 3},
    {"BA1_TEMPLATE_ITEM", 11},
    {"CU1_ENT_REG", 10},
    {"PA1_APPR_MASTER", 24},
    {"PA1_APPR_SRLOG", 10},
};

// Each result row becomes one string with its columns joined by single spaces; a column of type
// code 5 becomes the word NULL and any other its text, so a value holding spaces looks like
// several columns.
std::vector<std::string> query(Connection& c, const std::string& sql) {
  std::vector<std::string> out;
  auto s = c.prepare(sql);
  while (s->step()) {
    std::string line;
    for (int i = 0; i < s->columnCount(); ++i) {
      if (i > 0) line += ' ';
      line += s->columnType(i) == 5 ? std::string("NULL") : std::string(s->columnText(i));
    }
    out.push_back(line);
  }
  return out;
}

int countOf(Connection& c, const std::string& sql) {
  // Reads the first row as a number; at(0) throws std::out_of_range when the query returns no
  // rows.
  return std::stoi(query(c, sql).at(0));
}

// "COLUMN TYPE[ NOT NULL]" per column of a stored table, in stored order.
std::vector<std::string> columnsOf(Connection& c, const std::string& table) {
  // notnull is quoted because it is an SQL keyword; a table that does not exist gives an empty
  // list.
  return query(c,
               "SELECT name || ' ' || type || CASE WHEN \"notnull\" THEN ' NOT NULL' ELSE '' "
               "END FROM pragma_table_info('" +
                   table + "')");
}

using testing::columnNames;

std::shared_ptr<PosDatabase> buildPos(const std::string& name) {
  return PosDatabaseFactory::databaseBuilder(name).addMigrations(PosMigrations::all()).build();
}

TEST(PosDatabaseTest, NewFileHoldsTheWholeSchemaAtVersion30) {
  testing::TempDatabaseFolder folder;
  auto db = buildPos("pandro-S1.db");
  Connection& c = db->database();
  EXPECT_EQ(c.userVersion(), 30);
  EXPECT_EQ(countOf(c, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), 59);
  // The sql IS NOT NULL filter drops the indexes SQLite makes itself for PRIMARY KEY constraints,
  // so only the 22 CREATE INDEX statements count.
  EXPECT_EQ(countOf(c,
                    "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT "
                    "NULL"),
            22);
  EXPECT_EQ(countOf(c, "SELECT count(*) FROM sqlite_master WHERE type = 'view'"), 1);
  // The open must have switched foreign key enforcement on.
  EXPECT_EQ(countOf(c, "PRAGMA foreign_keys"), 1);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "pandro-S1.db"));

  // Every table, column for column and in order, against the plain list.
  std::map<std::string, std::vector<std::string>> expected;
  std::istringstream lines(kExpectedSchema);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    auto space = line.find(' ');
    // Text before the first space is the table and the rest the column, so "IT1_ITM ITM_NM TEXT"
    // adds "ITM_NM TEXT" under IT1_ITM.
    expected[line.substr(0, space)].push_back(line.substr(space + 1));
  }
  // Keyed by table, so the list must name 59 distinct tables; order, type and NOT NULL of each
  // column are compared next.
  ASSERT_EQ(expected.size(), 59u);
  for (const auto& [table, columns] : expected) EXPECT_EQ(columnsOf(c, table), columns) << table;

  // Tables in create order with the stated column counts.
  auto stored = query(c, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
  ASSERT_EQ(stored.size(), kCreateOrder.size());
  for (std::size_t i = 0; i < kCreateOrder.size(); ++i) {
    EXPECT_EQ(stored[i], kCreateOrder[i].first);
    EXPECT_EQ(columnNames(c, kCreateOrder[i].first).size(),
              static_cast<std::size_t>(kCreateOrder[i].second))
        << kCreateOrder[i].first;
  }
}

TEST(PosDatabaseTest, CreateStatementsHaveTheirFixedForm) {
  auto statements = schema::PosSchema::createStatements();
  // 82 is 59 table statements, 22 index statements and the view, appended in that order, which the
  // fixed positions below rely on.
  ASSERT_EQ(statements.size(), 82u);
  EXPECT_EQ(statements[7],
            "CREATE TABLE IF NOT EXISTS `BA1_COM_ID` (`ID` TEXT, `COM_DT` TEXT, `COM_SNO` INTEGER, "
            "PRIMARY KEY (`ID`))");
  // The same text the 28 to 29 migration runs, so new and upgraded files get the same table.
  EXPECT_EQ(statements[22],
            "CREATE TABLE IF NOT EXISTS `ST1_MNU_TPL` (`MNU_TPL_ID` TEXT, `TPL_NM` TEXT, "
            "`FRST_REGST_ID` TEXT, `FRST_REG_DTTM` TEXT, `LAST_REVSR_ID` TEXT, `LAST_REV_DTTM` "
            "TEXT, `STAT_CD` TEXT, PRIMARY KEY (`MNU_TPL_ID`))");
  EXPECT_EQ(statements[62],
            "CREATE UNIQUE INDEX `index_BA1_COM_ID_COM_DT_COM_SNO` ON `BA1_COM_ID` (`COM_DT`, "
            "`COM_SNO`)");
  EXPECT_EQ(statements[67],
            "CREATE INDEX `index_IT1_ITM_ITM_NM_BARCD` ON `IT1_ITM` (`ITM_NM`, `BARCD`)");
  EXPECT_EQ(statements[81],
            "CREATE VIEW IF NOT EXISTS `SL1_SLS_HIS_COM_DT` AS SELECT DISTINCT COM_DT FROM "
            "SL1_SLS_HIS");
  // Index names follow the table and its columns.
  for (std::size_t i = 59; i < 81; ++i) {
    const std::string& s = statements[i];
    auto name = s.substr(s.find('`') + 1);
    name = name.substr(0, name.find('`'));
    auto rest = s.substr(s.find(" ON `") + 5);
    std::string expected = "index_" + rest.substr(0, rest.find('`'));
    for (auto pos = rest.find("(`"); pos != std::string::npos;) {
      auto end = rest.find('`', pos + 2);
      expected += "_" + rest.substr(pos + 2, end - pos - 2);
      pos = rest.find(", `", end);
      // Stepping past the comma of ", `" leaves the backtick one character in, as in "(`", so the
      // next column again starts at pos + 2.
      if (pos != std::string::npos) ++pos;
    }
    EXPECT_EQ(name, expected);
  }
}

TEST(PosDatabaseTest, FlagColumnsFollowTheNameRuleWithItsTwoExceptions) {
  for (const auto& table : schema::PosSchema::tables()) {
    for (const auto& column : table.columns) {
      std::string_view n = column.name;
      // Only INTEGER columns ending in _YN count, so a TEXT column such as CU1_ENT_REG.AGREE_YN
      // need not be a flag.
      bool yn = n.ends_with("_YN") && schema::sqlType(column.kind) == "INTEGER";
      bool flag =
          column.kind == schema::ColumnKind::Flag || column.kind == schema::ColumnKind::FlagNotNull;
      if (table.name == "OD1_ODR_HIS_ITM" && n == "MNU_PAY_YN") {
        EXPECT_EQ(column.kind, schema::ColumnKind::Integer);
        continue;
      }
      // Otherwise every INTEGER _YN column must be Flag or FlagNotNull, and no other column may
      // be.
      EXPECT_EQ(yn, flag) << table.name << "." << n;
    }
  }
}

TEST(PosDatabaseTest, BuildingTwiceSharesTheConnectionButNotTheAccessObjects) {
  testing::TempDatabaseFolder folder;
  auto first = buildPos("pandro-S2.db");
  auto second = buildPos("pandro-S2.db");
  // Two builds of one name give two PosDatabase objects on one Connection; each returns the same
  // ItemDao on every call, but the two hold separate ones.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(&first->database(), &second->database());
  EXPECT_EQ(&first->itemDao(), &first->itemDao());
  EXPECT_NE(static_cast<void*>(&first->itemDao()), static_cast<void*>(&second->itemDao()));
}

TEST(PosDatabaseTest, NewerFileIsUsedAsItIsAndKeepsItsVersion) {
  testing::TempDatabaseFolder folder;
  {
    // Its own block closes the raw connection before the build opens the file.
    Connection raw((folder.path() / "pandro-S3.db").string());
    raw.exec("CREATE TABLE `X` (`A` TEXT)");
    raw.setUserVersion(31);
  }
  std::vector<std::string> lines;
  // setSink returns the previous sink, which is put back right after the build.
  auto old = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
  auto db = buildPos("pandro-S3.db");
  Log::setSink(old);
  EXPECT_EQ(db->database().userVersion(), 31);
  // Only the table X exists, so no schema statement ran, and the single log line names the version
  // found.
  EXPECT_EQ(countOf(db->database(), "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("schema version 31"), std::string::npos);
}

}  // namespace
}  // namespace pelmo
