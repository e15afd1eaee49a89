/*
 * Moves pending rows between the POS database and the server's upload messages. Each create method
 * asks a business-logic singleton for the rows not yet uploaded and returns nullopt when every
 * list is empty; otherwise it converts each record to a wire row, mostly through rowwire Pairings
 * configured by per-table Rules. Each Done method walks the server's echo and passes every row's
 * key fields and both revision times to that singleton's sync method, inside one transaction.
 * Pairings and Rules are function-local statics built on first use. The static helpers build one
 * log-stream message from one record.
 */
#include "sync/UploadService.h"

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/CashierBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/ReportBL.h"
#include "Database/BusinessLogic/SaleBL.h"
#include "Database/Dao/BasicDataItemDao.h"
#include "Database/Dao/StoreTerminalBasicDataItemDao.h"
#include "Database/Dao/TableDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Transaction.h"
#include "sync/RowWire.h"

namespace pelmo {
namespace {

namespace table = api::v1::table;
using rowwire::Pairing;
using rowwire::Rules;

// Every mark of one echo, or none of them.
template <class Marks>
void inOneTransaction(Marks marks) {
  // The transaction is opened before any mark and committed only after marks() returns; an
  // exception from any sync call leaves commit unreached and propagates to the Done method's
  // caller.
  sqlite::Transaction transaction(posDatabaseSlot.get().database());
  marks();
  transaction.commit();
}

// Reserves the final count, then adds one wire element per record, in the records' order, filled
// in place by the pairing; an empty vector adds nothing.
template <class R, class M, class List>
void appendAll(const std::vector<R>& records, List* list, const Pairing<R, M>& pairing) {
  list->Reserve(static_cast<int>(records.size()));
  for (const R& record : records) pairing.toWire(record, *list->Add());
}

// Used only by the sales-header Pairing; as a function-local static it is built once, on the first
// call.
const Rules& salesRules() {
  static const Rules rules{
      .zeroTexts = {"servingEmployeeId", "orderEmployeeId", "cancelEmployeeId",
                    "closeBusinessTypeCode", "firstRegistrantId", "lastReviserId"},
      // The table travels as the server's table id, set apart.
      .unset = {"serverLastRevisionDatetime", "salesAccountSerialNumber", "itemSerialNumber",
                "data10", "tableId"},
      .renames = {{"checkLink", "orderLink"}}};
  return rules;
}

// The server's id of the sale's table, "0" when the table or its server id is unknown.
std::string serverTableId(const std::optional<std::string>& tableId) {
  if (!tableId) return "0";
  std::optional<entity::Table> found = BaseBL::tableDao().findById(*tableId);
  // An existing table whose server id is present but empty counts as unknown, so it also yields
  // "0" rather than an empty string.
  if (!found || !found->serverTableId || found->serverTableId->empty()) return "0";
  return *found->serverTableId;
}

// Absent values go up as the empty string, so the wire cannot tell an absent value from an empty
// one.
std::string text(const std::optional<std::string>& value) {
  return value.value_or("");
}

// True only for an explicit false: nullopt and true both give false, so createSettingsData treats
// a row with no flag like one already synchronized.
bool unsyncedFlag(const std::optional<bool>& flag) {
  return flag.has_value() && !*flag;
}

}  // namespace

// All six pending lists are read before deciding, so nullopt means every one is empty; if any has
// rows, all six are appended, and the empty ones add nothing.
std::optional<api::v1::SalesData::Content> UploadService::createSalesData() {
  SaleBL& sales = SaleBL::instance();
  const auto headers = sales.getSaleHnotUploadList();
  const auto lines = sales.getSaleHistoryItemNotUploadList();
  const auto discounts = sales.getSaleHistoryDiscountNotUploadList();
  const auto payments = sales.getSaleAccountHistoryNotUploadList();
  const auto details = sales.getSaleAccountHistoryDetailsNotUploadList();
  const auto tips = sales.getSaleAccountHistoryTipNotUploadList();
  if (headers.empty() && lines.empty() && discounts.empty() && payments.empty() &&
      details.empty() && tips.empty())
    return std::nullopt;

  api::v1::SalesData::Content content;
  // Each static Pairing in this method is constructed once, on the first call, from Rules fixed at
  // that point.
  static const Pairing<entity::SalesHistory, table::SalesHistory> header(salesRules());
  for (const auto& record : headers) {
    // The server table id is looked up before the row is built and written after toWire, so it is
    // the value left in tableId whatever the pairing put there.
    const std::string tableId = serverTableId(record.tableId);
    auto* row = content.add_saleshistory();
    header.toWire(record, *row);
    row->set_tableid(tableId);
  }
  // The item, discount, payment, detail and tip tables need no per-record work, so each goes
  // through appendAll with its own Rules; only the item Rules give a text default.
  static const Pairing<entity::SalesHistoryItem, table::SalesHistoryItem> line(
      Rules{.zeroTexts = {"commonDate", "itemId", "cancelEmployeeId", "firstRegistrantId",
                          "lastReviserId"},
            .textDefaults = {{"orderOptionCode", "000"}},
            .unset = {"serverLastRevisionDatetime", "trackingInfo"}});
  appendAll(lines, content.mutable_saleshistoryitem(), line);
  static const Pairing<entity::SalesHistoryDiscount, table::SalesHistoryDiscount> discount(
      Rules{.zeroTexts = {"commonDate", "firstRegistrantId", "lastReviserId"},
            .unset = {"serverLastRevisionDatetime"}});
  appendAll(discounts, content.mutable_saleshistorydiscount(), discount);
  static const Pairing<entity::SalesAccountHistory, table::SalesAccountHistory> payment(
      Rules{.zeroTexts = {"commonDate", "cancelEmployeeId", "firstRegistrantId", "lastReviserId"},
            .unset = {"serverLastRevisionDatetime", "approvalTransactionNo"}});
  appendAll(payments, content.mutable_salesaccounthistory(), payment);
  static const Pairing<entity::SalesAccountHistoryDetails, table::SalesAccountHistoryDetails>
      detail(Rules{.zeroTexts = {"commonDate", "firstRegistrantId", "lastReviserId"},
                   .unset = {"serverLastRevisionDatetime"}});
  appendAll(details, content.mutable_salesaccounthistorydetails(), detail);
  static const Pairing<entity::SalesAccountHistoryTip, table::SalesAccountHistoryTip> tip(Rules{
      .zeroTexts = {"commonDate", "tipReceiptEmployeeId", "firstRegistrantId", "lastReviserId"},
      .unset = {"serverLastRevisionDatetime", "storeTerminalId"}});
  appendAll(tips, content.mutable_salesaccounthistorytip(), tip);
  return content;
}

// Echoed tables are applied in this order: headers, items, payments, details, tips, discounts.
// Each row is found by its common date, its sale serial number and, below the header, its own
// serial number, and is given its echoed revision time and the server's.
void UploadService::uploadSalesDone(const api::v1::SalesData::Content& echo) {
  SaleBL& sales = SaleBL::instance();
  inOneTransaction([&] {
    for (const auto& r : echo.saleshistory())
      sales.syncSalesHistory(r.commondate(), r.saleserialnumber(), r.lastrevisiondatetime(),
                             r.serverlastrevisiondatetime());
    for (const auto& r : echo.saleshistoryitem())
      sales.syncSalesHistoryItem(r.commondate(), r.saleserialnumber(), r.itemserialnumber(),
                                 r.lastrevisiondatetime(), r.serverlastrevisiondatetime());
    for (const auto& r : echo.salesaccounthistory())
      sales.syncSalesAccountHistory(r.commondate(), r.saleserialnumber(),
                                    r.salesaccountserialnumber(), r.lastrevisiondatetime(),
                                    r.serverlastrevisiondatetime());
    for (const auto& r : echo.salesaccounthistorydetails())
      sales.syncSalesAccountHistoryDetail(r.commondate(), r.saleserialnumber(),
                                          r.salesaccountserialnumber(), r.lastrevisiondatetime(),
                                          r.serverlastrevisiondatetime());
    for (const auto& r : echo.salesaccounthistorytip())
      sales.syncSalesAccountHistoryTip(r.commondate(), r.saleserialnumber(),
                                       r.salesaccountserialnumber(), r.lastrevisiondatetime(),
                                       r.serverlastrevisiondatetime());
    for (const auto& r : echo.saleshistorydiscount())
      sales.syncSalesHistoryDiscount(r.commondate(), r.saleserialnumber(), r.discountserialnumber(),
                                     r.lastrevisiondatetime(), r.serverlastrevisiondatetime());
  });
}

// Same pattern as createSalesData, for the drawer cash-in/out, bank history and bank bill lists;
// returns nullopt only when all three are empty.
std::optional<api::v1::CashierData::Content> UploadService::createCashierData() {
  CashierBL& cashier = CashierBL::instance();
  const auto drawer = cashier.getCashdrawCashInOutHistoriesToUpload();
  const auto shifts = cashier.getCashierBankHistoriesToUpload();
  const auto bills = cashier.getCashierBankHistoryBillsToUpload();
  if (drawer.empty() && shifts.empty() && bills.empty()) return std::nullopt;

  api::v1::CashierData::Content content;
  // Shared by the in/out and bill pairings; the bank-history rules reuse its zeroTexts but also
  // name batchId in unset.
  static const Rules base{.zeroTexts = {"firstRegistrationDatetime", "lastRevisionDatetime"},
                          .unset = {"serverLastRevisionDatetime"}};
  static const Pairing<entity::CashdrawCashInOutHistory, table::CashdrawCashInOutHistory> io(base);
  appendAll(drawer, content.mutable_cashdrawcashinouthistory(), io);
  static const Pairing<entity::CashierBankHistory, table::CashierBankHistory> shift(
      Rules{.zeroTexts = base.zeroTexts, .unset = {"serverLastRevisionDatetime", "batchId"}});
  appendAll(shifts, content.mutable_cashierbankhistory(), shift);
  static const Pairing<entity::CashierBankHistoryBill, table::CashierBankHistoryBill> bill(base);
  appendAll(bills, content.mutable_cashierbankhistorybill(), bill);
  return content;
}

// Rows are keyed by common date and serial number; bank histories add the cash-draw section code,
// and bills also add the bill serial number.
void UploadService::uploadCashierDataDone(const api::v1::CashierData::Content& echo) {
  CashierBL& cashier = CashierBL::instance();
  inOneTransaction([&] {
    for (const auto& r : echo.cashdrawcashinouthistory())
      cashier.syncCashdrawCashInOutHistory(r.commondate(), r.commonserialnumber(),
                                           r.lastrevisiondatetime(),
                                           r.serverlastrevisiondatetime());
    for (const auto& r : echo.cashierbankhistory())
      cashier.syncCashierBankHistory(r.commondate(), r.commonserialnumber(),
                                     r.cashdrawsectioncode(), r.lastrevisiondatetime(),
                                     r.serverlastrevisiondatetime());
    for (const auto& r : echo.cashierbankhistorybill())
      cashier.syncCashierBankHistoryBill(r.commondate(), r.commonserialnumber(),
                                         r.cashdrawsectioncode(), r.billserialnumber(),
                                         r.lastrevisiondatetime(), r.serverlastrevisiondatetime());
  });
}

// One Rules value serves both report tables, so a change to it affects the daily rows and their
// payments alike.
std::optional<api::v1::ReportData::Content> UploadService::createReportData() {
  ReportBL& reports = ReportBL::instance();
  const auto days = reports.getDailyReportHistoryNotUploadList();
  const auto payments = reports.getDailyReportHistoryPaymentsNotUploadList();
  if (days.empty() && payments.empty()) return std::nullopt;
  api::v1::ReportData::Content content;
  static const Rules rules{.zeroTexts = {"firstRegistrationDatetime", "lastRevisionDatetime"},
                           .unset = {"storeTerminalId", "serverLastRevisionDatetime"}};
  static const Pairing<entity::DailyReportHistory, table::DailyReportHistory> day(rules);
  appendAll(days, content.mutable_dailyreporthistory(), day);
  static const Pairing<entity::DailyReportHistoryPayments, table::DailyReportHistoryPayments>
      payment(rules);
  appendAll(payments, content.mutable_dailyreporthistorypayments(), payment);
  return content;
}

// Daily rows are keyed by date and serial number; payment rows are also keyed by their payment
// section code.
void UploadService::uploadReportDone(const api::v1::ReportData::Content& echo) {
  ReportBL& reports = ReportBL::instance();
  inOneTransaction([&] {
    for (const auto& r : echo.dailyreporthistory())
      reports.syncDailyReportHistory(r.commondate(), r.commonserialnumber(),
                                     r.lastrevisiondatetime(), r.serverlastrevisiondatetime());
    for (const auto& r : echo.dailyreporthistorypayments())
      reports.syncDailyReportHistoryPayments(r.commondate(), r.commonserialnumber(),
                                             r.paymentsectioncode(), r.lastrevisiondatetime(),
                                             r.serverlastrevisiondatetime());
  });
}

// The candidates are the store row and the row of the terminal whose id OperationBL reports;
// either may be absent from the database, and each is dropped unless it was changed locally.
std::optional<api::v1::SettingsData::Content> UploadService::createSettingsData() {
  BasBL& bas = BasBL::instance();
  std::optional<entity::Store> store = bas.getStore();
  std::optional<entity::StoreTerminal> terminal =
      bas.getStoreTerminalById(OperationBL::instance().getStoreTerminalId());
  // Only a row changed here (flag false) goes up; an unset flag is the server's row.
  if (store && !unsyncedFlag(store->synchronizedYn)) store.reset();
  if (terminal && !unsyncedFlag(terminal->synchronizedYn)) terminal.reset();
  const auto items = BaseBL::basicDataItemDao().findNotSynced();
  const auto terminalItems = BaseBL::storeTerminalBasicDataItemDao().findNotSynced();
  // The flag filter runs first, so a synchronized store and terminal with no pending items give
  // nullopt.
  if (!store && !terminal && items.empty() && terminalItems.empty()) return std::nullopt;

  api::v1::SettingsData::Content content;
  // Only these store fields go up, each absent one as empty text; the terminal below sends four
  // fields the same way.
  if (store) {
    auto* row = content.add_store();
    row->set_zipcode(text(store->zipcode));
    row->set_primaryaddress(text(store->primaryAddress));
    row->set_detailaddress(text(store->detailAddress));
    row->set_telnumber(text(store->telNumber));
    row->set_businessregistrationnumber(text(store->businessRegistrationNumber));
    row->set_ceoname(text(store->ceoName));
    row->set_lastrevisiondatetime(text(store->lastRevisionDatetime));
    row->set_storetype(text(store->storeType));
    row->set_vattype(text(store->vatType));
    row->set_vatseries(text(store->vatSeries));
    row->set_vatnumber(text(store->vatNumber));
    row->set_inventorytype(text(store->inventoryType));
  }
  if (terminal) {
    auto* row = content.add_storeterminal();
    row->set_languagecode(text(terminal->languageCode));
    row->set_currencycode(text(terminal->currencyCode));
    row->set_appactiontypecode(text(terminal->appActionTypeCode));
    row->set_lastrevisiondatetime(text(terminal->lastRevisionDatetime));
  }
  // data1 to data20 and the revision time, by field name.
  auto fillData = [](const auto& item, google::protobuf::Message* row) {
    // Works for both item types, which share these member names; array slot i holds data(i+1),
    // e.g. slot 0 is data1 and slot 19 is data20, matching the field name built in the loop.
    const std::optional<std::string>* data[] = {
        &item.data1,  &item.data2,  &item.data3,  &item.data4,  &item.data5,
        &item.data6,  &item.data7,  &item.data8,  &item.data9,  &item.data10,
        &item.data11, &item.data12, &item.data13, &item.data14, &item.data15,
        &item.data16, &item.data17, &item.data18, &item.data19, &item.data20};
    const auto* type = row->GetDescriptor();
    const auto* reflection = row->GetReflection();
    for (std::size_t i = 0; i < std::size(data); ++i)
      reflection->SetString(row, type->FindFieldByName("data" + std::to_string(i + 1)),
                            text(*data[i]));
    // The field is found by its name string, so a mismatch with the schema shows up only at run
    // time, not at compile time.
    reflection->SetString(row, type->FindFieldByName("lastRevisionDatetime"),
                          text(item.lastRevisionDatetime));
  };
  // Terminal items go before basic items; each row takes its own id first, then the shared data
  // fields.
  for (const auto& item : terminalItems) {
    auto* row = content.add_storeterminalbasicdataitem();
    row->set_storeterminalbasicdataitemid(text(item.storeTerminalBasicDataItemId));
    fillData(item, row);
  }
  for (const auto& item : items) {
    auto* row = content.add_basicdataitem();
    row->set_basicdataitemid(text(item.basicDataItemId));
    fillData(item, row);
  }
  return content;
}

// Settings rows are keyed by their id alone; they are applied in the order store, terminal, basic
// items, terminal items.
void UploadService::uploadSettingsDone(const api::v1::SettingsData::Content& echo) {
  BasBL& bas = BasBL::instance();
  inOneTransaction([&] {
    for (const auto& r : echo.store())
      bas.syncStore(r.storeid(), r.lastrevisiondatetime(), r.serverlastrevisiondatetime());
    for (const auto& r : echo.storeterminal())
      bas.syncStoreTerminal(r.storeterminalid(), r.lastrevisiondatetime(),
                            r.serverlastrevisiondatetime());
    for (const auto& r : echo.basicdataitem())
      bas.syncBasicDataItem(r.basicdataitemid(), r.lastrevisiondatetime(),
                            r.serverlastrevisiondatetime());
    for (const auto& r : echo.storeterminalbasicdataitem())
      bas.syncStoreTerminalBasicDataItem(r.storeterminalbasicdataitemid(), r.lastrevisiondatetime(),
                                         r.serverlastrevisiondatetime());
  });
}

// A missing id goes up as 0 and missing texts as empty strings; the sending timestamp comes from
// the caller, not from the row.
api::v1::LogMessage::Content UploadService::traceContent(const entity::TraceLog& row,
                                                         std::int64_t sendingTimestamp) {
  api::v1::LogMessage::Content content;
  content.set_logid(row.id.value_or(0));
  content.set_logtext(text(row.log));
  content.set_storeid(text(row.storeId));
  content.set_storeterminalid(text(row.storeTerminalId));
  content.set_modificationtime(text(row.lastRevisionDatetime));
  content.set_sendingtimestamp(sendingTimestamp);
  return content;
}

// One static pairing, built on the first call, converts the whole record; its Rules set only
// stateCode, to the empty string.
api::v1::PaymentApprovalMaster::Content UploadService::approvalMasterContent(
    const entity::ApprovalMaster& record) {
  static const Pairing<entity::ApprovalMaster, api::v1::PaymentApprovalMaster::Content> pairing(
      Rules{.stateCode = ""});
  api::v1::PaymentApprovalMaster::Content content;
  pairing.toWire(record, content);
  return content;
}

// Built like approvalMasterContent, with its own static pairing for the send/receive log record.
api::v1::PaymentApprovalSrLog::Content UploadService::approvalSrLogContent(
    const entity::ApprovalSrLog& record) {
  static const Pairing<entity::ApprovalSrLog, api::v1::PaymentApprovalSrLog::Content> pairing(
      Rules{.stateCode = ""});
  api::v1::PaymentApprovalSrLog::Content content;
  pairing.toWire(record, content);
  return content;
}

}  // namespace pelmo
