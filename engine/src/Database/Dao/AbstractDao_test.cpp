/*
 * Exercises the shared write and query rules of `AbstractDao` against a fresh POS database. It
 * uses a subclass of the sales-history access object that exposes the protected query helpers. The
 * fixture subscribes to a `ChangeListener` that records every announced table name, so tests can
 * count announcements. Other access objects check the rollback of a failing batch, stored integer
 * flags and a missing write adapter.
 */
#include "Database/Dao/AbstractDao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database/Dao/OrderHistoryDeletionDao.h"
#include "Database/Dao/OrderHistoryItemDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/Dao/TableLinkDao.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/Sqlite/Transaction.h"
#include "Database/testing/TempDatabaseFolder.h"

namespace pelmo::dao {
namespace {

using entity::SalesHistory;

// Makes the protected `querySingle`, `queryList` and `execute` callable from the tests.
class Sales : public SalesHistoryDao {
 public:
  using SalesHistoryDao::SalesHistoryDao;
  std::optional<SalesHistory> byId(const std::string& id) {
    return querySingle("SELECT * FROM SL1_SLS_HIS WHERE ID = ?1", id);
  }
  std::optional<SalesHistory> byDay(const std::string& day) {
    return querySingle("SELECT * FROM SL1_SLS_HIS WHERE COM_DT = ?1", day);
  }
  std::vector<SalesHistory> inIds(const std::string& day, std::int64_t from,
                                  const std::vector<std::string>& ids) {
    // `day` and `from` are bound to ?1 and ?2 in argument order, even though `ids` sits between
    // them. The list is spread after them as ?3, ?4, ...
    return queryList(
        "SELECT * FROM SL1_SLS_HIS WHERE COM_DT = ?1 AND ID IN (?*) AND SL_SNO >= ?2 ORDER BY ID",
        day, ids, from);
  }
  std::vector<SalesHistory> notInIds(const std::vector<std::string>& ids) {
    // The test below shows that an empty list makes "NOT IN ()" match every row, and "IN ()" match
    // none.
    return queryList("SELECT * FROM SL1_SLS_HIS WHERE ID NOT IN (?*) ORDER BY ID", ids);
  }
  std::vector<SalesHistory> idsOnly() {
    return queryList("SELECT ID FROM SL1_SLS_HIS ORDER BY ID");
  }
  void setRaw(const std::string& column, const std::string& valueSql) {
    // Column and value are written into the SQL text rather than bound. This lets a test store
    // values a record cannot hold, such as a text in an integer column.
    execute("UPDATE SL1_SLS_HIS SET " + column + " = " + valueSql);
  }
};

// Rows differ only in id, day and serial. Day plus serial forms a unique index, as the tests below
// rely on.
SalesHistory sale(std::string id, std::string day, std::int64_t serial) {
  SalesHistory s;
  s.id = std::move(id);
  s.commonDate = std::move(day);
  s.saleSerialNumber = serial;
  s.totalAmount = 1234.5;
  s.taxFreeYn = false;
  return s;
}

class AbstractDaoTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: the temporary folder exists before the database is
  // built, and `db_` exists before `sales_` takes its shared connection.
  AbstractDaoTest()
      : db_(PosDatabaseFactory::databaseBuilder("pandro-D.db").build()),
        sales_(db_->sharedDatabase(), &changes_) {
    changes_.subscribe([this](std::string_view table) { announced_.emplace_back(table); });
  }

