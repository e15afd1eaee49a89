// Access object of `BI1_DAILY_RPT_HIS`, the terminal's daily report rows: the shared writes
// (insert or replace, update by `ID` with abort, delete by `ID`; list delete) and the queries of
// the report logic and the upload.
//
// Insert or replace also removes a stored row of another `ID` that holds the same terminal,
// business day and serial (the unique index): callers number a new report after the day's
// stored ones so that an insert never silently replaces one. The single-row query leaves the
// terminal out, so two terminals' rows of one day and serial make it fail.
//
// Engine thread only; SQLite failures pass through as SqliteError.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/DailyReportHistory.h"

namespace pelmo::dao {

class DailyReportHistoryDao : public AbstractDao<entity::DailyReportHistory> {
 public:
  using Report = entity::DailyReportHistory;

  DailyReportHistoryDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  std::optional<Report> findByCommonDateAndCommonSerialNumber(const std::string& commonDate,
                                                              std::int64_t commonSerialNumber) {
    return querySingle("SELECT * FROM BI1_DAILY_RPT_HIS WHERE COM_DT = ?1 AND COM_SNO =  ?2",
                       commonDate, commonSerialNumber);
  }
  std::vector<Report> findAllByCommonDateAndStateCode(const std::string& commonDate,
                                                      const std::string& excludedStateCode) {
    return queryList("SELECT * FROM BI1_DAILY_RPT_HIS WHERE COM_DT = ?1 AND STAT_CD !=  ?2",
                     commonDate, excludedStateCode);
  }
  // Rows not yet uploaded (a NULL flag counts as neither), oldest registration first.
  std::vector<Report> findAllBySynchronizedYnNot() {
    return queryList(
        "SELECT * FROM BI1_DAILY_RPT_HIS WHERE SYNCD_YN <> 1 ORDER BY FRST_REG_DTTM ASC");
  }
  std::vector<Report> findAllBySynchronizedYn() {
    return queryList("SELECT * FROM BI1_DAILY_RPT_HIS WHERE SYNCD_YN = 1");
  }
};

}  // namespace pelmo::dao
