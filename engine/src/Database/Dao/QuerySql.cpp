/*
 * Builds the SQL texts the access objects run. The shared insert, update and delete of a table's
 * schema get one numbered placeholder per column. Each list marker is spread into as many numbered
 * placeholders as its list has elements.
 */
#include "Database/Dao/QuerySql.h"

#include <stdexcept>

namespace pelmo::dao {

std::string QuerySql::expandLists(std::string_view sql, std::size_t otherCount,
                                  std::span<const std::size_t> listSizes) {
  std::string out;
  out.reserve(sql.size() + 8 * listSizes.size());
  // Example: with otherCount 1, lists {1, 3} and two markers, the first marker becomes "?2" and
  // the second "?3,?4,?5". The number of markers must equal listSizes.size(), or
  // std::invalid_argument is thrown.
  std::size_t next = otherCount + 1;
  std::size_t list = 0;
  std::size_t pos = 0;
  for (std::size_t found; (found = sql.find(kListMarker, pos)) != std::string_view::npos;) {
    if (list == listSizes.size())
      throw std::invalid_argument("More list places than list arguments in: " + std::string(sql));
    out.append(sql.substr(pos, found - pos));
    for (std::size_t i = 0; i < listSizes[list]; ++i) {
      if (i > 0) out += ',';
      out += '?';
      out += std::to_string(next++);
    }
    ++list;
    pos = found + kListMarker.size();
  }
  if (list != listSizes.size())
    throw std::invalid_argument("Fewer list places than list arguments in: " + std::string(sql));
  out.append(sql.substr(pos));
  return out;
}

namespace {

void appendName(std::string& sql, std::string_view name) {
  sql += '`';
  sql += name;
  sql += '`';
}

}  // namespace

std::string QuerySql::insertOrReplace(const schema::TableSchema& table) {
  // insert() begins with "INSERT INTO", so dropping its first six characters ("INSERT") and
  // prefixing "INSERT OR REPLACE" gives "INSERT OR REPLACE INTO ..." with the same columns and
  // placeholders.
  return "INSERT OR REPLACE" + insert(table).substr(6);
}

std::string QuerySql::insert(const schema::TableSchema& table) {
  std::string sql = "INSERT INTO ";
  appendName(sql, table.name);
  sql += " (";
  std::string values;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) {
      sql += ',';
      values += ',';
    }
    appendName(sql, table.columns[i].name);
    values += '?' + std::to_string(i + 1);
  }
  return sql + ") VALUES (" + values + ")";
}

std::string QuerySql::updateOrAbort(const schema::TableSchema& table) {
  std::string sql = "UPDATE OR ABORT ";
  appendName(sql, table.name);
  sql += " SET ";
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) sql += ',';
    appendName(sql, table.columns[i].name);
    sql += " = ?" + std::to_string(i + 1);
  }
  sql += " WHERE ";
  appendName(sql, table.primaryKey);
  // The key's placeholder comes after the columns' placeholders: with 3 columns the SET part uses
  // ?1..?3 and the key is bound to ?4.
  return sql + " = ?" + std::to_string(table.columns.size() + 1);
}

std::string QuerySql::deleteByKey(const schema::TableSchema& table) {
  std::string sql = "DELETE FROM ";
  appendName(sql, table.name);
  sql += " WHERE ";
  appendName(sql, table.primaryKey);
  return sql + " = ?1";
}

}  // namespace pelmo::dao
