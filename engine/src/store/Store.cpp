/*
 * Serves the engine domain "store": opening and closing the terminal's shift, the drawer balance
 * with its pay-in and withdrawal log, staff password and PIN checks, and shift listings. invoke
 * dispatches by method name. Methods read parameters through find, text, flag and amount, answer
 * through success, and throw ApiException or other exceptions, which the facade turns into
 * answers. Calls share process-wide values: the drawer section, the terminal id, the signed-in
 * employee and the shift's employee. cashierIn, refreshCashierState and checkPassword write these,
 * and the other methods read them. cashierOut is a coroutine because it may first await the device
 * and the pay application.
 */
#include "store/Store.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/EmployeeBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/SaleBL.h"
#include "Database/Entity/RecordConventions.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Util/Clock.h"
#include "Util/CommonUtil.h"
#include "Util/CurrencyFormatter.h"
#include "Util/ProcessValues.h"
#include "Util/TLog.h"
#include "pelmo/ApiException.h"
#include "pelmo/Pelmo.h"
#include "pelmo/Reply.h"
#include "payment/ExtSend.h"
#include "payment/Intent.h"

namespace pelmo::store {
namespace {

using Type = CashierBL_CASHDRAWLOG;
using namespace std::chrono_literals;

constexpr std::string_view kTag = "Store";
constexpr const char* kSuccess = "success";

Json success(Json content = nullptr) { return Utils::bizResponse(200, kSuccess, std::move(content)); }

// --- Parameters: a value of the wrong kind fails the command with the reason.

const Json* find(const Json& params, const char* key) {
  // Null parameters mean none were given, and a non-map fails with invalid_argument. A key set to
  // null counts as absent.
  if (params.is_null()) return nullptr;
  if (!params.is_object()) throw std::invalid_argument("The parameters must be a map");
  auto found = params.find(key);
  if (found == params.end() || found->is_null()) return nullptr;
  return &*found;
}

std::optional<std::string> text(const Json& params, const char* key) {
  const Json* value = find(params, key);
  if (!value) return std::nullopt;
  if (!value->is_string())
    throw std::invalid_argument(std::string("Parameter \"") + key + "\" must be a text");
  return value->get<std::string>();
}

bool flag(const Json& params, const char* key, bool fallback) {
  const Json* value = find(params, key);
  if (!value) return fallback;
  if (!value->is_boolean())
    throw std::invalid_argument(std::string("Parameter \"") + key + "\" must be a flag");
  return value->get<bool>();
}

// Whole and real JSON numbers alike.
std::optional<double> amount(const Json& params, const char* key) {
  const Json* value = find(params, key);
  if (!value) return std::nullopt;
  // A text such as "5000" fails rather than being parsed.
  if (!value->is_number())
    throw std::invalid_argument(std::string("Parameter \"") + key + "\" must be a number");
  return value->get<double>();
}

// Characters, not bytes, of a UTF-8 text.
std::size_t characters(const std::string& text) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). So "é" takes two bytes but
  // counts once, and a four-character minimum cannot be met by bytes alone.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Each level admits itself and every lower level in this list. An unknown level admits none, which
// checkPassword answers as user_not_authorized.
std::vector<std::string> admittedCodes(const std::string& level) {
  if (level == "400") return {"400", "300", "100", "000"};
  if (level == "300") return {"300", "100", "000"};
  if (level == "100") return {"100", "000"};
  if (level == "000") return {"000"};
  return {};
}

// Only the first bill entry carries the formatted amount, and the rest stay "0".
BillCountList billsOf(double amount) {
  BillCountList bills(CashierBL::kBillCountEntries, "0");
  bills[0] = CurrencyFormatter::noSymbolCurrency().format(amount);
  return bills;
}

// "yyyyMMddHHmmss" of a stored time; none when unset.
Json minuteText(const std::optional<std::string>& stamp) {
  // Keeps the first 14 characters, dropping anything after the seconds. An unset or empty time
  // becomes JSON null.
  if (!stamp || stamp->empty()) return nullptr;
  return stamp->substr(0, 14);
}

// "yyyy-MM-dd'T'HH:mm:ss".
std::string isoSeconds(LocalDateTime time) {
  // For example, a stored "20260305102000" becomes "2026-03-05T10:20:00".
  const std::string s = CommonUtil::convertDateForm1(time);
  return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) + "T" + s.substr(8, 2) +
         ":" + s.substr(10, 2) + ":" + s.substr(12, 2);
}

