// The schema of the POS database at version 30: 59 tables, 22 indexes and one view, and the
// statements that create them, in the order in which they must run (tables first, then the
// indexes, then the view).
#pragma once

#include <string>
#include <vector>

#include "Database/Schema/Column.h"

namespace pelmo::schema {

class PosSchema {
 public:
  static constexpr int kVersion = 30;

  static const std::vector<TableSchema>& tables();
  static const std::vector<std::string>& indexStatements();
  static std::string viewStatement();
  // All 82 statements in order.
  static std::vector<std::string> createStatements();
};

}  // namespace pelmo::schema
