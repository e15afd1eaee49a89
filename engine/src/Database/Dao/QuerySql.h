// SQL texts of the access objects: the shared writes of a table and the spreading of IN
// lists into numbered placeholders.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "Database/Schema/Column.h"

namespace pelmo::dao {

class QuerySql {
 public:
  // The place of a list argument in a query's text: "... WHERE ID IN (?*)".
  static constexpr std::string_view kListMarker = "?*";

  // Replaces the j-th list marker with one placeholder per element of the j-th list,
  // numbered after the query's `otherCount` other parameters and the earlier lists' elements,
  // joined by "," ("?3,?4"); an empty list leaves nothing, so "IN ()" matches no row.
  static std::string expandLists(std::string_view sql, std::size_t otherCount,
                                 std::span<const std::size_t> listSizes);

  // INSERT OR REPLACE of every column, placeholders ?1..?n in column order.
  static std::string insertOrReplace(const schema::TableSchema& table);
  // Plain INSERT of every column: a row whose key or unique index is taken fails.
  static std::string insert(const schema::TableSchema& table);
  // UPDATE OR ABORT of every column (?1..?n) where the key equals ?(n+1).
  static std::string updateOrAbort(const schema::TableSchema& table);
  // DELETE where the key equals ?1.
  static std::string deleteByKey(const schema::TableSchema& table);
};

}  // namespace pelmo::dao
