// One open SQLite connection with a cache of prepared statements keyed by SQL text.
//
// Owns the sqlite3 handle and closes it on destruction. `prepare` hands out a lease on a
// cached statement; the lease resets the statement when it ends. Preparing a text whose
// cached statement is still leased (a query run while another one is stepping) yields a
// private statement instead, so nested use is safe. Single-threaded: the engine thread
// only (the handle is opened without SQLite's own mutex). Failures throw SqliteError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Database/Sqlite/Statement.h"

struct sqlite3;

namespace pelmo::sqlite {

class Connection {
 public:
  class Lease {
   public:
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    Statement& operator*() const { return *statement_; }
    Statement* operator->() const { return statement_; }

   private:
    friend class Connection;
    Lease(Statement* statement, bool* busy, std::unique_ptr<Statement> owned);
    Statement* statement_;
    bool* busy_;
    std::unique_ptr<Statement> owned_;
  };

  // Opens (and creates when missing) the file at path for reading and writing.
  explicit Connection(const std::string& path);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& path() const { return path_; }

  // Runs one or more statements without parameters.
  void exec(std::string_view sql);
  Lease prepare(std::string_view sql);

  int userVersion();
  void setUserVersion(int version);

  // Rows changed by the latest INSERT, UPDATE or DELETE.
  std::int64_t changes() const;
  // True while a transaction (ours or one begun by a raw statement) is open.
  bool inTransaction() const;
  // Moves on whenever this connection may have changed what a query reads: a row written
  // (by any statement, triggers included), a rollback, or a raw statement other than one
  // that begins or ends a transaction. Remembered reads (dao::ReadMemo) hold while it
  // stands; they count on this connection being the only writer of its file.
  std::uint64_t dataGeneration() const;

  // Nesting depth of Transaction scopes; used by Transaction only.
  int& transactionDepth() { return transactionDepth_; }

  sqlite3* handle() const { return db_; }

 private:
  struct CacheEntry {
    std::unique_ptr<Statement> statement;
    bool busy = false;
  };

  std::string path_;
  sqlite3* db_ = nullptr;
  // Looked up by the caller's text as it is, without a copy.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };

  std::unordered_map<std::string, CacheEntry, TextHash, std::equal_to<>> cache_;
  int transactionDepth_ = 0;
  std::uint64_t otherChanges_ = 0;  // rollbacks and raw statements
};

}  // namespace pelmo::sqlite
