// The create statement of a described table:
//   CREATE TABLE IF NOT EXISTS `T` (`A` TEXT, `B` INTEGER NOT NULL, PRIMARY KEY (`A`))
#pragma once

#include <string>

#include "Database/Schema/Column.h"

namespace pelmo::schema {

std::string createTableStatement(const TableSchema& table);

}  // namespace pelmo::schema
