// The cashier logic's cash-drawer log: one row per movement of cash into or out of a drawer
// (shift reserve and close, manual pay-ins and pay-outs, cash payments, cancellations and
// refunds), and the queries the balance, the shift totals and the reports read.
//
// Rows are numbered per business day from the common serial number on: a new row takes the
// number after the day's highest stored one (every terminal, section and state counted), so
// a row never takes a number another terminal's row already holds, and every new row is a
// plain insert that fails rather than replacing a stored one. Updates stamp the row and mark
// it not uploaded. Engine thread only; DatabaseNotOpen while no POS database is open.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/Entity/CashdrawCashInOutHistory.h"
#include "Database/Entity/CashierBankHistory.h"
#include "Database/Entity/CashierBankHistoryBill.h"
#include "Database/Entity/SalesAccountHistory.h"
#include "Util/Clock.h"

namespace pelmo {

// The twelve kinds of drawer rows: the stored code, the direction of the cash (+1 into the
// drawer, -1 out of it) and the cancellation sign (-1 for the two cancelling kinds).
class CashierBL_CASHDRAWLOG {
 public:
  static const CashierBL_CASHDRAWLOG CASHDRAWLOG_INPUTTYPE_RESERVE;
  static const CashierBL_CASHDRAWLOG CASHDRAWLOG_INPUTTYPE_PAYMENT;
  static const CashierBL_CASHDRAWLOG CASHDRAWLOG_INPUTTYPE_WITHDRAW;
  static const CashierBL_CASHDRAWLOG CASHDRAWLOG_INPUTTYPE_CLOSE;
  static const CashierBL_CASHDRAWLOG CASHDRAWLOG_INPUTTYPE_SELL;
  static const CashierBL_CASHDRAWLOG CASHDRAWLOG_INPUTTYPE_CASHIER_CHANGE_IN;
  static const CashierBL_CASHDRAWLOG CASHDRAWLOG_INPUTTYPE_CASHIER_CHANGE_OUT;
  static const CashierBL_CASHDRAWLOG CASHDRAWLOG_INPUTTYPE_SELL_CNCL;
  static const CashierBL_CASHDRAWLOG CASHDRAWLOG_INPUTTYPE_PURCHASE;
  static const CashierBL_CASHDRAWLOG CASHDRAWLOG_INPUTTYPE_PURCHASE_CNCL;
  static const CashierBL_CASHDRAWLOG CASHDRAWLOG_INPUTTYPE_SYNC;
  static const CashierBL_CASHDRAWLOG CASHDRAWLOG_INPUTTYPE_CLOSE_CNCL;

  static const std::array<const CashierBL_CASHDRAWLOG*, 12>& values();
  // The kind whose code is `code`; none for any other text and for none.
  static const CashierBL_CASHDRAWLOG* getType(const std::optional<std::string>& code);

  const std::string& getCode() const { return _code; }
  int inOut() const { return _inOut; }
  int arbitration() const { return _arbitration; }
  // +1 when a stored amount counts as it is in the drawer balance, -1 when negated.
  int balanceSign() const { return _inOut * _arbitration; }

 private:
  CashierBL_CASHDRAWLOG(std::string code, int inOut, int arbitration)
      : _code(std::move(code)), _inOut(inOut), _arbitration(arbitration) {}
  std::string _code;
  int _inOut;
  int _arbitration;
};

// The counted cash of a shift's opening or closing: the amount typed (as the money format
// without symbol writes it) followed by the counts of the twelve bill kinds.
using BillCountList = std::vector<std::string>;

class CashierBL : public BaseBL {
 public:
  using Row = entity::CashdrawCashInOutHistory;
  using Shift = entity::CashierBankHistory;
  using BillCount = entity::CashierBankHistoryBill;
  static constexpr std::size_t kBillCountEntries = 13;

  static CashierBL& instance();

  // The drawer row of a cash payment, cancellation or refund row, linked to its key. An
  // approval type outside the table gives a row without type and amount 0.
  Row addCashDrawLog(const entity::SalesAccountHistory& payment);
  // A shift or manual row of `type`.
  Row addCashdrawLog(const CashierBL_CASHDRAWLOG& type, double amount, const std::string& remarkA,
                     const std::string& accountSubjectId, const std::string& section,
                     const std::string& storeTerminalId,
                     const std::optional<std::string>& cashierBankLink);
  // A new, unsaved row of today's business day with the next free number.
  Row getNewCashdrawLog(const std::string& section);
  // Stamps and inserts (a plain insert: a taken id or number fails).
  void insertCashdrawLog(Row& row);
  // Stamps (so not uploaded) and updates by id.
  void updateCashdrawLog(Row& row);
  // The row linked to a payment key; throws when more than one row carries it.
  std::optional<Row> getCashDrawLogBySalesLink(const std::string& salesLink);

