// Access object of `BI1_CDRW_CASH_IO_HIS`, the cash movements of the drawers: the shared writes
// (insert or replace, update by `ID` with abort, delete by `ID`; list insert and delete) and the
// queries of the cashier logic, the daily report and the upload.
//
// Insert or replace also removes a stored row of another `ID` that holds the same business day
// and serial (the unique index): callers number a new movement after the day's stored ones so
// that an insert never silently replaces one.
//
// Engine thread only; SQLite failures pass through as SqliteError.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/CashdrawCashInOutHistory.h"

namespace pelmo::dao {

class CashdrawCashInOutHistoryDao : public AbstractDao<entity::CashdrawCashInOutHistory> {
 public:
  using Movement = entity::CashdrawCashInOutHistory;

  CashdrawCashInOutHistoryDao(std::shared_ptr<sqlite::Connection> database,
                              const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  std::optional<Movement> findByCommonDateAndCommonSerialNumber(const std::string& commonDate,
                                                                std::int64_t commonSerialNumber) {
    return querySingle("SELECT * FROM BI1_CDRW_CASH_IO_HIS WHERE COM_DT = ?1 AND COM_SNO = ?2",
                       commonDate, commonSerialNumber);
  }
  std::vector<Movement> findAllBySynchronizedYn(bool synchronizedYn) {
    return queryList("SELECT * FROM BI1_CDRW_CASH_IO_HIS WHERE SYNCD_YN = ?1", synchronizedYn);
  }
  // The day's movements in every state, deleted ones included.
  std::vector<Movement> findAllByCommonDate(const std::string& commonDate) {
    return queryList("SELECT * FROM BI1_CDRW_CASH_IO_HIS WHERE COM_DT = ?1", commonDate);
  }
  // The movement of one sale payment; two movements with the link fail the query.
  std::optional<Movement> findOrderBySalesLink(const std::string& salesLink) {
    return querySingle("SELECT * FROM BI1_CDRW_CASH_IO_HIS WHERE SLS_LNK = ?1", salesLink);
  }
  // The day's movements of one in/out type whose state is not `excludedStateCode` (and not
  // NULL).
  std::vector<Movement> findAllByCommonDateAndStateCodeAndInOutTypeCode(
      const std::string& commonDate, const std::string& excludedStateCode,
      const std::string& inOutTypeCode) {
    return queryList(
        "SELECT * FROM BI1_CDRW_CASH_IO_HIS WHERE COM_DT = ?1 AND  STAT_CD != ?2 AND IO_TP_CD =?3",
        commonDate, excludedStateCode, inOutTypeCode);
  }
  // A drawer's movements registered within [from, to], both ends included.
  std::vector<Movement> findAllByCashdrawSectionCodeAndFirstRegistrationDatetimeAndStateCode(
      const std::string& cashdrawSectionCode, const std::string& from, const std::string& to,
      const std::string& excludedStateCode) {
    return queryList(
        "SELECT * FROM BI1_CDRW_CASH_IO_HIS WHERE CDRW_SEC_CD = ?1 AND FRST_REG_DTTM >=  ?2 AND "
        "FRST_REG_DTTM <=  ?3   AND  STAT_CD != ?4",
        cashdrawSectionCode, from, to, excludedStateCode);
  }
  // As above, limited to the listed in/out types (?5 onward; an empty list matches nothing).
  std::vector<Movement>
  findAllByCashdrawSectionCodeAndFirstRegistrationDatetimeAndStateCodeAndInOutTypeCode(
      const std::string& cashdrawSectionCode, const std::string& from, const std::string& to,
      const std::string& excludedStateCode, const std::vector<std::string>& inOutTypeCodes) {
    return queryList(
        "SELECT * FROM BI1_CDRW_CASH_IO_HIS WHERE CDRW_SEC_CD = ?1 AND FRST_REG_DTTM >=  ?2 AND "
        "FRST_REG_DTTM <=  ?3   AND  STAT_CD != ?4 AND IO_TP_CD IN (?*)",
        cashdrawSectionCode, from, to, excludedStateCode, inOutTypeCodes);
  }
};

}  // namespace pelmo::dao
