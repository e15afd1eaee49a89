/*
 * Opens one SQLite handle, hands out prepared statements from a cache keyed by SQL text, and keeps
 * a change count that SQLite's own total misses. `prepare` marks a cached entry busy and returns a
 * Lease pointing at it. When the Lease ends it resets the statement and clears the flag. A second
 * `prepare` of a still-busy text gets a private statement that the Lease owns. `exec` and the
 * rollback hook raise `otherChanges_`, and `dataGeneration` adds that to SQLite's count of written
 * rows.
 */
#include "Database/Sqlite/Connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

#include "Database/Sqlite/SqliteError.h"

namespace pelmo::sqlite {

namespace {
// Caches grow with the IN-list queries of every list length seen; past this size the
// idle entries are dropped and prepared again on their next use.
constexpr std::size_t kMaxCachedStatements = 512;
}  // namespace

Connection::Lease::Lease(Statement* statement, bool* busy, std::unique_ptr<Statement> owned)
    : statement_(statement), busy_(busy), owned_(std::move(owned)) {}

// The source's pointers are nulled so that only the new lease resets the statement and clears the
// busy flag.
Connection::Lease::Lease(Lease&& other) noexcept
    : statement_(other.statement_), busy_(other.busy_), owned_(std::move(other.owned_)) {
  other.statement_ = nullptr;
  other.busy_ = nullptr;
}

// `reset` also drops the bindings, so the next user of a cached statement starts with nothing
// bound, including text bound in place. The flag is cleared only after the reset.
Connection::Lease::~Lease() {
  if (statement_ != nullptr) statement_->reset();
  if (busy_ != nullptr) *busy_ = false;
}

Connection::Connection(const std::string& path) : path_(path) {
  // NOMUTEX leaves SQLite without its own lock, so the handle must stay on one thread.
  int rc =
      sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still allocate a handle. Its message is read before the close frees it,
    // and the handle is closed so it does not leak.
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SqliteError(rc, "Cannot open database \"" + path + "\": " + message);
  }
  // With extended codes on, SqliteError carries codes such as SQLITE_CONSTRAINT_UNIQUE rather than
  // only the base code.
  sqlite3_extended_result_codes(db_, 1);
  // The queries write their text literals in double quotes; keep that accepted even where
  // the library was built to refuse it.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 1, nullptr);
  // A rollback undoes rows without lowering SQLite's total of changes, so the hook raises the
  // counter and `dataGeneration` still moves. `this` is the hook's data, which is why Connection
  // cannot be copied.
  sqlite3_rollback_hook(
      db_, [](void* self) { ++static_cast<Connection*>(self)->otherChanges_; }, this);
}

// Clearing the cache first finalizes the cached statements, so the close is not held back by them.
Connection::~Connection() {
  cache_.clear();
  sqlite3_close_v2(db_);
}

namespace {

// "BEGIN", "COMMIT", "SAVEPOINT x", "RELEASE x": a statement that changes no data.
bool beginsOrEndsTransaction(std::string_view sql) {
  // A ';' means several statements, so "BEGIN; DELETE FROM t" counts as a change.
  if (sql.find(';') != std::string_view::npos) return false;
  for (std::string_view word : {"BEGIN", "COMMIT", "END", "SAVEPOINT ", "RELEASE "}) {
    // Compares a case-insensitive prefix: "begin immediate" matches BEGIN. Leading blanks are not
    // skipped, so " BEGIN" counts as a change.
    if (sql.size() >= word.size() &&
        std::equal(word.begin(), word.end(), sql.begin(),
                   [](char a, char b) { return a == std::toupper(static_cast<unsigned char>(b)); }))
      return true;
  }
  return false;
}

}  // namespace

void Connection::exec(std::string_view sql) {
  // Counted before running, so a failing statement still moves the generation.
  if (!beginsOrEndsTransaction(sql)) ++otherChanges_;
  // A string_view need not end in '\0', and sqlite3_exec needs a C string.
  std::string text(sql);
  char* error = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    // SQLite allocates the error text, so it is freed with sqlite3_free after being copied.
    std::string message = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw SqliteError(rc, message);
  }
}

Connection::Lease Connection::prepare(std::string_view sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    // The cache is trimmed only when a new text must be added. Busy entries stay because live
    // leases point into them, so with every entry busy the cache grows past the limit.
    if (cache_.size() >= kMaxCachedStatements)
      std::erase_if(cache_, [](const auto& entry) { return !entry.second.busy; });
    // The statement is prepared before insertion, so a text that fails to prepare throws and
    // leaves no cache entry.
    auto statement = std::make_unique<Statement>(db_, sql);
    it = cache_.emplace(std::string(sql), CacheEntry{std::move(statement), false}).first;
  }
  CacheEntry& entry = it->second;
  // A nested use of the same text gets a fresh statement each time. Its lease has no busy flag, so
  // the cached entry stays marked busy for its first holder.
  if (entry.busy) {
    auto owned = std::make_unique<Statement>(db_, sql);
    Statement* raw = owned.get();
    return Lease(raw, nullptr, std::move(owned));
  }
  // The lease keeps `&entry.busy`. unordered_map nodes do not move on rehash, and only idle
  // entries are erased, so the pointer stays valid.
  entry.busy = true;
  return Lease(entry.statement.get(), &entry.busy, nullptr);
}

int Connection::userVersion() {
  auto statement = prepare("PRAGMA user_version");
  statement->step();
  return static_cast<int>(statement->columnInt64(0));
}

void Connection::setUserVersion(int version) {
  // `exec` counts this statement in `otherChanges_`, because it does not begin or end a
  // transaction.
  exec("PRAGMA user_version = " + std::to_string(version));
}

std::int64_t Connection::changes() const {
  return sqlite3_changes64(db_);
}

bool Connection::inTransaction() const {
  return sqlite3_get_autocommit(db_) == 0;
}

// For example, 5 rows written, 1 rollback and 2 raw statements give 8.
std::uint64_t Connection::dataGeneration() const {
  return static_cast<std::uint64_t>(sqlite3_total_changes64(db_)) + otherChanges_;
}

}  // namespace pelmo::sqlite
