// How one column of a table is described: its name and its kind. The kind fixes the SQL
// type in the create statement, NOT NULL, and the type of the record field that holds it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pelmo::schema {

enum class ColumnKind : std::uint8_t {
  Text,         // TEXT, a text or none
  TextNotNull,  // TEXT NOT NULL, always a text
  Integer,      // INTEGER, a 64-bit integer or none
  Real,         // REAL, a double or none
  Flag,         // INTEGER 1/0, a boolean or none; any non-zero value reads as true
  FlagNotNull,  // INTEGER NOT NULL 1/0, always a boolean
  DateTime,     // INTEGER milliseconds since the epoch; none writes 0, NULL reads as the epoch
};

constexpr std::string_view sqlType(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Text:
    case ColumnKind::TextNotNull:
      return "TEXT";
    case ColumnKind::Real:
      return "REAL";
    case ColumnKind::Integer:
    case ColumnKind::Flag:
    case ColumnKind::FlagNotNull:
    case ColumnKind::DateTime:
      return "INTEGER";
  }
  return "TEXT";
}

constexpr bool isNotNull(ColumnKind kind) {
  return kind == ColumnKind::TextNotNull || kind == ColumnKind::FlagNotNull;
}

struct Column {
  std::string_view name;
  ColumnKind kind;
};

struct TableSchema {
  std::string_view name;
  std::string_view primaryKey;
  std::span<const Column> columns;
};

}  // namespace pelmo::schema

// One column entry of a table's column list: X(COLUMN, field, Kind).
#define PELMO_SCHEMA_COLUMN(column, field, kind) \
  ::pelmo::schema::Column{#column, ::pelmo::schema::ColumnKind::kind},
