// One prepared SQLite statement: binding by placeholder number, stepping, and reading the
// current row by column index or by column name.
//
// Owns its sqlite3_stmt; the Connection that prepared it must outlive it. Not thread-safe:
// used on the engine thread only. Every failing call throws SqliteError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pelmo::sqlite {

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Placeholders are numbered from 1, as ?1, ?2 ... in the SQL text.
  void bindNull(int index);
  void bindInt64(int index, std::int64_t value);
  void bindDouble(int index, double value);
  void bindText(int index, std::string_view value);
  // The same without a copy: the text must stay in place, unchanged, until the placeholder
  // is bound again or the statement is reset with its bindings dropped (`reset`).
  void bindTextInPlace(int index, std::string_view value);
  int parameterCount() const;

  // Runs one step: true when a row is available, false when the statement is done.
  bool step();
  // Runs the statement to its end, ignoring rows.
  void run();
  // Makes the statement ready to run again and drops every binding.
  void reset() noexcept;
  // Makes the statement ready to run again, keeping the bindings.
  void rewind() noexcept;

  int columnCount() const;
  std::string_view columnName(int column) const;
  // Every column's name, in order (one per column of the result).
  const std::vector<std::string>& columnNames() const;
  // The column's index in the result, or none when the result has no such column.
  std::optional<int> columnIndex(std::string_view name) const;

  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL of the current row.
  int columnType(int column) const;
  std::int64_t columnInt64(int column) const;
  double columnDouble(int column) const;
  std::string_view columnText(int column) const;

  const std::string& sql() const { return sql_; }

 private:
  void check(int rc) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::string sql_;
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  mutable std::unordered_map<std::string, int, NameHash, std::equal_to<>> names_;
  mutable bool namesBuilt_ = false;
  // The result's column names, as of the preparation counted in namesPreparation_.
  mutable std::vector<std::string> columnNames_;
  mutable int namesPreparation_ = -1;
};

}  // namespace pelmo::sqlite
