#include "Database/Sqlite/Statement.h"

#include <gtest/gtest.h>

#include "Database/Sqlite/Connection.h"

namespace pelmo::sqlite {
namespace {

// A result's column names are those of the statement as SQLite last prepared it: a "SELECT *"
// that SQLite prepares again after the table gained a column names the new column too.
TEST(StatementTest, ColumnNamesFollowTheStatementThroughASchemaChange) {
  Connection db(":memory:");
  db.exec("CREATE TABLE t (a TEXT, b TEXT)");
  db.exec("INSERT INTO t VALUES ('1', '2')");
  Statement select(db.handle(), "SELECT * FROM t");
  ASSERT_TRUE(select.step());
  EXPECT_EQ(select.columnCount(), 2);
  EXPECT_EQ(select.columnName(0), "a");
  EXPECT_EQ(select.columnName(1), "b");
  EXPECT_EQ(select.columnName(2), "");
  EXPECT_EQ(select.columnName(-1), "");
  select.reset();

  db.exec("ALTER TABLE t ADD COLUMN c TEXT DEFAULT '3'");
  ASSERT_TRUE(select.step());
  ASSERT_EQ(select.columnCount(), 3);
  EXPECT_EQ(select.columnName(0), "a");
  EXPECT_EQ(select.columnName(2), "c");
  EXPECT_EQ(select.columnText(2), "3");
}

}  // namespace
}  // namespace pelmo::sqlite
