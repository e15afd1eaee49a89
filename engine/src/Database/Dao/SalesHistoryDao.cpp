/*
 * Runs the sale header queries against SL1_SLS_HIS and its business-day view, binding the
 * arguments to ?1, ?2 through the AbstractDao helpers. Every query that returns whole headers
 * passes through normalized, so callers never see an unset cancelTypeCode.
 */
#include "Database/Dao/SalesHistoryDao.h"

namespace pelmo::dao {

// A NULL CNCL_TP_CD reads back as an unset optional; emplace gives it the default empty value, so
// a stored header compares equal to a freshly built one.
std::optional<entity::SalesHistory> SalesHistoryDao::normalized(std::optional<SalesHistory> sale) {
  if (sale && !sale->cancelTypeCode) sale->cancelTypeCode.emplace();
  return sale;
}

std::vector<entity::SalesHistory> SalesHistoryDao::normalized(std::vector<SalesHistory> sales) {
  for (SalesHistory& sale : sales)
    if (!sale.cancelTypeCode) sale.cancelTypeCode.emplace();
  return sales;
}

std::optional<entity::SalesHistory> SalesHistoryDao::findByKey(const std::string& commonDate,
                                                               std::int64_t saleSerialNumber) {
  return normalized(querySingle("SELECT * FROM SL1_SLS_HIS WHERE COM_DT = ?1 AND SL_SNO = ?2",
                                commonDate, saleSerialNumber));
}

std::optional<entity::SalesHistory> SalesHistoryDao::findById(const std::string& id) {
  return normalized(querySingle("SELECT * FROM SL1_SLS_HIS WHERE ID = ?1", id));
}

std::vector<entity::SalesHistory> SalesHistoryDao::findAllByDate(const std::string& commonDate) {
  return normalized(queryList("SELECT * FROM SL1_SLS_HIS WHERE COM_DT = ?1", commonDate));
}

std::int64_t SalesHistoryDao::countByDate(const std::string& commonDate) {
  // COUNT(*) yields one row even on an empty day, so the fallback 0 only covers a missing result.
  return queryNumber("SELECT COUNT(*) FROM SL1_SLS_HIS WHERE COM_DT = ?1", commonDate).value_or(0);
}

bool SalesHistoryDao::existsByKey(const std::string& commonDate, std::int64_t saleSerialNumber) {
  // Only whether a row comes back matters; LIMIT 1 stops at the first match.
  return queryNumber("SELECT 1 FROM SL1_SLS_HIS WHERE COM_DT = ?1 AND SL_SNO = ?2 LIMIT 1",
                     commonDate, saleSerialNumber)
      .has_value();
}

std::optional<std::int64_t> SalesHistoryDao::findHighestSerialNumberByDate(
    const std::string& commonDate) {
  return queryNumber("SELECT MAX(SL_SNO) FROM SL1_SLS_HIS WHERE COM_DT = ?1", commonDate);
}

std::vector<entity::SalesHistory> SalesHistoryDao::findByCancelLinkId(
    const std::string& cancelLink) {
  // The equality test never matches a NULL CNCL_TP_CD, so unlinked sales stay out even of a search
  // for the empty text.
  return normalized(queryList("SELECT * FROM SL1_SLS_HIS WHERE CNCL_LNK = ?1", cancelLink));
}

std::vector<entity::SalesHistory> SalesHistoryDao::findAllByCreationDate(const std::string& from,
                                                                         const std::string& to) {
  // A row with NULL FRST_REG_DTTM fails both comparisons and is skipped; a row stamped exactly on
  // a bound, such as 20240102000000000, is kept.
  return normalized(queryList(
      "SELECT * FROM SL1_SLS_HIS WHERE FRST_REG_DTTM >= ?1 AND FRST_REG_DTTM <= ?2", from, to));
}

std::vector<entity::SalesHistory> SalesHistoryDao::findAllByCreationDateNotCancel(
    const std::string& from, const std::string& to) {
  return normalized(
      queryList("SELECT * FROM SL1_SLS_HIS WHERE FRST_REG_DTTM >= ?1 AND FRST_REG_DTTM <= ?2 AND "
                "TOT_AMT>=0",
                from, to));
}

std::vector<entity::SalesHistoryDate> SalesHistoryDao::findAllDate() {
  // The view rows are a different entity, so they skip normalized.
  return queryList<entity::SalesHistoryDate>("SELECT * FROM SL1_SLS_HIS_COM_DT");
}

std::vector<entity::SalesHistory> SalesHistoryDao::findAllNotSynced() {
  return normalized(queryList(
      "SELECT * FROM SL1_SLS_HIS WHERE SYNCD_YN IS NULL OR SYNCD_YN = 0 ORDER BY FRST_REG_DTTM "
      "DESC"));
}

std::vector<entity::SalesHistory> SalesHistoryDao::findAllSynced() {
  return normalized(queryList("SELECT * FROM SL1_SLS_HIS WHERE SYNCD_YN = 1"));
}

}  // namespace pelmo::dao
