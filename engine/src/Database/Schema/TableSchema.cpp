/*
 * Turns a TableSchema into CREATE TABLE IF NOT EXISTS text, with the columns in listed order and
 * one primary key column.
 */
#include "Database/Schema/TableSchema.h"

namespace pelmo::schema {

std::string createTableStatement(const TableSchema& table) {
  std::string sql = "CREATE TABLE IF NOT EXISTS `";
  sql += table.name;
  sql += "` (";
  for (const Column& column : table.columns) {
    sql += '`';
    sql += column.name;
    sql += "` ";
    sql += sqlType(column.kind);
    if (isNotNull(column.kind)) sql += " NOT NULL";
    // Each column ends with ", ", which the PRIMARY KEY clause after the loop follows.
    sql += ", ";
  }
  sql += "PRIMARY KEY (`";
  sql += table.primaryKey;
  sql += "`))";
  return sql;
}

}  // namespace pelmo::schema
