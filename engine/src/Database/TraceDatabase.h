// The trace database "trace.db" (schema version 1): the trace-log table, its count view and
// the one access object, created on first use and kept. Built by TraceDatabaseBuilder with
// the same open rules as the POS database. Engine thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Database/ChangeListener.h"

namespace pelmo::sqlite {
class Connection;
}
namespace pelmo::dao {
class TraceLogDao;
}

namespace pelmo {

class TraceDatabase {
 public:
  static constexpr int kSchemaVersion = 1;

  explicit TraceDatabase(std::shared_ptr<sqlite::Connection> database);
  ~TraceDatabase();
  TraceDatabase(const TraceDatabase&) = delete;
  TraceDatabase& operator=(const TraceDatabase&) = delete;

  sqlite::Connection& database() const { return *database_; }
  ChangeListener& changeListener() { return changeListener_; }
  dao::TraceLogDao& traceLogDao();

 private:
  std::shared_ptr<sqlite::Connection> database_;
  ChangeListener changeListener_;
  std::unique_ptr<dao::TraceLogDao> traceLogDao_;
};

// Opens the trace database in the databases folder; throws the error of the open.
class TraceDatabaseBuilder {
 public:
  explicit TraceDatabaseBuilder(std::string name) : name_(std::move(name)) {}
  std::shared_ptr<TraceDatabase> build();
  std::filesystem::path fullPath() const;

 private:
  std::string name_;
};

class TraceDatabaseFactory {
 public:
  static TraceDatabaseBuilder databaseBuilder(std::string name) {
    return TraceDatabaseBuilder(std::move(name));
  }
};

}  // namespace pelmo
