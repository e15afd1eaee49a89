// Mapping between records and statement rows.
//
// Writing binds every field, in column order, to consecutive placeholders: a none becomes
// NULL, a flag 1 or 0, a date-time its milliseconds since the epoch (none gives 0).
// Reading looks every column up by name once per result (a column the result lacks reads as
// none; result columns the record does not know are ignored) and converts each value; a
// stored value of the wrong type, or NULL where the record cannot hold none, throws
// SqliteError naming the table and the column, and fails the whole query.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Database/Entity/EntityFields.h"
#include "Database/Sqlite/Statement.h"
#include "Util/DateTimeConverter.h"

namespace pelmo::dao {

namespace detail {

// A record's texts are bound in place: the record outlives each run of its statement, and
// the statement drops its bindings when its lease ends. A large list write copies nothing.
inline void bindField(sqlite::Statement& s, int i, const std::optional<std::string>& v) {
  if (v)
    s.bindTextInPlace(i, *v);
  else
    s.bindNull(i);
}
inline void bindField(sqlite::Statement& s, int i, const std::string& v) {
  s.bindTextInPlace(i, v);
}
inline void bindField(sqlite::Statement& s, int i, const std::optional<std::int64_t>& v) {
  if (v)
    s.bindInt64(i, *v);
  else
    s.bindNull(i);
}
inline void bindField(sqlite::Statement& s, int i, const std::optional<double>& v) {
  if (v)
    s.bindDouble(i, *v);
  else
    s.bindNull(i);
}
inline void bindField(sqlite::Statement& s, int i, const std::optional<bool>& v) {
  if (v)
    s.bindInt64(i, *v ? 1 : 0);
  else
    s.bindNull(i);
}
inline void bindField(sqlite::Statement& s, int i, bool v) {
  s.bindInt64(i, v ? 1 : 0);
}
inline void bindField(sqlite::Statement& s, int i, const std::optional<entity::DateTime>& v) {
  s.bindInt64(i, DateTimeConverter::encode(v));
}

// Context of one value being read, for the error message.
struct ReadSite {
  const sqlite::Statement& statement;
  int index;  // -1: the result has no such column
  std::string_view table;
  std::string_view column;
};

[[noreturn]] void throwWrongType(const ReadSite& site, std::string_view expected);

void readField(const ReadSite& site, std::optional<std::string>& out);
void readField(const ReadSite& site, std::string& out);
void readField(const ReadSite& site, std::optional<std::int64_t>& out);
void readField(const ReadSite& site, std::optional<double>& out);
void readField(const ReadSite& site, std::optional<bool>& out);
void readField(const ReadSite& site, bool& out);
void readField(const ReadSite& site, std::optional<entity::DateTime>& out);

}  // namespace detail

// Binds the record's fields to the placeholders first, first + 1, ..., its texts in place:
// the record must stay unchanged until the statement's lease ends.
template <class R>
void bindRecord(sqlite::Statement& statement, const R& record, int first = 1) {
  int index = first;
  R::forEachField(record, [&](const auto& field) { detail::bindField(statement, index++, field); });
}

// Binds the record's primary-key field to one placeholder.
template <class R>
void bindKey(sqlite::Statement& statement, const R& record, int placeholder) {
  constexpr std::size_t key = [] {
    for (std::size_t i = 0; i < R::kColumns.size(); ++i)
      if (R::kColumns[i].name == R::kPrimaryKey) return i;
    return R::kColumns.size();
  }();
  static_assert(key < R::kColumns.size(), "the record's table has no primary-key column");
  std::size_t index = 0;
  R::forEachField(record, [&](const auto& field) {
    if (index++ == key) detail::bindField(statement, placeholder, field);
  });
}

// Reads records of type R from the rows of one result.
template <class R>
class RecordReader {
 public:
  explicit RecordReader(const sqlite::Statement& statement) {
    // The table's own columns in their declared order (a "SELECT *") are found by position;
    // from the first column out of place on, by name.
    const std::vector<std::string>& names = statement.columnNames();
    bool inPlace = true;
    for (std::size_t i = 0; i < R::kColumns.size(); ++i) {
      const int at = static_cast<int>(i);
      inPlace = inPlace && i < names.size() && names[i] == R::kColumns[i].name;
      index_[i] = inPlace ? at : statement.columnIndex(R::kColumns[i].name).value_or(-1);
    }
  }

  R read(const sqlite::Statement& statement) const {
    R record;
    std::size_t i = 0;
    R::forEachField(record, [&](auto& field) {
      detail::readField({statement, index_[i], R::kTableName, R::kColumns[i].name}, field);
      ++i;
    });
    return record;
  }

 private:
  std::array<int, R::kColumns.size()> index_{};
};

}  // namespace pelmo::dao
