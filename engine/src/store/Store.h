// The engine domain "store": staff password and PIN checks, the business day, the drawer
// balance, employee and cashier names, the current shift, cashier-in and cashier-out, the
// shift state, manual cash in and out, and the histories of cash movements and shifts.
//
// The tender domain calls `isCashierIn` and `cashierIn()` directly to open a shift by itself
// before a payment, cancellation or refund. A failed shift or drawer write reaches the
// caller as an error; nothing is answered as done that was not written. Holds no state of
// its own: it moves the process-wide employee, cashier-in employee and drawer section.
// Engine thread only.
#pragma once

#include <asio.hpp>
#include <optional>
#include <string>

#include "Database/BusinessLogic/CashierBL.h"
#include "pelmo/Domain.h"
#include "pelmo/Json.h"
#include "pelmo/Utils.h"

namespace pelmo::store {

class Store : public Domain, public Utils {
 public:
  static Store& instance();

  Answer invoke(const std::string& method, const Json& params) override;

  // Whether this terminal has an open shift.
  bool isCashierIn();
  // Opens a shift: 200 "success", or 200 "already_cashier_in" when one is open. Without a
  // section the current drawer section; without an amount the last closing cash.
  Json cashierIn(const Json& params = Json::object());
  // Closes the open shift with the drawer balance; on a K9 device the pay application's card
  // methods are reconciled first (429 while it is busy, 500 "iso_res_code_95@@...").
  asio::awaitable<Json> cashierOut(Json params);
  // The drawer balance of a section (the current one when none) since the shift opened.
  double getBalance(const std::optional<std::string>& section = std::nullopt);
  double getLastCashierOutBalance();
  LocalDateTime getOpenDate();
  // The six-key shift-state map; moves the drawer section and cashier-in employee with it.
  Json refreshCashierState();

  static void setCashdrawSection(const std::string& section);
  // "I" for a pay-in code, "O" for a pay-out code, any other code unchanged.
  static std::string _inOutType(const std::optional<std::string>& code);

 private:
  Json checkPassword(const Json& params);
  Json checkPinCode(const Json& params);
  Json addCashDrawerLog(const Json& params);
  Json getCashInOutHistory(const Json& params);
  Json listShifts(const Json& params);
  Json getCurrentShift();
  Json getCashierName();
  // Pay-application reconciliation of a K9 device before cashier-out; other devices skip it.
  asio::awaitable<void> _reconcile();
  // Asks the device domain ("device.isK9"): a success answer means K9.
  asio::awaitable<bool> _isK9();
};

}  // namespace pelmo::store
