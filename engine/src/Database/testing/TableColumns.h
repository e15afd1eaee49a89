// Test support: the column names of a stored table, in stored order.
#pragma once

#include <string>
#include <vector>

#include "Database/Sqlite/Connection.h"

namespace pelmo::testing {

inline std::vector<std::string> columnNames(sqlite::Connection& c, const std::string& table) {
  std::vector<std::string> names;
  auto s = c.prepare("SELECT name FROM pragma_table_info(?1)");
  s->bindText(1, table);
  while (s->step()) names.emplace_back(s->columnText(0));
  return names;
}

}  // namespace pelmo::testing
