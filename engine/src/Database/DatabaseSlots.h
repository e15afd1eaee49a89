// The process-wide slots of the open databases. Empty at start; device start-up puts each
// newly built database in, replacing (not closing) the earlier one. `get` on an empty slot
// throws DatabaseNotOpen, so an operation that needs the database fails instead of
// crashing. Engine thread only, no locks.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace pelmo {

class PosDatabase;
class TraceDatabase;

class DatabaseNotOpen : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class Database>
class DatabaseSlot {
 public:
  explicit DatabaseSlot(std::string what) : what_(std::move(what)) {}

  bool hasValue() const { return database_ != nullptr; }
  // The open database; throws DatabaseNotOpen while the slot is empty.
  Database& get() const {
    if (!database_) throw DatabaseNotOpen("The " + what_ + " is not open");
    return *database_;
  }
  const std::shared_ptr<Database>& shared() const { return database_; }
  void set(std::shared_ptr<Database> database) { database_ = std::move(database); }

 private:
  std::string what_;
  std::shared_ptr<Database> database_;
};

inline DatabaseSlot<PosDatabase> posDatabaseSlot{"POS database"};
inline DatabaseSlot<TraceDatabase> traceDatabaseSlot{"trace database"};

// The program's end for the databases: the trace log's pending lines saved (a failure is
// logged), then both slots emptied, which closes the databases no one else holds.
void closeDatabases();

}  // namespace pelmo
