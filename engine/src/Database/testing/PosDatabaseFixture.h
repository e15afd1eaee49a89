// Test support: a fresh POS database in a temporary folder, put into the process-wide slot
// for the life of the fixture (the previous content comes back afterwards), with raw SQL
// for rows that the access objects would never write.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/Sqlite/Connection.h"
#include "Database/testing/TempDatabaseFolder.h"

namespace pelmo::testing {

class PosDatabaseFixture {
 public:
  PosDatabaseFixture()
      : previous_(posDatabaseSlot.shared()),
        db_(PosDatabaseFactory::databaseBuilder("pandro-T.db").build()) {
    posDatabaseSlot.set(db_);
  }
  ~PosDatabaseFixture() { posDatabaseSlot.set(previous_); }
  PosDatabaseFixture(const PosDatabaseFixture&) = delete;
  PosDatabaseFixture& operator=(const PosDatabaseFixture&) = delete;

  PosDatabase& db() { return *db_; }
  void exec(std::string_view sql) { db_->database().exec(sql); }

 private:
  TempDatabaseFolder folder_;
  std::shared_ptr<PosDatabase> previous_;
  std::shared_ptr<PosDatabase> db_;
};

}  // namespace pelmo::testing
