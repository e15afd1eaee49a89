// Access object of `BI1_DAILY_RPT_HIS_PAYMENTS`, the daily report rows per payment section: the
// shared writes (insert or replace, update by `ID` with abort, delete by `ID`, and all three
// list forms) and the queries of the report logic and the upload.
//
// Insert or replace also removes a stored row of another `ID` that holds the same terminal,
// business day, serial and payment section (the unique index): callers number a new row after
// the day's stored ones so that an insert never silently replaces one. The single-row query
// leaves the terminal out, so two terminals' rows of one key make it fail.
//
// Engine thread only; SQLite failures pass through as SqliteError.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/DailyReportHistoryPayments.h"

namespace pelmo::dao {

class DailyReportHistoryPaymentsDao : public AbstractDao<entity::DailyReportHistoryPayments> {
 public:
  using Report = entity::DailyReportHistoryPayments;

  DailyReportHistoryPaymentsDao(std::shared_ptr<sqlite::Connection> database,
                                const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  // One row or none, whatever the name says.
  std::optional<Report> findAllByCommonDateAndCommonSerialNumberAndPaymentSectionCode(
      const std::string& commonDate, std::int64_t commonSerialNumber,
      const std::string& paymentSectionCode) {
    return querySingle(
        "SELECT * FROM BI1_DAILY_RPT_HIS_PAYMENTS WHERE COM_DT = ?1  AND COM_SNO =  ?2 AND "
        "PAY_SEC_CD  = ?3",
        commonDate, commonSerialNumber, paymentSectionCode);
  }
  std::vector<Report> findAllByCommonDateAndStateCode(const std::string& commonDate,
                                                      const std::string& excludedStateCode) {
    return queryList(
        "SELECT * FROM BI1_DAILY_RPT_HIS_PAYMENTS WHERE COM_DT = ?1 AND STAT_CD !=  ?2", commonDate,
        excludedStateCode);
  }
  std::vector<Report> findAllByCommonDateAndPaymentSectionCodeAndStateCode(
      const std::string& commonDate, const std::string& paymentSectionCode,
      const std::string& excludedStateCode) {
    return queryList(
        "SELECT * FROM BI1_DAILY_RPT_HIS_PAYMENTS WHERE COM_DT = ?1 AND PAY_SEC_CD  = ?2 AND  "
        "STAT_CD !=  ?3",
        commonDate, paymentSectionCode, excludedStateCode);
  }
  // Rows not yet uploaded (a NULL flag counts as neither), oldest registration first.
  std::vector<Report> findAllBySynchronizedYnNot() {
    return queryList(
        "SELECT * FROM BI1_DAILY_RPT_HIS_PAYMENTS WHERE SYNCD_YN <> 1 ORDER BY FRST_REG_DTTM ASC");
  }
  std::vector<Report> findAllBySynchronizedYn() {
    return queryList("SELECT * FROM BI1_DAILY_RPT_HIS_PAYMENTS WHERE SYNCD_YN = 1");
  }
};

}  // namespace pelmo::dao