  testing::TempDatabaseFolder folder_;
  std::shared_ptr<PosDatabase> db_;
  ChangeListener changes_;
  std::vector<std::string> announced_;
  Sales sales_;
};

TEST_F(AbstractDaoTest, InsertReplacesTheWholeRowAndConflictingUniqueRows) {
  sales_.insertOne(sale("A", "20240101", 1));
  auto replacement = sale("A", "20240101", 1);
  // INSERT OR REPLACE swaps the whole row, so the none amount is stored as NULL instead of keeping
  // 1234.5.
  replacement.totalAmount.reset();
  sales_.insertOne(replacement);
  EXPECT_FALSE(sales_.byId("A")->totalAmount.has_value());
  // Same day and serial under another id: the unique index removes the first row.
  sales_.insertOne(sale("B", "20240101", 1));
  EXPECT_FALSE(sales_.byId("A"));
  EXPECT_TRUE(sales_.byId("B"));
  // Each insert is announced, including the two that replaced rows.
  EXPECT_EQ(announced_, (std::vector<std::string>{"SL1_SLS_HIS", "SL1_SLS_HIS", "SL1_SLS_HIS"}));
}

TEST_F(AbstractDaoTest, UpdateByKeyAbortsOnConflictAndIgnoresUnknownKeys) {
  sales_.insertOne(sale("A", "20240101", 1));
  sales_.insertOne(sale("B", "20240101", 2));
  announced_.clear();
  // No stored row has key Z, so nothing changes, no row is added and nothing is announced.
  sales_.updateOne(sale("Z", "20240101", 9));
  EXPECT_TRUE(announced_.empty());
  EXPECT_FALSE(sales_.byId("Z"));

  auto clash = sale("B", "20240101", 1);
  // Serial 1 on day 20240101 already belongs to A. UPDATE OR ABORT throws and B keeps serial 2.
  EXPECT_THROW(sales_.updateOne(clash), sqlite::SqliteError);
  EXPECT_EQ(sales_.byId("B")->saleSerialNumber, 2);

  auto changed = sale("B", "20240102", 2);
  sales_.updateOne(changed);
  EXPECT_EQ(sales_.byId("B")->commonDate, "20240102");
  // Only the successful update is announced. The failed one threw before reaching the
  // announcement.
  EXPECT_EQ(announced_, std::vector<std::string>{"SL1_SLS_HIS"});
}

TEST_F(AbstractDaoTest, ListWritesAreOneTransactionEach) {
  std::vector<SalesHistory> none;
  // Empty lists return before opening a transaction and announce nothing.
  sales_.insertAll(none);
  sales_.updateAll(none);
  sales_.deleteAll(none);
  EXPECT_TRUE(announced_.empty());

  std::vector<SalesHistory> rows = {sale("A", "d", 1), sale("B", "d", 2), sale("C", "d", 3)};
  sales_.insertAll(rows);
  // Three rows are written in one batch, so there is one announcement.
  EXPECT_EQ(announced_.size(), 1u);
  EXPECT_EQ(sales_.idsOnly().size(), 3u);

  // The third update clashes with A's unique key: none of the three takes effect.
  std::vector<SalesHistory> updates = {sale("A", "e", 1), sale("B", "e", 2), sale("C", "e", 1)};
  EXPECT_THROW(sales_.updateAll(updates), sqlite::SqliteError);
  // The failed batch is rolled back as a whole, so A keeps day "d", and the throw skips the
  // announcement.
  EXPECT_EQ(sales_.byId("A")->commonDate, "d");
  EXPECT_EQ(announced_.size(), 1u);

  // A delete binds only the primary key, so the other fields of the records do not matter.
  sales_.deleteAll(std::vector<SalesHistory>{rows[0], rows[2]});
  ASSERT_EQ(sales_.idsOnly().size(), 1u);
  EXPECT_EQ(sales_.idsOnly()[0].id, "B");
}

TEST_F(AbstractDaoTest, ABatchWithANullInANotNullColumnLeavesTheTableAsItWas) {
  // With no listener given, writes announce nothing.
  OrderHistoryDeletionDao deletions(db_->sharedDatabase(), nullptr);
  entity::OrderHistoryDeletion good;
  good.id = "O1";
  good.stateCode = "00";
  entity::OrderHistoryDeletion bad = good;
  bad.id = "O2";
  bad.stateCode = "00";
  deletions.insertOne(good);
  // A raw row with a NULL id is refused by the table itself.
  try {
    db_->database().exec(
        "INSERT INTO OD1_ODR_HIS_DEL (ID, FINALIZED_YN, SYNCD_YN, STAT_CD) "
        "VALUES (NULL, 0, 0, '00')");
    FAIL();
  } catch (const sqlite::SqliteError& e) {
    EXPECT_NE(std::string(e.what()).find("OD1_ODR_HIS_DEL.ID"), std::string::npos) << e.what();
  }
  // Inside a batch: the earlier rows of the batch are undone with it.
  db_->database().exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON OD1_ODR_HIS_DEL WHEN NEW.ID = 'O3' "
      "BEGIN SELECT RAISE(ABORT, 'NOT NULL constraint failed: "
      "OD1_ODR_HIS_DEL.STAT_CD'); END");
  entity::OrderHistoryDeletion third = good;
  third.id = "O3";
  // O2 is written first, then the trigger refuses O3. The batch transaction undoes O2 as well,
  // leaving O1 as the only row.
  EXPECT_THROW(deletions.insertAll(std::vector{bad, third}), sqlite::SqliteError);
  EXPECT_EQ(db_->database().changes(), 0);
  auto count = db_->database().prepare("SELECT count(*) FROM OD1_ODR_HIS_DEL");
  count->step();
  EXPECT_EQ(count->columnInt64(0), 1);
}

