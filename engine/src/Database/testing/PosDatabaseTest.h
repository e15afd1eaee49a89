// Test support: a fresh POS database in a temporary folder, with helpers to run raw SQL and
// to pull one column of a query's results.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/Sqlite/Connection.h"
#include "Database/testing/TempDatabaseFolder.h"

namespace pelmo::testing {

class PosDatabaseTest : public ::testing::Test {
 protected:
  PosDatabaseTest() : db_(PosDatabaseFactory::databaseBuilder("pandro-T.db").build()) {}

  void exec(const std::string& sql) { db_->database().exec(sql); }
  std::int64_t rowCount(const std::string& table) {
    auto statement = db_->database().prepare("SELECT count(*) FROM " + table);
    statement->step();
    return statement->columnInt64(0);
  }
  // The ids of records, in order: the shape most query expectations take.
  template <class R>
  static std::vector<std::string> ids(const std::vector<R>& records) {
    std::vector<std::string> out;
    for (const R& r : records) out.push_back(idOf(r));
    return out;
  }
  template <class R>
  static std::string idOf(const R& r) {
    if constexpr (requires { r.id; }) {
      if constexpr (std::is_same_v<decltype(r.id), std::string>)
        return r.id;
      else
        return r.id.value_or("null");
    } else {
      return r.tableId.value_or("null");
    }
  }
  template <class R>
  static std::string idOf(const std::optional<R>& r) {
    return r ? idOf(*r) : "none";
  }

  TempDatabaseFolder folder_;
  std::shared_ptr<PosDatabase> db_;
};

}  // namespace pelmo::testing
