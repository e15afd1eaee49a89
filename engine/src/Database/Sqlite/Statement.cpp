/*
 * Wraps one sqlite3_stmt prepared from its own copy of the SQL text. Binding, stepping and column
 * reads go through it, and every failing call becomes a SqliteError with SQLite's message. Column
 * names are cached per preparation count, so a statement SQLite prepares again after a schema
 * change reports the new names. A name-to-index map is built on first use. `reset` drops the
 * bindings, while `rewind` keeps them for another run.
 */
#include "Database/Sqlite/Statement.h"

#include <sqlite3.h>

#include "Database/Sqlite/SqliteError.h"

namespace pelmo::sqlite {

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db), sql_(sql) {
  const char* tail = nullptr;
  // The length is passed explicitly. PERSISTENT tells SQLite the statement will be kept and
  // reused, as the connection cache does.
  int rc = sqlite3_prepare_v3(db_, sql_.data(), static_cast<int>(sql_.size()),
                              SQLITE_PREPARE_PERSISTENT, &stmt_, &tail);
  if (rc != SQLITE_OK) {
    // The message is read before finalizing. On failure `stmt_` may be null, which
    // sqlite3_finalize accepts.
    std::string message = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt_);
    throw SqliteError(rc, message + " in \"" + sql_ + "\"");
  }
  // Text holding only blanks or comments prepares without error but gives no statement. Throwing
  // here means every Statement holds one.
  if (stmt_ == nullptr) throw SqliteError(SQLITE_MISUSE, "Empty statement \"" + sql_ + "\"");
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

void Statement::check(int rc) const {
  // Each bind goes through here, so an index of 0 or past `parameterCount` throws SQLite's range
  // error.
  if (rc != SQLITE_OK) throw SqliteError(rc, sqlite3_errmsg(db_));
}

void Statement::bindNull(int index) {
  check(sqlite3_bind_null(stmt_, index));
}

void Statement::bindInt64(int index, std::int64_t value) {
  check(sqlite3_bind_int64(stmt_, index, value));
}

void Statement::bindDouble(int index, double value) {
  check(sqlite3_bind_double(stmt_, index, value));
}

void Statement::bindText(int index, std::string_view value) {
  // TRANSIENT makes SQLite copy the text, so the caller's buffer may go away after the call.
  check(
      sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bindTextInPlace(int index, std::string_view value) {
  // STATIC makes SQLite keep only the pointer, which is why this bind carries the header's
  // lifetime rule.
  check(sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8));
}

int Statement::parameterCount() const {
  return sqlite3_bind_parameter_count(stmt_);
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The failed step's message is taken first, then the statement is reset so it can run again
  // after the throw.
  std::string message = sqlite3_errmsg(db_);
  sqlite3_reset(stmt_);
  throw SqliteError(rc, message);
}

void Statement::run() {
  // Rows are stepped past and discarded; an error throws out of `step`.
  while (step()) {
  }
}

void Statement::reset() noexcept {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

void Statement::rewind() noexcept {
  sqlite3_reset(stmt_);
}

int Statement::columnCount() const {
  return sqlite3_column_count(stmt_);
}

const std::vector<std::string>& Statement::columnNames() const {
  // Asked for by every result read into a record. The names stay what they are until SQLite
  // prepares the statement again (after a schema change), so they are read once per
  // preparation.
  const int preparation = sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0);
  if (preparation != namesPreparation_) {
    const int count = columnCount();
    columnNames_.clear();
    columnNames_.reserve(static_cast<std::size_t>(count));
    bool whole = true;
    for (int i = 0; i < count; ++i) {
      const char* name = sqlite3_column_name(stmt_, i);
      whole = whole && name != nullptr;  // out of memory: read again next time
      columnNames_.emplace_back(name ? name : "");
    }
    // -1 makes an incomplete read count as unread, so the next call tries again.
    namesPreparation_ = whole ? preparation : -1;
  }
  return columnNames_;
}

std::string_view Statement::columnName(int column) const {
  const std::vector<std::string>& names = columnNames();
  // Out-of-range indexes, such as -1 or one past the last column, give an empty view.
  if (column < 0 || static_cast<std::size_t>(column) >= names.size()) return {};
  return names[static_cast<std::size_t>(column)];
}

std::optional<int> Statement::columnIndex(std::string_view name) const {
  // Built once from `columnName` and kept. For duplicate names, `emplace` keeps the first index,
  // so "SELECT a, a" maps "a" to 0.
  if (!namesBuilt_) {
    for (int i = 0, n = columnCount(); i < n; ++i) names_.emplace(std::string(columnName(i)), i);
    namesBuilt_ = true;
  }
  auto it = names_.find(name);
  if (it == names_.end()) return std::nullopt;
  return it->second;
}

int Statement::columnType(int column) const {
  // Column reads describe the current row, so they are meaningful only after `step` returned true.
  return sqlite3_column_type(stmt_, column);
}

std::int64_t Statement::columnInt64(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

double Statement::columnDouble(int column) const {
  return sqlite3_column_double(stmt_, column);
}

std::string_view Statement::columnText(int column) const {
  // The text is fetched before its byte count so the size matches the converted text. A NULL value
  // gives an empty view, and the view lasts until the next step or reset.
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  int size = sqlite3_column_bytes(stmt_, column);
  if (text == nullptr) return {};
  return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)};
}

}  // namespace pelmo::sqlite
