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

class CashierBL : public BaseBL {
 public:
  using Row = entity::CashdrawCashInOutHistory;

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

 private:
  CashierBL() = default;
  std::vector<Row> between(const std::string& section, LocalDateTime from, LocalDateTime to,
                           const std::vector<std::string>& types);
};

}  // namespace pelmo