  std::vector<Row> getPayInCashdrawLog(const std::string& commonDate);
  std::vector<Row> getPayOutCashdrawLog(const std::string& commonDate);
  std::vector<Row> getCashdrawLogBetween(const std::string& section, LocalDateTime from,
                                         LocalDateTime to);
  std::vector<Row> getCashdrawPayInOutLogBetween(const std::optional<std::string>& section,
                                                 LocalDateTime from, LocalDateTime to);
  std::vector<Row> getPayInCashdrawLogBetween(const std::string& section, LocalDateTime from,
                                              LocalDateTime to);
  std::vector<Row> getPayOutCashdrawLogBetween(const std::string& section, LocalDateTime from,
                                               LocalDateTime to);

  // ---- shifts. Opening and closing a shift are each one transaction: a failure leaves
  // nothing of it behind. A bill-count list of another length than 13 writes nothing.

  // Opens a shift of this terminal: the shift row, its opening bill count and the reserve's
  // drawer row; the shift's employee becomes the cashier-in employee. Returns whether a
  // shift was written.
  bool cashierInProcess(const std::string& section, const BillCountList& bills,
                        const CashierBL_CASHDRAWLOG& inputType, double reserve,
                        const std::string& storeTerminalId);
  // Closes the terminal's open shift with its totals, its closing bill count and the
  // closing drawer row. False without a section or with a list of the wrong length (nothing
  // written); true otherwise, also when no shift was open.
  bool cashierOutProcess(const std::optional<std::string>& section, const BillCountList& bills,
                         const CashierBL_CASHDRAWLOG& inputType, double closingAmount,
                         const std::string& storeTerminalId);

  // A new, unsaved shift numbered for today: the common serial number plus the day's
  // stored shifts (every terminal).
  Shift getNewCashierBank(const std::string& section);
  void insertCashierBank(Shift& shift);
  void updateCashierBank(Shift& shift);
  BillCount getNewCashierBankHistoryBill(const std::string& commonDate,
                                         std::int64_t commonSerialNumber,
                                         const std::string& section,
                                         const std::string& openCloseCode);
  void insertCashierBankHistoryBill(BillCount& count);
  std::optional<BillCount> getCashierBankHistoryBillClosed(const std::string& commonDate,
                                                           std::int64_t commonSerialNumber);

  std::vector<Shift> getCashierInList(const std::string& storeTerminalId);
  std::optional<Shift> getCashierInStateCashierBank();
  // No shift ever blocks the end of day.
  std::vector<Shift> getCashierInListForEOD() { return {}; }
  std::optional<Shift> getLastClosedCashierBank();
  std::optional<Shift> getCashierOutBankHistory();
  std::optional<Shift> getLastCashierOutListForCancelCloseWithoutEmpID(
      const std::string& from, const std::string& to, const std::string& storeTerminalId);
  std::optional<Shift> getCashierBankById(const std::string& id);
  // The latest started shift of the whole table.
  std::optional<Shift> last();
  // Shifts started within [from, to].
  std::vector<Shift> findBetween(LocalDateTime from, LocalDateTime to);
  // ---- upload and download hooks of the server sync.
  std::vector<Shift> getCashierBankHistoriesToUpload();
  std::vector<BillCount> getCashierBankHistoryBillsToUpload();
  std::vector<Row> getCashdrawCashInOutHistoriesToUpload();
  // Marks the row uploaded, with the server's revision time, when it still carries the
  // revision time that was sent; a row changed since stays to be sent again.
  void syncCashierBankHistory(const std::string& commonDate, std::int64_t commonSerialNumber,
                              const std::string& section, const std::string& uploadedRevision,
                              const std::string& serverRevision);
  void syncCashierBankHistoryBill(const std::string& commonDate, std::int64_t commonSerialNumber,
                                  const std::string& section, std::int64_t billSerialNumber,
                                  const std::string& uploadedRevision,
                                  const std::string& serverRevision);
  void syncCashdrawCashInOutHistory(const std::string& commonDate, std::int64_t commonSerialNumber,
                                    const std::string& uploadedRevision,
                                    const std::string& serverRevision);
  // Replaces the uploaded rows of the three tables by the downloaded ones, in one
  // transaction; rows not yet uploaded stay (unless a downloaded row has the same id).
  void addAll(const std::vector<Row>& drawer, const std::vector<Shift>& shifts,
              const std::vector<BillCount>& counts);

  // The stored batch id when set and not 0; else the largest "batchId" of the terminal
  // results of the shift's payments; none when that is 0.
  std::optional<std::int64_t> getBatchId(const Shift& shift);

 private:
  CashierBL() = default;
  void fillBillCount(BillCount& count, const BillCountList& bills);
  std::int64_t largestBatchId(const std::vector<entity::SalesAccountHistory>& payments);
  std::vector<Row> between(const std::string& section, LocalDateTime from, LocalDateTime to,
                           const std::vector<std::string>& types);
};

}  // namespace pelmo