std::string employeeName(const std::optional<entity::Employee>& employee) {
  return employee && employee->employeeName ? *employee->employeeName : "";
}

}  // namespace

// One Store serves the whole process, built on first use.
Store& Store::instance() {
  static Store store;
  return store;
}

void Store::setCashdrawSection(const std::string& section) { currentCashdrawSectionCode = section; }

// The two drawer types offered by cashInOut map to "I" and "O". Any other code is passed on as
// stored, and an unset code becomes empty.
std::string Store::_inOutType(const std::optional<std::string>& code) {
  if (code == Type::CASHDRAWLOG_INPUTTYPE_PAYMENT.getCode()) return "I";
  if (code == Type::CASHDRAWLOG_INPUTTYPE_WITHDRAW.getCode()) return "O";
  return code.value_or("");
}

bool Store::isCashierIn() {
  return !CashierBL::instance().getCashierInList(currentStoreTerminalId).empty();
}

LocalDateTime Store::getOpenDate() {
  auto open = CashierBL::instance().getCashierInList(currentStoreTerminalId);
  // Without an open shift, the current time stands in for the start.
  return open.empty() ? pelmo::Clock::current().now() : open.front().getBusinessStartDate();
}

double Store::getLastCashierOutBalance() {
  auto last = CashierBL::instance().last();
  return last ? entity::money(last->closeBusinessCashTotalAmount) : 0.0;
}

// Sums the section's drawer log from the shift's start to one hour past now. Rows without an
// amount are skipped, and rows whose type has a negative balance sign subtract.
double Store::getBalance(const std::optional<std::string>& section) {
  const std::string drawer = section.value_or(currentCashdrawSectionCode);
  const auto rows = CashierBL::instance().getCashdrawLogBetween(
      drawer, getOpenDate(), pelmo::Clock::current().now() + 3600s);
  MonetaryCalculator sum(0);
  for (const auto& row : rows) {
    if (!row.amount) continue;
    // A row without a known kind counts as it is stored.
    const Type* type = Type::getType(row.inOutTypeCode);
    if (type && type->balanceSign() < 0)
      sum.subtract(*row.amount);
    else
      sum.add(*row.amount);
  }
  return sum.getValue();
}

Json Store::cashierIn(const Json& params) {
  // Parameters are read before the open-shift check, so a value of the wrong kind fails even when
  // a shift is already open. An open shift answers "already_cashier_in" and writes nothing.
  const std::string section = text(params, "section").value_or(currentCashdrawSectionCode);
  const std::optional<double> given = amount(params, "amount");
  if (isCashierIn()) return bizResponse(200, "already_cashier_in");
  // Without a given amount, the reserve is the balance the last shift closed with, or 0 when there
  // was none.
  const double reserve = given ? *given : getLastCashierOutBalance();
  if (!CashierBL::instance().cashierInProcess(section, billsOf(reserve),
                                              Type::CASHDRAWLOG_INPUTTYPE_RESERVE, reserve,
                                              currentStoreTerminalId))
    throw std::runtime_error("cashierIn: no shift was written");
  // The section is kept only after the shift has been written.
  setCashdrawSection(section);
  return success();
}

asio::awaitable<bool> Store::_isK9() {
  // A successful device answer means K9. Any other answer skips reconciliation entirely.
  const Reply reply = Pelmo::invoke("device.isK9");
  const Json answer = co_await reply.get();
  co_return Pelmo::successful(answer);
}

asio::awaitable<void> Store::_reconcile() {
  const bool k9 = co_await _isK9();
  if (!k9) co_return;
  BasBL& basic = BasBL::instance();
  // Only payment methods of type "400" or "KZB402" are reconciled, one request at a time in turn,
  // and the first failing answer stops the loop.
  for (const std::string& method : basic.getPaymentList()) {
    const auto type = basic.getPaymentType(method);
    if (type != "400" && type != "KZB402") continue;
    payment::IntentContentRequest content;
    content.appr_type = method;
    const Reply reply = payment::ExtSend::instance().sendIntent("pos/reconcile", std::move(content));
    const Json answer = co_await reply.get();
    const std::int64_t code = answer.value("code", std::int64_t{0});
    const auto message = answer.find("message");
    const std::string text =
        message != answer.end() && message->is_string() ? message->get<std::string>() : "";
    // The pay application is busy: the cashier may try again shortly.
    if (code == -123456) throw ApiException(429, text);
    // An answer without a code reads as 0 and goes on. Any negative code other than the busy one
    // fails with 500 and the prefixed message.
    if (code < 0) throw ApiException(500, "iso_res_code_95@@" + text);
  }
}

