// The cashier-out report of the terminal's shift.
#include <cstdint>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/CashierBL.h"
#include "Database/BusinessLogic/ReportBL.h"
#include "Database/Entity/RecordConventions.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Util/Clock.h"
#include "Util/CommonUtil.h"
#include "Util/ProcessValues.h"
#include "Util/TLog.h"
#include "pelmo/ApiException.h"
#include "store/Report.h"
#include "store/Store.h"

namespace pelmo::store {

bool reportFlag(const Json& params, const char* key, bool fallback);

namespace {

// This printer stays installed until setCashierOutPrinter installs a real one. It only logs a
// warning and completes, so the report still answers 200 without printing.
class StandInPrinter : public CashierOutPrinter {
 public:
  asio::awaitable<void> printFinishBusiness(Json) override {
    TLog::w("Report", "No print service installed: the cashier-out report is not printed");
    co_return;
  }
};

std::shared_ptr<CashierOutPrinter>& printerSlot() {
  static std::shared_ptr<CashierOutPrinter> printer = std::make_shared<StandInPrinter>();
  return printer;
}

// Counts are 0 without a qualifying line; a sum is none without any selected line.
const char* kPaymentFigures =
    "COALESCE(SUM(CASE WHEN A.APRVL_TP_CD IN ('1','3','6') THEN 1 ELSE 0 END), 0) AS approvalCount, "
    "SUM(CASE WHEN A.APRVL_TP_CD IN ('1','3','6') THEN A.TOT_AMT ELSE 0 END) AS approvalAmount, "
    "COALESCE(SUM(CASE WHEN A.APRVL_TP_CD = '5' THEN 1 ELSE 0 END), 0) AS approvalRefundCount, "
    "SUM(CASE WHEN A.APRVL_TP_CD = '5' THEN A.TOT_AMT ELSE 0 END) AS approvalRefundAmount, "
    "COALESCE(SUM(CASE WHEN A.APRVL_TP_CD IN ('2','4','7') THEN 1 ELSE 0 END), 0) AS cancelCount, "
    "SUM(CASE WHEN A.APRVL_TP_CD IN ('2','4','7') THEN A.TOT_AMT ELSE 0 END) AS cancelPayment, "
    "COALESCE(SUM(CASE WHEN A.APRVL_TP_CD IN ('1','3','6','2','4','7') THEN 1 ELSE 0 END), 0) "
    "AS sumCount, "
    "SUM(CASE WHEN A.APRVL_TP_CD IN ('1','2','3','4','6','7') THEN A.TOT_AMT ELSE 0 END) "
    "AS sumAmount, "
    "COALESCE(SUM(CASE WHEN A.APRVL_TP_CD = '11' THEN 1 ELSE 0 END), 0) AS purchaseCount, "
    "SUM(CASE WHEN A.APRVL_TP_CD = '11' THEN A.TOT_AMT ELSE 0 END) AS purchaseAmount, "
    "COALESCE(SUM(CASE WHEN A.APRVL_TP_CD = '12' THEN 1 ELSE 0 END), 0) AS purchaseCancelCount, "
    "SUM(CASE WHEN A.APRVL_TP_CD = '12' THEN A.TOT_AMT ELSE 0 END) AS purchaseCancelAmount";

// Only payment lines whose method is an item of the basic-data group named 'PAY' and whose
// NOT_IN_SLS_YN is 0 are counted, and STAT_CD '99' lines are left out. Every query using this
// clause binds the shift bounds as ?1 and ?2.
const char* kPaymentLines =
    " FROM SL1_SLS_ACC_HIS A JOIN BA1_BAS_DAT_ITM M ON A.PAY_METHOD_CD = M.BAS_DAT_ITM_ID "
    "JOIN BA1_BAS_DAT D ON M.BAS_DAT_ID = D.BAS_DAT_ID "
    "WHERE A.NOT_IN_SLS_YN = 0 AND A.FRST_REG_DTTM >= ?1 AND A.FRST_REG_DTTM <= ?2 "
    "AND D.BAS_DAT_CD_NM = 'PAY' AND COALESCE(A.STAT_CD, '') <> '99'";

// A missing key, a non-numeric value such as the NULL sum of an empty range, and a null row all
// read as 0.
double numberOr0(const Json& row, const char* key) {
  if (!row.is_object()) return 0;
  auto found = row.find(key);
  return found != row.end() && found->is_number() ? found->get<double>() : 0.0;
}

// "yyyy/MM/dd HH:mm".
std::string minuteStamp(LocalDateTime time) {
  // The seconds are dropped, so a time of 10:20:00 on 2026-03-05 becomes "2026/03/05 10:20".
  const std::string s = CommonUtil::convertDateForm1(time);
  return s.substr(0, 4) + "/" + s.substr(4, 2) + "/" + s.substr(6, 2) + " " + s.substr(8, 2) +
         ":" + s.substr(10, 2);
}

}  // namespace

std::shared_ptr<CashierOutPrinter> setCashierOutPrinter(std::shared_ptr<CashierOutPrinter> printer) {
  std::shared_ptr<CashierOutPrinter> previous = std::move(printerSlot());
  printerSlot() = printer ? std::move(printer) : std::make_shared<StandInPrinter>();
  return previous;
}

asio::awaitable<Json> Report::cashierOutReport(Json params) {
  // isChange is read before the shift check, so a value of the wrong kind fails with 500 even when
  // no shift is open. Without an open shift the answer is 400, and nothing is updated or printed.
  const bool isChange = reportFlag(params, "isChange", false);
  if (!Store::instance().isCashierIn()) co_return bizResponse(400, "Already cashier out");

  // Today's daily report first, so the printed day and the uploaded one agree.
  ReportBL& reports = ReportBL::instance();
  // The common business date's daily report is created when absent and then updated. If this
  // throws, the whole report fails before any figure is computed or printed.
  const std::string day = BasBL::instance().getCommonDate();
  if (!reports.getDailyReportHistory(day)) reports.createDailyReportHistory(day);
  reports.updateDayReportHistory();

  CashierBL& cashier = CashierBL::instance();
  // The terminal's open shift is used if there is one. Otherwise the last cashier-out history is
  // used, and failing that an empty record whose unset times fall back to now.
  auto open = cashier.getCashierInList(currentStoreTerminalId);
  entity::CashierBankHistory shift =
      !open.empty() ? open.front() : cashier.getCashierOutBankHistory().value_or(entity::CashierBankHistory{});

  // An unset or empty time text becomes the current time, so a shift without an end time runs up
  // to now.
  auto timeOf = [](const std::optional<std::string>& text) {
    return text && !text->empty() ? CommonUtil::convertStringToDate(*text)
                                  : pelmo::Clock::current().now();
  };
  // The change time replaces the start only when isChange is asked and the shift has a non-empty
  // change time.
  const bool changed = isChange && shift.businessChangeDatetime && !shift.businessChangeDatetime->empty();
  const LocalDateTime from = timeOf(changed ? shift.businessChangeDatetime : shift.businessStartDatetime);
  const LocalDateTime to = timeOf(shift.businessEndDatetime);
  const std::vector<std::string> bounds = {CommonUtil::convertDateForm1(from),
                                           CommonUtil::convertDateForm1(to)};

  double cashIn = 0, cashOut = 0;
  std::int64_t cashInCount = 0, cashOutCount = 0;
  // Every drawer row must have a known type or the report fails. Rows whose inOut is 1 add to
  // cashIn and all others subtract, so cashOut is zero or negative. For example, pay-ins of 5000
  // and 2000 and a withdrawal of 1500 give cashIn 7000, cashOut -1500 and cashSum 5500.
  for (const auto& row :
       cashier.getCashdrawPayInOutLogBetween(currentCashdrawSectionCode, from, to)) {
    const CashierBL_CASHDRAWLOG* type = CashierBL_CASHDRAWLOG::getType(row.inOutTypeCode);
    if (!type) throw std::runtime_error("Unknown drawer row type " + row.inOutTypeCode.value_or(""));
    const double amount = row.amount.value_or(0.0);
    if (type->inOut() == 1) {
      cashIn = MonetaryCalculator::value(cashIn + amount);
      ++cashInCount;
    } else {
      cashOut = MonetaryCalculator::value(cashOut - amount);
      ++cashOutCount;
    }
  }
  // The opening balance follows isChange itself, not changed, and uses the change cash total
  // whenever isChange is set.
  const double opening = isChange ? shift.businessChangeCashTotalAmount.value_or(0.0)
                                  : entity::money(shift.openBusinessCashTotalAmount);
  const double cashSum = MonetaryCalculator::value(cashIn + cashOut);

  // With no GROUP BY this query gives exactly one row even when there are no payment lines. That
  // row then has counts of 0 and null sums.
  Json total = executeForMapList(std::string("SELECT '000' AS paymentMethodCodeName, 'total' AS "
                                             "paymentMethodName, ") +
                                     kPaymentFigures + kPaymentLines,
                                 bounds);
  // This gives one row per payment method that has lines in the range, and an empty list when
  // there are none.
  Json perMethod = executeForMapList(
      std::string("SELECT M.BAS_DAT_ITM_CD_NM AS paymentMethodCodeName, M.BAS_DAT_ITM_NM AS "
                  "paymentMethodName, ") +
          kPaymentFigures + kPaymentLines + " GROUP BY A.PAY_METHOD_CD ORDER BY A.PAY_METHOD_CD",
      bounds);
  // The two pay section codes are bound as ?3 and ?4 after the bounds. Rows are grouped by card
  // company, and each name joins the method and the company, as in "Card - Visa".
  std::vector<std::string> cardBounds = bounds;
  cardBounds.push_back("400");
  cardBounds.push_back("KZB402");
  Json perCard = executeForMapList(
      std::string("SELECT M.BAS_DAT_ITM_CD_NM AS paymentMethodCodeName, M.BAS_DAT_ITM_NM || ' - ' "
                  "|| A.CRD_CO_NM AS paymentMethodName, A.CRD_CO_NM AS cardCompanyName, ") +
          kPaymentFigures + kPaymentLines +
          " AND A.PAY_SEC_CD IN (?3, ?4) GROUP BY A.CRD_CO_NM ORDER BY A.CRD_CO_NM",
      cardBounds);
  // Only lines whose item has OPR_TP_CD '0' count. Lines with a negative quantity go to the cancel
  // figures and all others to approval.
  Json items = executeForMapList(
      "SELECT COALESCE(SUM(CASE WHEN L.QTY >= 0 THEN 1 ELSE 0 END), 0) AS approvalCount, "
      "SUM(CASE WHEN L.QTY >= 0 THEN L.SPLY_AMT ELSE 0 END) AS approvalAmount, "
      "COALESCE(SUM(CASE WHEN L.QTY < 0 THEN 1 ELSE 0 END), 0) AS cancelCount, "
      "SUM(CASE WHEN L.QTY < 0 THEN L.SPLY_AMT ELSE 0 END) AS cancelPayment, "
      "COUNT(L.SPLY_AMT) AS sumCount, SUM(L.SPLY_AMT) AS sumAmount "
      "FROM SL1_SLS_HIS_ITM L JOIN IT1_ITM I ON I.ITM_ID = L.ITM_ID "
      "JOIN IT1_ITM_GRP G ON G.ITM_GRP_ID = I.ITM_GRP_ID "
      "WHERE I.OPR_TP_CD = '0' AND L.FRST_REG_DTTM >= ?1 AND L.FRST_REG_DTTM <= ?2",
      bounds);

  // The empty case still gives a null row, which numberOr0 reads as 0 for every figure.
  const Json& totalRow = total.empty() ? Json() : total.at(0);
  const auto employee = shift.getEmployee();
  const auto store = BasBL::instance().getStore();
  std::optional<entity::StoreTerminal> terminal;
  if (shift.storeTerminalId) terminal = shift.getStoreTerminal();
  const std::optional<std::int64_t> batchId = cashier.getBatchId(shift);

  // Keys are inserted in the order the answer keeps, and the tests check that order.
  Json answer = Json::object();
  answer["saleAmount"] = numberOr0(totalRow, "approvalAmount");
  answer["saleCancelPayment"] = numberOr0(totalRow, "cancelPayment");
  answer["saleRefundAmount"] = numberOr0(totalRow, "approvalRefundAmount");
  answer["purchaseAmount"] = numberOr0(totalRow, "purchaseAmount");
  answer["purchaseCancelAmount"] = numberOr0(totalRow, "purchaseCancelAmount");
  answer["paymentMethodTotal"] = perMethod;
  answer["employeeName"] = employee && employee->employeeName ? *employee->employeeName : "";
  answer["storeName"] = store && store->storeName ? *store->storeName : "";
  answer["businessRegistrationNumber"] =
      store && store->businessRegistrationNumber ? *store->businessRegistrationNumber : "";
  answer["posName"] = terminal && terminal->storeTerminalName ? *terminal->storeTerminalName : "";
  answer["openDatetime"] = minuteStamp(from);
  answer["closeDatetime"] = minuteStamp(to);
  answer["beginningBalance"] = opening;
  answer["cashInSum"] = cashIn;
  answer["cashOutSum"] = cashOut;
  answer["cashSum"] = cashSum;
  answer["total"] = cashSum;
  answer["cashInCountSum"] = cashInCount;
  answer["cashOutCountSum"] = cashOutCount;
  // Settlement is the opening balance plus the net drawer cash, so 10000 + 5500 gives 15500.
  answer["settlementAmount"] = opening + cashSum;
  answer["batchId"] = batchId ? Json(*batchId) : Json();

  Json printMap = Json::object();
  printMap["getCashierOutPaymentMethodTotal1"] = total;
  printMap["getCashierOutPaymentMethodTotal2"] = perMethod;
  printMap["getCashierOutPaymentMethodTotal3"] = perCard;
  printMap["getCashierOutSalesMethodTotal"] = items.empty() ? Json() : items.at(0);
  // The print map holds the four raw query results under their print keys, plus a copy of every
  // answer field.
  for (const auto& [key, value] : answer.items()) printMap[key] = value;
  // A local copy keeps the printer alive across the suspension, even if another printer is
  // installed in the meantime.
  std::shared_ptr<CashierOutPrinter> printer = printerSlot();
  // A print failure propagates and fails the report with its reason. The answer is given only
  // after printing completes.
  co_await printer->printFinishBusiness(std::move(printMap));
  co_return bizResponse(200, "success", std::move(answer));
}

}  // namespace pelmo::store
