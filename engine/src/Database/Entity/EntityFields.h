// The field types of records, one per column kind, and the macros that turn a table's
// column list into a record: its fields, its column descriptions and a field visitor.
//
// A table's column list is one X-macro, X(COLUMN, field, Kind), written once beside its
// record. `PELMO_ENTITY` expands it into
//   kTableName, kPrimaryKey, kColumns    the description the schema and the SQL are built from
//   schema()                             the same as a TableSchema
//   forEachField(record, visit)          visit(field) for every field in column order
// so the create statement, the record's fields and its row mapping cannot disagree.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Database/Schema/Column.h"
#include "Util/Clock.h"

namespace pelmo::entity {

// A date-time column's value, a local date-time; stored as milliseconds since the epoch.
using DateTime = LocalDateTime;

template <schema::ColumnKind K>
struct FieldTypeOf;
template <>
struct FieldTypeOf<schema::ColumnKind::Text> {
  using type = std::optional<std::string>;
};
template <>
struct FieldTypeOf<schema::ColumnKind::TextNotNull> {
  using type = std::string;
};
template <>
struct FieldTypeOf<schema::ColumnKind::Integer> {
  using type = std::optional<std::int64_t>;
};
template <>
struct FieldTypeOf<schema::ColumnKind::Real> {
  using type = std::optional<double>;
};
template <>
struct FieldTypeOf<schema::ColumnKind::Flag> {
  using type = std::optional<bool>;
};
template <>
struct FieldTypeOf<schema::ColumnKind::FlagNotNull> {
  using type = bool;
};
template <>
struct FieldTypeOf<schema::ColumnKind::DateTime> {
  using type = std::optional<DateTime>;
};

template <schema::ColumnKind K>
using FieldOf = typename FieldTypeOf<K>::type;

}  // namespace pelmo::entity

#define PELMO_ENTITY_FIELD(column, field, kind) \
  ::pelmo::entity::FieldOf<::pelmo::schema::ColumnKind::kind> field{};
#define PELMO_ENTITY_VISIT(column, field, kind) visit(self.field);

#define PELMO_ENTITY(table, columnList, primaryKey)                                     \
  columnList(PELMO_ENTITY_FIELD) static constexpr std::string_view kTableName = #table; \
  static constexpr std::string_view kPrimaryKey = primaryKey;                           \
  static constexpr auto kColumns =                                                      \
      std::to_array<::pelmo::schema::Column>({columnList(PELMO_SCHEMA_COLUMN)});        \
  static constexpr ::pelmo::schema::TableSchema schema() {                              \
    return {kTableName, kPrimaryKey, kColumns};                                         \
  }                                                                                     \
  template <class Self, class Visit>                                                    \
  static void forEachField(Self& self, Visit&& visit) {                                 \
    columnList(PELMO_ENTITY_VISIT)                                                      \
  }