asio::awaitable<Json> Store::cashierOut(Json params) {
  // The amount is read before the shift check, and with no shift open the answer is 400.
  const std::optional<double> typed = amount(params, "amount");
  if (!isCashierIn()) co_return bizResponse(400, "Already cashier out");
  const double balance = getBalance();
  // A typed amount must equal the computed balance exactly, so 10500 passes against 10500.0 while
  // 10500.01 fails.
  if (typed && *typed != balance) throw ApiException(500, "estimated_and_actual_different");
  // Reconciliation runs before the close, so a failing or busy reconcile leaves the shift open.
  co_await _reconcile();
  // No shift ever blocks the end of day, so the close always goes on.
  const bool result = CashierBL::instance().cashierOutProcess(
      currentCashdrawSectionCode, billsOf(balance), Type::CASHDRAWLOG_INPUTTYPE_CLOSE, balance,
      currentStoreTerminalId);
  // The close's own outcome is reported as result rather than thrown.
  co_return success(Json{{"result", result}});
}

Json Store::refreshCashierState() {
  // Both flags start false, and exactly one of them is set below.
  Json state = {{"cashierIn", false},       {"cashierOut", false},      {"cashierName", ""},
                {"cashierInEmployeeId", ""}, {"cashierInTime", ""},     {"totalUnitValue", 0}};
  CashierBL& cashier = CashierBL::instance();
  auto open = cashier.getCashierInList(currentStoreTerminalId);
  if (!open.empty()) {
    const auto& shift = open.front();
    // An open shift's section becomes the current drawer section.
    if (shift.cashdrawSectionCode) setCashdrawSection(*shift.cashdrawSectionCode);
    state["cashierIn"] = true;
    const auto employee = shift.getEmployee();
    cashierInEmployeeId = employee ? employee->employeeId : std::nullopt;
    state["cashierName"] = employeeName(employee);
    state["cashierInTime"] = isoSeconds(shift.getBusinessStartDate());
  } else {
    state["cashierOut"] = true;
    const auto last = cashier.getLastClosedCashierBank();
    const auto employee = last ? last->getEmployee() : std::nullopt;
    if (!employee) {
      cashierInEmployeeId.reset();
    } else {
      cashierInEmployeeId = employee->employeeId;
      state["cashierName"] = employeeName(employee);
      // The counted total of the last close is looked up only once an employee has signed in, and
      // only among closes from the last 8640000 seconds (100 days).
      if (currentEmployeeId) {
        const LocalDateTime now = pelmo::Clock::current().now();
        const auto closed = cashier.getLastCashierOutListForCancelCloseWithoutEmpID(
            CommonUtil::convertDateForm1(now - 8640000s), CommonUtil::convertDateForm1(now),
            currentStoreTerminalId);
        std::optional<entity::CashierBankHistoryBill> count;
        if (closed && closed->commonDate && closed->commonSerialNumber) {
          try {
            count = cashier.getCashierBankHistoryBillClosed(*closed->commonDate,
                                                            *closed->commonSerialNumber);
          } catch (const std::exception& error) {
            TLog::w(kTag, std::string("getCashierBankHistoryBill: ") + error.what());
          }
        }
        if (count && count->userInputAmount) state["totalUnitValue"] = *count->userInputAmount;
      }
    }
  }
  // This is written on both paths, so the answer always matches the process-wide value just set.
  state["cashierInEmployeeId"] = cashierInEmployeeId.value_or("");
  return state;
}

