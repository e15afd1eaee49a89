// Test support: counts the statements a connection starts while the object lives.
#pragma once

#include <sqlite3.h>

#include "Database/Sqlite/Connection.h"

namespace pelmo::testing {

class StatementCounter {
 public:
  explicit StatementCounter(sqlite::Connection& connection) : handle_(connection.handle()) {
    // Registers onTrace for statement-start events, with this object as its context; a connection
    // holds one trace callback, so any earlier one is replaced.
    sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &StatementCounter::onTrace, this);
  }
  // A zero mask with no callback removes the trace, so SQLite never calls onTrace on a destroyed
  // counter.
  ~StatementCounter() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
  // Copies are deleted because the registered callback points at this exact object.
  StatementCounter(const StatementCounter&) = delete;
  StatementCounter& operator=(const StatementCounter&) = delete;

  int count() const { return count_; }

 private:
  static int onTrace(unsigned, void* self, void*, void*) {
    ++static_cast<StatementCounter*>(self)->count_;
    return 0;
  }
  sqlite3* handle_;
  int count_ = 0;
};

}  // namespace pelmo::testing
