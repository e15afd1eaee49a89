// A transaction scope on one connection: commits on `commit()`, rolls back when it ends
// without one (an exception leaving the block, an early return).
//
// Scopes nest: the outermost one is a real transaction (BEGIN ... COMMIT); inner ones, and
// any scope opened while a transaction is already running, are savepoints, so an inner
// failure undoes only the inner work and the outer scope decides about the rest. The
// connection must outlive the scope. Engine thread only. `commit` throws SqliteError.
#pragma once

#include <string>

namespace pelmo::sqlite {

class Connection;

class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();

 private:
  Connection& connection_;
  std::string savepoint_;  // empty for the outermost transaction
  bool done_ = false;
};

}  // namespace pelmo::sqlite