Json Store::checkPassword(const Json& params) {
  const auto admitted = admittedCodes(text(params, "minPermissionsAllowed").value_or("400"));
  const bool cashierInOnly = flag(params, "isCashierInEmployee", false);
  const std::string password = text(params, "password").value_or("");
  const std::optional<std::string> employeeId = text(params, "employeeId");
  const ApiException refused(401, "password_error");
  // A password shorter than four characters fails before any lookup, with the same answer as a
  // wrong one.
  if (characters(password) < 4) throw refused;

  EmployeeBL& employees = EmployeeBL::instance();
  std::optional<entity::Employee> employee;
  try {
    employee = employees.findPassword(password);
  } catch (const AmbiguousPassword& shared) {
    // A password several staff share names nobody; only the id given beside it can.
    const auto& ids = shared.employeeIds();
    // A password shared by several staff passes only with an id that belongs to one of them.
    // Anything else gets the plain password error.
    if (!employeeId || std::find(ids.begin(), ids.end(), *employeeId) == ids.end()) throw refused;
    employee = employees.getEmployeeByEmpId(employeeId);
  }
  // An employeeId given alongside a password that matches only one employee must be that
  // employee's id.
  if (!employee || (employeeId && employee->employeeId != employeeId)) throw refused;
  if (admitted.empty() || !employees.hasPermission(*employee, admitted))
    throw ApiException(401, "user_not_authorized");
  // With isCashierInEmployee set, only the shift's employee passes, and when no shift employee is
  // known nobody does.
  if (cashierInOnly && (!cashierInEmployeeId || cashierInEmployeeId != employee->employeeId))
    throw ApiException(403, "different_employee_signed_in");
  // Signs the employee in, and checkPinCode and getEmployeeName then use this id.
  currentEmployeeId = employee->employeeId;
  return success(Json{{"name", employeeName(employee)}});
}

Json Store::checkPinCode(const Json& params) {
  const std::string pin = text(params, "pin").value_or("");
  // A PIN of fewer than six characters, or a wrong PIN, answers password_error. If checkPin cannot
  // decide, the answer is user_not_authorized. The PIN is checked for the signed-in employee, or
  // for OperationBL's employee when nobody has signed in.
  if (characters(pin) >= 6) {
    const std::string employeeId =
        currentEmployeeId ? *currentEmployeeId : OperationBL::instance().getEmployeeId();
    const std::optional<bool> matches = EmployeeBL::instance().checkPin(employeeId, pin);
    if (!matches) throw ApiException(401, "user_not_authorized");
    if (*matches) return success();
  }
  throw ApiException(401, "password_error");
}

Json Store::addCashDrawerLog(const Json& params) {
  const std::string direction = text(params, "inOutType").value_or("");
  if (direction != "I" && direction != "O") throw ApiException(400, "invalid_type");
  const bool payIn = direction == "I";
  const Type& type =
      payIn ? Type::CASHDRAWLOG_INPUTTYPE_PAYMENT : Type::CASHDRAWLOG_INPUTTYPE_WITHDRAW;
  const std::string memo = text(params, "memo").value_or("");
  const std::string account = text(params, "accountCode").value_or(payIn ? "7001" : "7002");
  const double value = amount(params, "amount").value_or(0.0);
  // This also refuses zero, negative amounts and NaN.
  if (!(value > 0)) throw ApiException(400, "input_amount");
  if (account.empty()) throw ApiException(400, "select_account");
  // Checked before the shift opens so that a bad request never leaves one behind.
  if (!isCashierIn()) {
    // Every check above runs before this point, so a refused request never opens a shift. An
    // accepted log with no shift open opens one first.
    TLog::d(kTag, "Now cashier out. So cashier in first.");
    cashierIn();
  }
  // Only withdrawals are checked, against the balance before this row.
  if (!payIn && value > getBalance()) throw ApiException(500, "not_enough_cash");
  CashierBL::instance().addCashdrawLog(type, value, memo, account, currentCashdrawSectionCode,
                                       currentStoreTerminalId, std::nullopt);
  // The balance is read again after the row is written, so the answer includes it.
  return success(Json{{"cashDrawerBalance", getBalance()}});
}

Json Store::getCashInOutHistory(const Json& params) {
  const auto start = text(params, "startDate");
  const auto end = text(params, "endDate");
  const LocalDateTime from = parseSearchDate(start, true);
  const LocalDateTime to = parseSearchDate(end, false);
  // Unset row fields become null, and the type goes through _inOutType.
  Json list = Json::array();
  for (const auto& row :
       CashierBL::instance().getCashdrawPayInOutLogBetween(currentCashdrawSectionCode, from, to))
    list.push_back({{"inOutId", row.id ? Json(*row.id) : Json()},
                    {"inOutType", _inOutType(row.inOutTypeCode)},
                    {"amount", row.amount ? Json(*row.amount) : Json()},
                    {"memo", row.remarkA ? Json(*row.remarkA) : Json()},
                    {"inOutTime", minuteText(row.firstRegistrationDatetime)}});
  return success(std::move(list));
}

