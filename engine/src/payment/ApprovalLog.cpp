/*
 * Supplies the store id, the terminal id and the time texts that payment-approval rows carry, and
 * writes send/receive log rows. insertSrLog asks ApprovalBL for a fresh row, fills in the
 * transaction number, type and data, and inserts it. Any exception from those calls is logged and
 * dropped. The date and time texts read Clock::current(), so a test clock fixes them.
 */
#include "payment/ApprovalLog.h"

#include <fmt/format.h>

#include <chrono>

#include "Database/BusinessLogic/ApprovalBL.h"
#include "Util/Clock.h"
#include "Util/Log.h"
#include "Util/MyPrefs.h"
#include "Util/ProcessValues.h"
#include "pelmo/ApiException.h"

namespace pelmo::approval {

void insertSrLog(const std::string& transactionNumber, const std::string& srType,
                 std::string logData) {
  try {
    ApprovalBL& approvals = ApprovalBL::instance();
    entity::ApprovalSrLog row = approvals.getNewApprovalSrLog();
    row.approvalTransactionNumber = transactionNumber;
    row.srType = srType;
    row.logData = std::move(logData);
    approvals.insertApprovalSrLog(std::move(row));
  } catch (...) {
    Log::e("ApprovalLog", "approval log row not written: " + errorText(std::current_exception()));
  }
}

std::string currentStoreId() { return MyPrefs::instance().storeId(); }
std::string currentStoreTerminalIdText() { return currentStoreTerminalId; }

std::string epochMillisText() {
  // Unlike the date and time texts below, this reads the system clock and not Clock::current(), so
  // a test clock does not fix it.
  const auto now = std::chrono::system_clock::now();
  return std::to_string(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
}


std::string localDateText() {
  // Flooring to whole days before building year_month_day keeps the calendar day of the clock's
  // time. The format pads each part with zeros, so month 3 and day 7 give "0307".
  const auto now = std::chrono::floor<std::chrono::days>(Clock::current().now());
  const std::chrono::year_month_day day{now};
  return fmt::format("{:04}{:02}{:02}", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                     static_cast<unsigned>(day.day()));
}

std::string localTimeText() {
  const auto now = Clock::current().now();
  const auto day = std::chrono::floor<std::chrono::days>(now);
  // Subtracting the day's start leaves the time of day. Flooring to seconds drops the fraction, so
  // 10:20:30.9 formats as "102030".
  const std::chrono::hh_mm_ss time{std::chrono::floor<std::chrono::seconds>(now - day)};
  return fmt::format("{:02}{:02}{:02}", time.hours().count(), time.minutes().count(),
                     time.seconds().count());
}

}  // namespace pelmo::approval
