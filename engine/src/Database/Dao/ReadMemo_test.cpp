/*
 * Checks that ReadMemo serves a remembered read again only while the connection writes nothing.
 * Each case changes the data in one way, and a statement counter then shows whether the next reads
 * of both keys went back to the database.
 */
#include "Database/Dao/ReadMemo.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "Database/Sqlite/Connection.h"
#include "Database/Sqlite/Transaction.h"
#include "Database/testing/StatementCounter.h"

namespace pelmo::dao {
namespace {

// A remembered read is served again only while the connection has changed nothing a query
// could read; each way of changing data makes the next read go to the database.
TEST(ReadMemoTest, ARememberedReadLastsUntilTheConnectionChangesData) {
  sqlite::Connection db(":memory:");
  db.exec("CREATE TABLE t (k TEXT PRIMARY KEY, v TEXT)");
  db.exec("INSERT INTO t VALUES ('a', 'one'), ('b', 'two')");
  ReadMemo<std::string> memo;
  const auto read = [&](const std::string& key) {
    return memo.get(db, key, [&] {
      auto statement = db.prepare("SELECT v FROM t WHERE k = ?1");
      statement->bindText(1, key);
      // A missing row reads as "none", so every call returns a value the memo can remember.
      return statement->step() ? std::string(statement->columnText(0)) : std::string("none");
    });
  };
  // Writes through a prepared statement, one of the ways of changing data the cases cover besides
  // exec and the raw handle.
  const auto set = [&](const std::string& value) {
    auto statement = db.prepare("UPDATE t SET v = ?1 WHERE k = 'a'");
    statement->bindText(1, value);
    statement->run();
  };

  struct Case {
    const char* change;
    std::function<void()> apply;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, "one"},
      {"a transaction begun and committed without writes",
       [&] { sqlite::Transaction(db).commit(); }, "one"},
      {"a prepared update", [&] { set("two"); }, "two"},
      {"a raw update", [&] { db.exec("UPDATE t SET v = 'three' WHERE k = 'a'"); }, "three"},
      {"an update rolled back after the row was read inside it",
       [&] {
         // This transaction ends without a commit, and the case expects "three" afterwards, so the
         // update is undone. The "lost" value remembered inside the transaction must then be
         // dropped.
         sqlite::Transaction transaction(db);
         set("lost");
         EXPECT_EQ(read("a"), "lost");
       },
       "three"},
      {"a savepoint rolled back after the row was read inside it",
       [&] {
         sqlite::Transaction outer(db);
         {
           sqlite::Transaction inner(db);
           set("lost");
           EXPECT_EQ(read("a"), "lost");
         }
         outer.commit();
       },
       "three"},
      {"a write through the raw handle",
       [&] {
         // This write goes around the connection's own methods, and the memo must still see that
         // data changed.
         sqlite3_exec(db.handle(), "UPDATE t SET v = 'four' WHERE k = 'a'", nullptr, nullptr,
                      nullptr);
       },
       "four"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    EXPECT_EQ(read("a"), read("a"));  // remembered
    // Remembers "b" before the change, so the later read of "b" shows whether the change dropped
    // it.
    read("b");
    c.apply();
    testing::StatementCounter counter(db);
    EXPECT_EQ(read("a"), c.expected);
    EXPECT_EQ(read("a"), c.expected);
    EXPECT_EQ(read("b"), "two");
    const bool changed =
        std::string(c.change) != "nothing" &&
        std::string(c.change) != "a transaction begun and committed without writes";
    // One query for "a" after a change; "b" is read again only when something changed.
    EXPECT_EQ(counter.count(), changed ? 2 : 0);
  }
}

}  // namespace
}  // namespace pelmo::dao