Json Store::listShifts(const Json& params) {
  const auto start = text(params, "startDate");
  const auto end = text(params, "endDate");
  // A missing start lies seven days back, as in the report's range.
  const LocalDateTime from = parseSearchDate(start, true, 7);
  const LocalDateTime to = parseSearchDate(end, false);
  Json list = Json::array();
  for (const auto& shift : CashierBL::instance().findBetween(from, to))
    list.push_back({{"shiftId", shift.id ? Json(*shift.id) : Json()},
                    {"openTime", minuteText(shift.businessStartDatetime)},
                    {"closeTime", minuteText(shift.businessEndDatetime)},
                    {"amount", entity::money(shift.salesTotalAmount)},
                    {"closeTotalAmount", entity::money(shift.closeBusinessCashTotalAmount)}});
  return success(std::move(list));
}

Json Store::getCurrentShift() {
  // This is the last shift, open or closed. Its close time is null while unset.
  const auto shift = CashierBL::instance().last();
  if (!shift) throw ApiException(404, "No shift exists");
  return success(Json{{"shiftId", shift->id ? Json(*shift->id) : Json()},
                      {"openTime", minuteText(shift->businessStartDatetime)},
                      {"closeTime", minuteText(shift->businessEndDatetime)}});
}

Json Store::getCashierName() {
  CashierBL& cashier = CashierBL::instance();
  auto open = cashier.getCashierInList(currentStoreTerminalId);
  // Uses the open shift's employee, else the last closed shift's employee. With neither, the name
  // is empty.
  std::optional<entity::CashierBankHistory> shift =
      open.empty() ? cashier.getLastClosedCashierBank() : std::optional(open.front());
  return success(Json{{"name", shift ? employeeName(shift->getEmployee()) : ""}});
}

Domain::Answer Store::invoke(const std::string& method, const Json& params) {
  if (method == "checkPassword") return checkPassword(params);
  if (method == "businessDay")
    return success(Json{{"businessDay", BasBL::instance().getCommonDate()}});
  if (method == "getCashBalance") {
    const auto section = text(params, "cashdrawSection");
    // While a shift is open, the balance is computed for the given section or the current one.
    // Otherwise it is the last close balance, and the section is ignored.
    const double balance = isCashierIn() ? getBalance(section) : getLastCashierOutBalance();
    return success(Json{{"balance", balance}});
  }
  if (method == "getEmployees") {
    Json list = Json::array();
    for (const auto& employee : EmployeeBL::instance().getEmpList())
      list.push_back({{"employeeId", employee.employeeId ? Json(*employee.employeeId) : Json()},
                      {"name", employee.employeeName ? Json(*employee.employeeName) : Json()}});
    return success(std::move(list));
  }
  if (method == "getEmployeeName") {
    const auto employee = EmployeeBL::instance().getEmployeeByEmpId(currentEmployeeId);
    return success(Json{{"name", employee && employee->employeeName
                                     ? Json(*employee->employeeName)
                                     : Json()}});
  }
  if (method == "getCashierName") return getCashierName();
  if (method == "getCurrentShift") return getCurrentShift();
  if (method == "getSalesCount") {
    // Counts the sales that are not cancelled, from the shift's start up to now.
    const auto sales = SaleBL::instance().getSaleHListBetweenDateNotCancel(
        getOpenDate(), pelmo::Clock::current().now());
    return success(Json{{"count", static_cast<std::int64_t>(sales.size())}});
  }
  if (method == "cashierIn") return cashierIn(params);
  if (method == "cashierOut") return cashierOut(params);
  if (method == "cashierInOutStatus") return success(refreshCashierState());
  if (method == "cashInOut") return addCashDrawerLog(params);
  if (method == "getCashInOutHistory") return getCashInOutHistory(params);
  if (method == "listShifts") return listShifts(params);
  if (method == "checkPinCode") return checkPinCode(params);
  // Unknown method names answer 501.
  throw ApiException(501, "Not implemented");
}

}  // namespace pelmo::store
