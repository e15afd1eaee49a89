#include "Database/Sqlite/Transaction.h"

#include <string_view>

#include "Database/Sqlite/Connection.h"

namespace pelmo::sqlite {

namespace {

// Scopes open and close many times per piece of work: their statements are kept prepared,
// so only the first use of each text is parsed.
void runControl(Connection& connection, std::string_view sql) {
  connection.prepare(sql)->run();
}

}  // namespace

Transaction::Transaction(Connection& connection) : connection_(connection) {
  int depth = connection_.transactionDepth();
  if (depth == 0 && !connection_.inTransaction()) {
    runControl(connection_, "BEGIN");
  } else {
    savepoint_ = "pelmo_sp_" + std::to_string(depth);
    runControl(connection_, "SAVEPOINT " + savepoint_);
  }
  ++connection_.transactionDepth();
}

Transaction::~Transaction() {
  if (done_) return;
  --connection_.transactionDepth();
  try {
    if (savepoint_.empty()) {
      // SQLite may already have rolled back on its own (a full disk, an interrupted
      // statement); then there is nothing left to undo.
      if (connection_.inTransaction()) connection_.exec("ROLLBACK");
    } else {
      connection_.exec("ROLLBACK TO " + savepoint_ + "; RELEASE " + savepoint_);
    }
  } catch (...) {
    // A destructor must not throw; the outer scope or the next BEGIN reports the state.
  }
}

void Transaction::commit() {
  if (done_) return;
  runControl(connection_, savepoint_.empty() ? std::string("COMMIT") : "RELEASE " + savepoint_);
  done_ = true;
  --connection_.transactionDepth();
}

}  // namespace pelmo::sqlite
