#include "Database/Sqlite/Transaction.h"

#include "Database/Sqlite/Connection.h"

namespace pelmo::sqlite {

Transaction::Transaction(Connection& connection) : connection_(connection) {
  int depth = connection_.transactionDepth();
  if (depth == 0 && !connection_.inTransaction()) {
    connection_.exec("BEGIN");
  } else {
    savepoint_ = "pelmo_sp_" + std::to_string(depth);
    connection_.exec("SAVEPOINT " + savepoint_);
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
  connection_.exec(savepoint_.empty() ? std::string("COMMIT") : "RELEASE " + savepoint_);
  done_ = true;
  --connection_.transactionDepth();
}

}  // namespace pelmo::sqlite