TEST_F(AbstractDaoTest, InListsTakePlaceholdersAfterTheOtherArguments) {
  sales_.insertAll(std::vector{sale("A", "d", 1), sale("B", "d", 2), sale("C", "d", 3)});
  // `from` = 2 excludes A, whose serial is 1, and ORDER BY ID puts B first.
  auto found = sales_.inIds("d", 2, {"A", "B", "C"});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].id, "B");
  EXPECT_TRUE(sales_.inIds("d", 0, {}).empty());
  EXPECT_EQ(sales_.notInIds({}).size(), 3u);
  EXPECT_EQ(sales_.notInIds({"A"}).size(), 2u);
  // Two plain arguments take ?1 and ?2, so a list of two is numbered ?3,?4.
  EXPECT_EQ(
      QuerySql::expandLists("a = ?1 AND b = ?2 AND c IN (?*)", 2, std::vector<std::size_t>{2}),
      "a = ?1 AND b = ?2 AND c IN (?3,?4)");
}

TEST_F(AbstractDaoTest, SingleRowQueries) {
  EXPECT_FALSE(sales_.byDay("d"));
  sales_.insertAll(std::vector{sale("A", "d", 1), sale("B", "d", 2)});
  try {
    // Both rows share the day, so the second step finds a row. The message quotes the prepared
    // statement text.
    sales_.byDay("d");
    FAIL();
  } catch (const sqlite::SqliteError& e) {
    EXPECT_STREQ(e.what(),
                 "Query returned more than one row for 'SELECT * FROM SL1_SLS_HIS WHERE COM_DT = "
                 "?1'");
  }
  // A query that names its columns leaves the other fields none.
  auto ids = sales_.idsOnly();
  EXPECT_EQ(ids[0].id, "A");
  EXPECT_FALSE(ids[0].commonDate.has_value());
}

TEST_F(AbstractDaoTest, FlagsAndStoredTypesAreReadStrictly) {
  sales_.insertOne(sale("A", "d", 1));
  EXPECT_EQ(sales_.byId("A")->taxFreeYn, false);
  // A flag column holding 2 reads as true, and NULL reads as none.
  sales_.setRaw("TAX_FREE_YN", "2");
  EXPECT_EQ(sales_.byId("A")->taxFreeYn, true);
  sales_.setRaw("TAX_FREE_YN", "NULL");
  EXPECT_FALSE(sales_.byId("A")->taxFreeYn.has_value());
  // A text in an integer column is not converted: reading it throws with the column and table
  // names.
  sales_.setRaw("SL_SNO", "'x'");
  try {
    sales_.byId("A");
    FAIL();
  } catch (const sqlite::SqliteError& e) {
    EXPECT_STREQ(e.what(),
                 "Column `SL_SNO` of `SL1_SLS_HIS` holds a text where an integer is "
                 "expected");
  }

  OrderHistoryItemDao items(db_->sharedDatabase(), nullptr);
  entity::OrderHistoryItem item;
  item.id = "I";
  // This field is stored as the whole number given; the check below reads back 2, not 1.
  item.menuPaymentYn = 2;
  items.insertOne(item);
  auto stored = db_->database().prepare("SELECT MNU_PAY_YN FROM OD1_ODR_HIS_ITM");
  stored->step();
  EXPECT_EQ(stored->columnInt64(0), 2);
}

TEST_F(AbstractDaoTest, WritesWithoutTheirAdapterAreRefused) {
  TableLinkDao links(db_->sharedDatabase(), nullptr);
  // `TableLinkDao` throws `std::logic_error` on `insertOne` before any SQL is prepared.
  EXPECT_THROW(links.insertOne(entity::TableLink{}), std::logic_error);
}

TEST_F(AbstractDaoTest, AnOuterScopeMakesSeveralWritesAtomic) {
  {
    // The outer scope is destroyed without a commit, so the batch's nested transaction is undone
    // together with the single insert.
    sqlite::Transaction outer(db_->database());
    sales_.insertOne(sale("A", "d", 1));
    sales_.insertAll(std::vector{sale("B", "d", 2)});
  }  // no commit: both undone
  EXPECT_TRUE(sales_.idsOnly().empty());
  {
    sqlite::Transaction outer(db_->database());
    sales_.insertOne(sale("A", "d", 1));
    sales_.insertOne(sale("B", "d", 2));
    // The inner batch fails on its second row; only the batch is undone.
    EXPECT_THROW(sales_.updateAll(std::vector{sale("B", "e", 2), sale("B", "d", 1)}),
                 sqlite::SqliteError);
    outer.commit();
  }
  EXPECT_EQ(sales_.idsOnly().size(), 2u);
  EXPECT_EQ(sales_.byId("B")->commonDate, "d");
}

}  // namespace
}  // namespace pelmo::dao
