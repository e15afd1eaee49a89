// Builds the contents of the unary uploads (sales, cashier data, daily reports, settings)
// from the rows not yet uploaded, applies the server's echo of each, and builds the
// messages of the log streams (trace log, approval masters, approval send/receive log).
//
// An echoed row is marked uploaded only while its revision time is still the one that was
// sent; it then takes the server's revision time. A row echoed that no longer exists, or
// that changed since it was read, stays pending. The marks of one echo are written in one
// transaction: a database error leaves none of them.
//
// Stateless; owned by the server client for the life of the program. Engine thread only;
// DatabaseNotOpen while the POS database is not open.
#pragma once

#include <api/v1/sync_messages.pb.h>

#include <cstdint>
#include <optional>
#include <string>

#include "Database/Entity/ApprovalMaster.h"
#include "Database/Entity/ApprovalSrLog.h"
#include "Database/Entity/TraceLog.h"

namespace pelmo {

class UploadService {
 public:
  std::optional<api::v1::SalesData::Content> createSalesData();
  void uploadSalesDone(const api::v1::SalesData::Content& echo);
  std::optional<api::v1::CashierData::Content> createCashierData();
  void uploadCashierDataDone(const api::v1::CashierData::Content& echo);
  std::optional<api::v1::ReportData::Content> createReportData();
  void uploadReportDone(const api::v1::ReportData::Content& echo);
  // The store row and this terminal's row when changed here, the changed basic data items.
  std::optional<api::v1::SettingsData::Content> createSettingsData();
  void uploadSettingsDone(const api::v1::SettingsData::Content& echo);

  static api::v1::LogMessage::Content traceContent(const entity::TraceLog& row,
                                                   std::int64_t sendingTimestamp);
  static api::v1::PaymentApprovalMaster::Content approvalMasterContent(
      const entity::ApprovalMaster& record);
  static api::v1::PaymentApprovalSrLog::Content approvalSrLogContent(
      const entity::ApprovalSrLog& record);
};

}  // namespace pelmo
