/*
 * Answers the "report" domain's figure queries by running SQL over the sales tables through
 * executeForMapList and wrapping the rows in a 200 success answer. Each query method reads its
 * parameters through find, text and flag. It turns the date range into two stored time texts with
 * range and binds them as ?1 and ?2, adding ?3 for an item group. invoke dispatches by method
 * name, and the cashier-out report lives in ReportCashierOut.cpp, which reaches the same parameter
 * rules through reportText and reportFlag.
 */
#include "store/Report.h"

#include <sqlite3.h>

#include <stdexcept>

#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Connection.h"
#include "Database/Sqlite/Statement.h"
#include "Util/CommonUtil.h"
#include "pelmo/ApiException.h"

namespace pelmo::store {
namespace {

// Null parameters mean none were given, and a non-map fails with invalid_argument, which the
// facade answers as 500. A key set to null counts as absent, so the caller's default applies to it
// as well.
const Json* find(const Json& params, const char* key) {
  if (params.is_null()) return nullptr;
  if (!params.is_object()) throw std::invalid_argument("The parameters must be a map");
  auto found = params.find(key);
  if (found == params.end() || found->is_null()) return nullptr;
  return &*found;
}

}  // namespace

// These are declared outside the unnamed namespace so that ReportCashierOut.cpp can reach the text
// and flag helpers defined below.
std::optional<std::string> reportText(const Json& params, const char* key);
bool reportFlag(const Json& params, const char* key, bool fallback);

namespace {

// A number under a text key fails rather than being converted, so {"startDate": 20260305} answers
// 500.
std::optional<std::string> text(const Json& params, const char* key) {
  const Json* value = find(params, key);
  if (!value) return std::nullopt;
  if (!value->is_string())
    throw std::invalid_argument(std::string("Parameter \"") + key + "\" must be a text");
  return value->get<std::string>();
}

bool flag(const Json& params, const char* key, bool fallback) {
  const Json* value = find(params, key);
  if (!value) return fallback;
  if (!value->is_boolean())
    throw std::invalid_argument(std::string("Parameter \"") + key + "\" must be a flag");
  return value->get<bool>();
}

// The range's bounds as stored time texts: a missing start is seven days before today.
std::vector<std::string> range(const Json& params) {
  // parseSearchDate's third argument sets how many days back a missing start lies. Both bounds are
  // then compared with FRST_REG_DTTM as inclusive limits.
  const auto start = text(params, "startDate");
  const auto end = text(params, "endDate");
  return {CommonUtil::convertDateForm1(Utils::parseSearchDate(start, true, 7)),
          CommonUtil::convertDateForm1(Utils::parseSearchDate(end, false))};
}

// A sales line has a null, zero or empty CNCL_SNO, and a cancel line has any other value. The
// fragment is fixed text, so appending it never brings caller data into the query.
std::string cancelFilter(bool isSales) {
  return isSales ? " AND (L.CNCL_SNO IS NULL OR L.CNCL_SNO = 0 OR L.CNCL_SNO = '')"
                 : " AND L.CNCL_SNO IS NOT NULL AND L.CNCL_SNO <> 0 AND L.CNCL_SNO <> ''";
}

Json success(Json content) { return Utils::bizResponse(200, "success", std::move(content)); }

// Counts come from the sales header table and amounts from the payment table. A header with
// CNCL_TP_CD 'V' and no link meets both CASEs, so it adds one to salesCount and one to
// refundCount. An 'R' with a link counts only as a sale.
Json summarizeAmounts(const Json& params) {
  const auto bounds = range(params);
  // An ordinary sale has no cancel type at all: it counts as a sale.
  const Json counts = Report::executeForMapList(
      "SELECT "
      "SUM(CASE WHEN COALESCE(CNCL_TP_CD, '') <> 'R' OR CNCL_LNK IS NOT NULL THEN 1 ELSE 0 END) "
      "AS salesCount, "
      "SUM(CASE WHEN (CNCL_TP_CD = 'R' AND CNCL_LNK IS NULL) OR CNCL_TP_CD = 'V' THEN 1 ELSE 0 "
      "END) AS refundCount "
      "FROM SL1_SLS_HIS WHERE FRST_REG_DTTM >= ?1 AND FRST_REG_DTTM <= ?2",
      bounds);
  // Amounts use the absolute TOT_AMT, so a stored refund of -2000 adds 2000 to refundAmount. Lines
  // with STAT_CD '99' are left out of both sums.
  const Json sums = Report::executeForMapList(
      "SELECT "
      "SUM(CASE WHEN APRVL_TP_CD IN ('2','4','5','7','12') THEN 0 ELSE ABS(TOT_AMT) END) "
      "AS salesAmount, "
      "SUM(CASE WHEN APRVL_TP_CD IN ('2','4','5','7','12') THEN ABS(TOT_AMT) ELSE 0 END) "
      "AS refundAmount "
      "FROM SL1_SLS_ACC_HIS WHERE FRST_REG_DTTM >= ?1 AND FRST_REG_DTTM <= ?2 "
      "AND COALESCE(STAT_CD, '') <> '99'",
      bounds);
  // An aggregate without GROUP BY always yields one row, so at(0) exists. Over no rows SUM gives
  // NULL, which reads as 0 here.
  auto whole = [](const Json& rows, const char* key) -> std::int64_t {
    const Json& value = rows.at(0)[key];
    return value.is_number() ? value.get<std::int64_t>() : 0;
  };
  auto real = [](const Json& rows, const char* key) -> double {
    const Json& value = rows.at(0)[key];
    return value.is_number() ? value.get<double>() : 0.0;
  };
  return success(Json{{"salesCount", whole(counts, "salesCount")},
                      {"salesAmount", real(sums, "salesAmount")},
                      {"refundCount", whole(counts, "refundCount")},
                      {"refundAmount", real(sums, "refundAmount")}});
}

// Quantities and supply amounts are summed as absolute values per group, so the cancel side
// (isSales false) shows positive totals. A group with no lines in the range does not appear.
Json summarizeByItemGroups(const Json& params) {
  const bool isSales = flag(params, "isSales", true);
  const auto bounds = range(params);
  return success(Report::executeForMapList(
      "SELECT G.ITM_GRP_ID AS itemGroupId, G.ITM_GRP_NM AS itemGroupName, "
      "SUM(ABS(L.QTY)) AS totalQty, SUM(ABS(L.SPLY_AMT)) AS totalAmount "
      "FROM SL1_SLS_HIS_ITM L JOIN IT1_ITM I ON I.ITM_ID = L.ITM_ID "
      "JOIN IT1_ITM_GRP G ON G.ITM_GRP_ID = I.ITM_GRP_ID "
      "WHERE L.FRST_REG_DTTM >= ?1 AND L.FRST_REG_DTTM <= ?2" +
          cancelFilter(isSales) + " GROUP BY G.ITM_GRP_ID ORDER BY G.ITM_GRP_ID",
      bounds));
}

Json summarizeByItems(const Json& params) {
  const bool isSales = flag(params, "isSales", true);
  const auto group = text(params, "itemGroupId");
  auto values = range(params);
  std::string query =
      "SELECT I.ITM_ID AS itemId, I.ITM_NM AS itemName, I.SELL_PRICE AS price, "
      "I.BARCD AS barcode, I.IMG_URL AS imageUri, SUM(ABS(L.QTY)) AS totalQty, "
      "SUM(ABS(L.SPLY_AMT)) AS totalAmount "
      "FROM SL1_SLS_HIS_ITM L JOIN IT1_ITM I ON I.ITM_ID = L.ITM_ID "
      "WHERE L.FRST_REG_DTTM >= ?1 AND L.FRST_REG_DTTM <= ?2" +
      cancelFilter(isSales);
  // Only an item group adds a placeholder, bound as ?3 right after the two bounds, so its value
  // never enters the query text.
  if (group) {
    query += " AND I.ITM_GRP_ID = ?3";
    values.push_back(*group);
  }
  query += " GROUP BY I.ITM_ID ORDER BY I.ITM_ID";
  return success(Report::executeForMapList(query, values));
}

}  // namespace

std::optional<std::string> reportText(const Json& params, const char* key) {
  return text(params, key);
}
bool reportFlag(const Json& params, const char* key, bool fallback) {
  return flag(params, key, fallback);
}

// Each value binds as text at position index+1, matching ?1, ?2 and so on in the query.
Json Report::executeForMapList(const std::string& query, const std::vector<std::string>& values) {
  auto statement = posDatabaseSlot.get().database().prepare(query);
  for (std::size_t i = 0; i < values.size(); ++i)
    statement->bindText(static_cast<int>(i + 1), values[i]);
  Json rows = Json::array();
  while (statement->step()) {
    Json row = Json::object();
    for (int column = 0; column < statement->columnCount(); ++column) {
      const std::string name(statement->columnName(column));
      // Integers become whole numbers, reals become doubles and NULL becomes null. Every other
      // column type is read as text.
      switch (statement->columnType(column)) {
        case SQLITE_INTEGER: row[name] = statement->columnInt64(column); break;
        case SQLITE_FLOAT: row[name] = statement->columnDouble(column); break;
        case SQLITE_NULL: row[name] = nullptr; break;
        default: row[name] = std::string(statement->columnText(column)); break;
      }
    }
    rows.push_back(std::move(row));
  }
  // The statement is reset once the rows run out.
  statement->reset();
  return rows;
}

// Only these four names are answered, and the cashier-out coroutine is handed back as the Answer.
// Any other name fails with 501.
Domain::Answer Report::invoke(const std::string& method, const Json& params) {
  if (method == "summarizeAmounts") return summarizeAmounts(params);
  if (method == "summarizeByItemGroups") return summarizeByItemGroups(params);
  if (method == "summarizeByItems") return summarizeByItems(params);
  if (method == "cashierOutReport") return cashierOutReport(params);
  throw ApiException(501, "Not implemented");
}

}  // namespace pelmo::store
