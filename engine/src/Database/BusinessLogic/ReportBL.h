// The terminal's daily report: per business day, one row per payment section with that
// section's totals (BI1_DAILY_RPT_HIS_PAYMENTS) and one row with the day's totals and cash
// movements (BI1_DAILY_RPT_HIS). The rows are derived data, recomputed from the day's
// payment lines and drawer log; every recomputation marks them not uploaded and stamps them,
// so a late acknowledgement of an earlier upload no longer matches.
//
// A recomputation is one transaction: it leaves the day's rows as they were when it fails.
// A payment line of an approval type the table does not know counts with multiplier 0 and a
// warning instead of stopping the day's totals; every other error reaches the caller.
// Engine thread only; DatabaseNotOpen while no POS database is open.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/Entity/DailyReportHistory.h"
#include "Database/Entity/DailyReportHistoryPayments.h"

namespace pelmo {

class ReportBL : public BaseBL {
 public:
  using Daily = entity::DailyReportHistory;
  using Payments = entity::DailyReportHistoryPayments;

  static ReportBL& instance();

  // Recomputes today's business day (per-payment rows, then the daily row), then starts the
  // callback. The callback runs after the recomputation is committed; its errors are its own.
  void updateDayReportHistory(const std::function<void()>& callback = {});
  // The per-payment rows of each day in list order, then the daily row of each day.
  void updateAllDayReportHistory(const std::vector<std::string>& businessDays);

  void createDailyReportHistory(const std::string& businessDay);
  Daily getNewDailyReportHistory(const std::string& businessDay);
  Payments getNewDailyReportHistoryPayments(const std::string& businessDay,
                                            const std::string& paymentSectionCode);
  std::optional<Daily> getDailyReportHistory(const std::string& businessDay);
  std::vector<Payments> getDailyReportHistoryPayments(const std::string& businessDay);
  std::optional<Payments> getDailyReportHistoryPayment(const std::string& businessDay,
                                                       const std::string& paymentSectionCode);

  // ---- upload and download hooks of the server sync.
  std::vector<Daily> getDailyReportHistoryNotUploadList();
  std::vector<Payments> getDailyReportHistoryPaymentsNotUploadList();
  // Marks the row uploaded, with the server's revision time, when it still carries the
  // revision time that was sent (a row without one is sent as "0"); a row recomputed since
  // stays to be sent again.
  void syncDailyReportHistory(const std::string& commonDate, std::int64_t commonSerialNumber,
                              const std::string& uploadedRevision,
                              const std::string& serverRevision);
  void syncDailyReportHistoryPayments(const std::string& commonDate,
                                      std::int64_t commonSerialNumber,
                                      const std::string& paymentSectionCode,
                                      const std::string& uploadedRevision,
                                      const std::string& serverRevision);
  // Deletes every uploaded row of both tables, in one transaction; the download then rebuilds
  // the days that have sales with updateAllDayReportHistory.
  void addAll();

 private:
  ReportBL() = default;
  void recomputePayments(const std::string& businessDay);
  void recomputeDaily(const std::string& businessDay);
};

}  // namespace pelmo
