// The download of the terminal's own history: sales, cashier shifts and approval masters.
#include <fmt/format.h>

#include "Database/BusinessLogic/ApprovalBL.h"
#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/CashierBL.h"
#include "Database/BusinessLogic/ReportBL.h"
#include "Database/BusinessLogic/SaleBL.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Transaction.h"
#include "Util/ProcessValues.h"
#include "Util/TLog.h"
#include "sync/DownloadService.h"
#include "sync/RowWire.h"

namespace pelmo {
namespace {

namespace table = api::v1::table;
using rowwire::Pairing;
using rowwire::Rules;

// Rows as stored: synchronised, the id from the key fields.
template <class R, class M>
std::vector<R> records(const WireRows<M>& rows, const Rules& rules,
                       const std::optional<std::string>& terminal = std::nullopt) {
  // The pairing is built once from the table's rules and reused for every row.
  const Pairing<R, M> pairing(rules);
  // Sized to the row count up front; each element starts default-constructed and is then filled in
  // place, so the output order is the wire order.
  std::vector<R> out(static_cast<std::size_t>(rows.size()));
  for (int i = 0; i < rows.size(); ++i) {
    R& record = out[static_cast<std::size_t>(i)];
    pairing.fromWire(rows.Get(i), record);
    // Checked at compile time: only record types with a storeTerminalId member take the terminal.
    // For the others, a passed terminal is ignored. With no terminal, the paired value stays.
    if constexpr (requires { record.storeTerminalId; })
      if (terminal) record.storeTerminalId = *terminal;
    record.synchronizedYn = true;
    // Runs last, after pairing and the terminal override, so the id is built from the final field
    // values.
    record.createId();
  }
  return out;
}

}  // namespace

// A function-local static that starts as a no-op. Callers install the real rebuild by assigning
// through the returned reference; until then the rebuild step below does nothing.
DownloadService::ReportRebuild& DownloadService::reportRebuild() {
  static ReportRebuild rebuild = [](const std::vector<std::string>&) {};
  return rebuild;
}

void DownloadService::processSalesAndReportTables(const table::SalesAndReportTables& t) {
  // One transaction spans every table of the snapshot. Commit is reached only if each step below
  // returns, so a throw from any addAll or from the rebuild hook leaves before it.
  sqlite::Transaction transaction(posDatabaseSlot.get().database());
  // The terminal id is read once and passed only to the cash drawer, shift, sale item, payment and
  // tip records. Bills, sales, discounts and details keep whatever the wire gave them.
  const std::optional<std::string> terminal = currentStoreTerminalId;

  const auto drawer =
      records<entity::CashdrawCashInOutHistory>(t.cashdrawcashinouthistory(), Rules{}, terminal);
  const auto shifts = records<entity::CashierBankHistory>(t.cashierbankhistory(),
                                                          Rules{.unset = {"batchId"}}, terminal);
  const auto bills = records<entity::CashierBankHistoryBill>(t.cashierbankhistorybill(), Rules{});
  TLog::d(kTag, fmt::format("Add: cashIO={} banks={} bills={}", drawer.size(), shifts.size(),
                            bills.size()));
  // Cashier drawer, shift and bill rows go in one call, before any sales rows.
  CashierBL::instance().addAll(drawer, shifts, bills);

  const auto sales = records<entity::SalesHistory>(
      t.saleshistory(), Rules{.unset = {"salesAccountSerialNumber", "itemSerialNumber", "data10"},
                              .renames = {{"checkLink", "orderLink"}}});
  const auto lines = records<entity::SalesHistoryItem>(t.saleshistoryitem(),
                                                       Rules{.unset = {"trackingInfo"}}, terminal);
  const auto discounts = records<entity::SalesHistoryDiscount>(t.saleshistorydiscount(), Rules{});
  const auto payments = records<entity::SalesAccountHistory>(
      t.salesaccounthistory(), Rules{.unset = {"approvalTransactionNo"}}, terminal);
  const auto details =
      records<entity::SalesAccountHistoryDetails>(t.salesaccounthistorydetails(), Rules{});
  const auto tips = records<entity::SalesAccountHistoryTip>(
      t.salesaccounthistorytip(), Rules{.unset = {"storeTerminalId"}}, terminal);
  TLog::d(kTag, fmt::format("Add: sales={} items={} discount={} accounts={} details={} tips={}",
                            sales.size(), lines.size(), discounts.size(), payments.size(),
                            details.size(), tips.size()));
  SaleBL::instance().addAll(sales, lines, discounts, payments, details, tips);

  TLog::d(kTag, fmt::format("Add: reports={} payments={}", t.dailyreporthistory_size(),
                            t.dailyreporthistorypayments_size()));
  ReportBL::instance().addAll();

  // The dates come from every stored sale, not only those just added. A sale date without
  // commonDate is skipped.
  std::vector<std::string> days;
  for (const auto& date : SaleBL::instance().getSaleHAllDate())
    if (date.commonDate) days.push_back(*date.commonDate);
  TLog::d(kTag, fmt::format("Update: dates={}", days.size()));
  // The hook runs inside the open transaction, before the commit.
  reportRebuild()(days);

  std::vector<entity::ApprovalMaster> masters(static_cast<std::size_t>(t.approvalmaster_size()));
  // The approval masters are paired here directly rather than through records(), so they get no
  // createId call and no terminal. Their wire field id pairs with approval_masterId.
  const Pairing<entity::ApprovalMaster, table::ApprovalMaster> master(
      Rules{.renames = {{"id", "approval_masterId"}}});
  for (int i = 0; i < t.approvalmaster_size(); ++i) {
    master.fromWire(t.approvalmaster(i), masters[static_cast<std::size_t>(i)]);
    masters[static_cast<std::size_t>(i)].synchronizedYn = true;
  }
  TLog::d(kTag, fmt::format("Add: masters={}", masters.size()));
  ApprovalBL::instance().addAll(masters);
  transaction.commit();
}

}  // namespace pelmo
