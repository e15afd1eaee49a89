/*
 * Converts one stored value of a result row into a record field. Only the SQLite storage types
 * that fit the field are accepted; any other type throws SqliteError naming the table and column.
 * A column absent from the result is treated as NULL.
 */
#include "Database/Dao/RowMapping.h"

#include <sqlite3.h>

#include "Database/Sqlite/SqliteError.h"

namespace pelmo::dao::detail {

namespace {

std::string_view typeName(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "an integer";
    case SQLITE_FLOAT:
      return "a real";
    case SQLITE_TEXT:
      return "a text";
    case SQLITE_BLOB:
      return "a blob";
    default:
      return "NULL";
  }
}

int typeAt(const ReadSite& site) {
  // A missing column (index -1) is never asked of the statement: it counts as NULL, so an optional
  // field becomes none.
  return site.index < 0 ? SQLITE_NULL : site.statement.columnType(site.index);
}

}  // namespace

void throwWrongType(const ReadSite& site, std::string_view expected) {
  std::string message = "Column `";
  message += site.column;
  message += "` of `";
  message += site.table;
  message += "` holds ";
  message += typeName(typeAt(site));
  message += " where ";
  message += expected;
  message += " is expected";
  // Example message: Column `QTY` of `OD1_ODR_HIS_ITM` holds a text where an integer is expected,
  // thrown with SQLITE_MISMATCH.
  throw sqlite::SqliteError(SQLITE_MISMATCH, message);
}

void readField(const ReadSite& site, std::optional<std::string>& out) {
  int type = typeAt(site);
  if (type == SQLITE_NULL)
    out.reset();
  else if (type == SQLITE_TEXT)
    out.emplace(site.statement.columnText(site.index));
  else
    throwWrongType(site, "a text");
}

void readField(const ReadSite& site, std::string& out) {
  int type = typeAt(site);
  // Only an absent column gives the empty text; a present NULL falls to the error branch, since a
  // plain string cannot hold none.
  if (site.index < 0)
    out.clear();
  else if (type == SQLITE_TEXT)
    out.assign(site.statement.columnText(site.index));
  else
    throwWrongType(site, "a text");
}

void readField(const ReadSite& site, std::optional<std::int64_t>& out) {
  int type = typeAt(site);
  if (type == SQLITE_NULL)
    out.reset();
  else if (type == SQLITE_INTEGER)
    out = site.statement.columnInt64(site.index);
  else
    throwWrongType(site, "an integer");
}

void readField(const ReadSite& site, std::optional<double>& out) {
  // An integer is also accepted and widened to a real: a stored 5 reads as 5.0.
  int type = typeAt(site);
  if (type == SQLITE_NULL)
    out.reset();
  else if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
    out = site.statement.columnDouble(site.index);
  else
    throwWrongType(site, "a real");
}

void readField(const ReadSite& site, std::optional<bool>& out) {
  // Any nonzero integer reads as true, for example a stored 2; a real or a text stored as a flag
  // is refused.
  int type = typeAt(site);
  if (type == SQLITE_NULL)
    out.reset();
  else if (type == SQLITE_INTEGER)
    out = site.statement.columnInt64(site.index) != 0;
  else
    throwWrongType(site, "a flag");
}

void readField(const ReadSite& site, bool& out) {
  int type = typeAt(site);
  if (site.index < 0)
    out = false;
  else if (type == SQLITE_INTEGER)
    out = site.statement.columnInt64(site.index) != 0;
  else
    throwWrongType(site, "a flag");
}

void readField(const ReadSite& site, std::optional<entity::DateTime>& out) {
  // The range a date-time can take: 100,000,000 days either side of the epoch.
  constexpr std::int64_t kMaxMillis = 8'640'000'000'000'000;
  int type = typeAt(site);
  std::int64_t millis = 0;
  // NULL and a missing column leave millis at 0, the value a none is written as, and reach the
  // converter like any stored number.
  if (type == SQLITE_INTEGER)
    millis = site.statement.columnInt64(site.index);
  else if (type != SQLITE_NULL)
    throwWrongType(site, "a date-time");
  // The range is checked before decoding, so a corrupt number fails with SQLITE_RANGE naming the
  // column instead of being decoded.
  if (millis < -kMaxMillis || millis > kMaxMillis)
    throw sqlite::SqliteError(
        SQLITE_RANGE, "Column `" + std::string(site.column) + "` of `" + std::string(site.table) +
                          "` holds a date-time out of range: " + std::to_string(millis));
  // Stored as an instant: written through the same converter, so the zone round-trips.
  out = DateTimeConverter::decode(millis);
}

}  // namespace pelmo::dao::detail
