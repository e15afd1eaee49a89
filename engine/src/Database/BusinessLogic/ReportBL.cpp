/*
 * Rebuilds the stored daily report for a business day in two steps. First comes one row per
 * payment section, totalled from that day's sold payment lines. Then a day row is summed from
 * those section rows together with the cash-drawer pay-ins and pay-outs. The section rows must be
 * recomputed first, because the day row reads them back from the database. Both steps run in one
 * transaction and mark every rewritten row as not synchronised. The upload side lists
 * unsynchronised rows, marks uploaded ones through `markUploaded`, and `addAll` deletes the rows
 * returned by `findAllBySynchronizedYn`.
 */
#include "Database/BusinessLogic/ReportBL.h"

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/CashierBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/UploadMark.h"
#include "Database/Dao/DailyReportHistoryDao.h"
#include "Database/Dao/DailyReportHistoryPaymentsDao.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Model/TenderConstants.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Transaction.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Util/ProcessValues.h"
#include "Util/TLog.h"

namespace pelmo {

namespace {

constexpr const char* kTag = "ReportBL";
constexpr const char* kDeleted = "99";
// The upload sends a row without a revision time as "0".
constexpr const char* kUnsentRevision = "0";
// Approval types that never enter the daily totals (purchases and the two kinds that carry
// no money of a sale).
const std::vector<std::string> kExcludedTypes = {"8", "9", "11", "12"};

// Adds one stored amount, rounded to the money scale and signed, to an exact running sum.
void addSigned(MonetaryCalculator& sum, const std::optional<double>& amount, int multiplier) {
  // The sign multiplies the rounded amount before it is added: 1000 with a sign of -1 subtracts
  // 1000, and a sign of 0 adds nothing.
  sum.add(MonetaryCalculator(MonetaryCalculator::value(amount)).multiply(multiplier).decimal());
}

}  // namespace

ReportBL& ReportBL::instance() {
  static ReportBL bl;
  return bl;
}

// Works on the current business day from `BasBL`. The callback runs only after the commit, and it
// is skipped when a recompute throws.
void ReportBL::updateDayReportHistory(const std::function<void()>& callback) {
  const std::string day = BasBL::instance().getCommonDate();
  {
    sqlite::Transaction transaction(posDatabaseSlot.get().database());
    recomputePayments(day);
    recomputeDaily(day);
    transaction.commit();
  }
  if (callback) callback();
}

// All section rows are rebuilt before any day row, since each day row sums the stored section
// rows.
void ReportBL::updateAllDayReportHistory(const std::vector<std::string>& businessDays) {
  if (businessDays.empty()) return;
  sqlite::Transaction transaction(posDatabaseSlot.get().database());
  for (const std::string& day : businessDays) recomputePayments(day);
  for (const std::string& day : businessDays) recomputeDaily(day);
  transaction.commit();
}

void ReportBL::recomputePayments(const std::string& day) {
  const bool includeSr = OperationBL::instance().getIncludeSrSalesResult();
  std::vector<Payments> toInsert;
  std::vector<Payments> toUpdate;
  for (const TenderConstants_Section& section : TenderConstants_Section::values()) {
    const std::string code(section.paymentSectionCode);
    // The approval types in `kExcludedTypes` are passed to the query and so never reach the
    // totals.
    const auto lines = saleACDao().findAllSoldByPaymentSection(code, day, kExcludedTypes);
    std::optional<Payments> existing = getDailyReportHistoryPayment(day, code);
    Payments row;
    if (existing) {
      row = std::move(*existing);
    } else {
      // Its serial is 1001 plus the count of rows the DAO returns for the day. Because inserts
      // wait until the loop ends, every new section row of one run gets the same number: 1001 when
      // none are stored yet.
      row = getNewDailyReportHistoryPayments(day, code);
      row.storeTerminalId = currentStoreTerminalId;
      // The row is pushed for insertion before its totals are filled. The filled copy goes through
      // `updateAll`, so a new row is inserted first and then updated with its totals.
      toInsert.push_back(row);
    }
    // The count starts at every returned line and loses one for each line that
    // `includeSalesResult` leaves out, for example 5 lines with 1 left out give 4.
    std::int64_t count = static_cast<std::int64_t>(lines.size());
    MonetaryCalculator sales, supply, tax, tip, tipTax, discount, cancelled, refunded;
    for (const auto& line : lines) {
      if (!TenderConstants::includeSalesResult(line, includeSr)) {
        --count;
        continue;
      }
      int m = 0;
      if (const auto* type = TenderConstants_APRVL_TP_CD::getType(line.approvalTypeCode)) {
        // The sign is the product of the type's two signs: -1 and 1 give -1, so the line's amounts
        // are subtracted.
        m = type->firstSign * type->secondSign;
      } else {
        // One unreadable line must not freeze the day's totals: it counts, but adds nothing.
        TLog::w(kTag, "Payment line " + line.id.value_or("") + " has the unknown approval type \"" +
                          line.approvalTypeCode.value_or("") + "\"; counted without amounts");
      }
      addSigned(sales, line.totalAmount, m);
      addSigned(supply, line.supplyValue, m);
      addSigned(tax, line.taxAmount, m);
      addSigned(tip, line.paymentTipAmount, m);
      // Payment tips and pre-tips both count into one tip total, and their taxes into one tip-tax
      // total.
      addSigned(tip, line.preTipAmount, m);
      addSigned(tipTax, line.paymentTipTaxAmount, m);
      addSigned(tipTax, line.preTipTaxAmount, m);
      addSigned(discount, line.menuDiscountAmount, m);
      addSigned(discount, line.orderDiscountAmount, m);
      if (TenderConstants::isCanceledForReport(line, includeSr))
        addSigned(cancelled, line.totalAmount, m);
      // Lines of approval type "5" also add their signed total to the refund sum.
      if (line.approvalTypeCode == "5") addSigned(refunded, line.totalAmount, m);
    }
    row.totalSalesCount = count;
    row.totalSalesAmount = sales.getValue();
    row.totalSupplyValue = supply.getValue();
    row.totalTaxAmount = tax.getValue();
    row.totalTipAmount = tip.getValue();
    row.totalTipTaxAmount = tipTax.getValue();
    row.discountTotalAmount = discount.getValue();
    row.totalCancelAmount = cancelled.getValue();
    row.totalRefundAmount = refunded.getValue();
    row.businessDatetime = day;
    row.updateTime();
    // Every recomputed row, new or existing, is flagged for upload again.
    row.synchronizedYn = false;
    toUpdate.push_back(std::move(row));
  }
  // New rows are inserted together, after every section was read, so a run's new rows share
  // one serial number.
  dailyReportHistoryPaymentsDao().insertAll(toInsert);
  dailyReportHistoryPaymentsDao().updateAll(toUpdate);
}

void ReportBL::recomputeDaily(const std::string& day) {
  std::optional<Daily> existing = getDailyReportHistory(day);
  MonetaryCalculator sales, supply, tax, tip, tipTax, discount, cancelled, refunded;
  std::int64_t count = 0;
  // Reads back the section rows written by `recomputePayments` within the same transaction.
  for (const Payments& row : getDailyReportHistoryPayments(day)) {
    if (!row.totalSalesCount)
      throw std::runtime_error("The daily report row " + row.id.value_or("") + " has no count");
    count += *row.totalSalesCount;
    sales.add(row.totalSalesAmount);
    supply.add(row.totalSupplyValue);
    tax.add(row.totalTaxAmount);
    tip.add(row.totalTipAmount);
    tipTax.add(row.totalTipTaxAmount);
    discount.add(row.discountTotalAmount);
    cancelled.add(row.totalCancelAmount);
    refunded.add(row.totalRefundAmount);
  }
  CashierBL& cashier = CashierBL::instance();
  MonetaryCalculator deposits, withdrawals;
  // Pay-ins and pay-outs are summed unsigned and kept apart; they enter only the cash fields, not
  // the sales totals.
  for (const auto& in : cashier.getPayInCashdrawLog(day)) deposits.add(in.amount);
  for (const auto& out : cashier.getPayOutCashdrawLog(day)) withdrawals.add(out.amount);

  Daily row;
  if (existing) {
    row = std::move(*existing);
  } else {
    row = getNewDailyReportHistory(day);
    row.storeTerminalId = currentStoreTerminalId;
  }
  row.totalSalesCount = count;
  row.totalSalesAmount = sales.getValue();
  row.totalSupplyValue = supply.getValue();
  row.totalTaxAmount = tax.getValue();
  row.totalTipAmount = tip.getValue();
  row.totalTipTaxAmount = tipTax.getValue();
  row.discountTotalAmount = discount.getValue();
  row.totalCancelAmount = cancelled.getValue();
  row.totalRefundAmount = refunded.getValue();
  row.businessDatetime = day;
  row.cashDepositTotalAmount = deposits.getValue();
  row.cashWithdrawalAmount = withdrawals.getValue();
  // Deposits minus withdrawals: 5000 in and 2000 out give 3000.
  row.posCashTotalAmount = MonetaryCalculator(deposits.decimal()).subtract(withdrawals.decimal()).getValue();
  row.updateTime();
  row.synchronizedYn = false;
  // An existing day row keeps its key and is updated; otherwise the new numbered row is inserted.
  if (existing)
    dailyReportHistoryDao().updateOne(row);
  else
    dailyReportHistoryDao().insertOne(row);
}

// Inserts a new day row with only key, terminal and day set, leaving the totals unset.
void ReportBL::createDailyReportHistory(const std::string& businessDay) {
  Daily row = getNewDailyReportHistory(businessDay);
  row.storeTerminalId = currentStoreTerminalId;
  row.businessDatetime = businessDay;
  row.updateTime();
  row.synchronizedYn = false;
  dailyReportHistoryDao().insertOne(row);
}

ReportBL::Daily ReportBL::getNewDailyReportHistory(const std::string& businessDay) {
  Daily row;
  row.commonDate = businessDay;
  // Serial 1001 plus the number of rows the DAO returns for the day: with two such rows the new
  // row gets 1003.
  row.commonSerialNumber = 1001 + static_cast<std::int64_t>(
                                      dailyReportHistoryDao()
                                          .findAllByCommonDateAndStateCode(businessDay, kDeleted)
                                          .size());
  row.createId();
  return row;
}

ReportBL::Payments ReportBL::getNewDailyReportHistoryPayments(
    const std::string& businessDay, const std::string& paymentSectionCode) {
  Payments row;
  row.commonDate = businessDay;
  row.commonSerialNumber =
      1001 + static_cast<std::int64_t>(dailyReportHistoryPaymentsDao()
                                           .findAllByCommonDateAndStateCode(businessDay, kDeleted)
                                           .size());
  row.paymentSectionCode = paymentSectionCode;
  row.createId();
  row.updateTime();
  return row;
}

std::optional<ReportBL::Daily> ReportBL::getDailyReportHistory(const std::string& businessDay) {
  auto rows = dailyReportHistoryDao().findAllByCommonDateAndStateCode(businessDay, kDeleted);
  if (rows.empty()) return std::nullopt;
  // When several rows match, only the first one returned is used.
  return std::move(rows.front());
}

std::vector<ReportBL::Payments> ReportBL::getDailyReportHistoryPayments(
    const std::string& businessDay) {
  return dailyReportHistoryPaymentsDao().findAllByCommonDateAndStateCode(businessDay, kDeleted);
}

std::optional<ReportBL::Payments> ReportBL::getDailyReportHistoryPayment(
    const std::string& businessDay, const std::string& paymentSectionCode) {
  auto rows = dailyReportHistoryPaymentsDao().findAllByCommonDateAndPaymentSectionCodeAndStateCode(
      businessDay, paymentSectionCode, kDeleted);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

std::vector<ReportBL::Daily> ReportBL::getDailyReportHistoryNotUploadList() {
  return dailyReportHistoryDao().findAllBySynchronizedYnNot();
}

std::vector<ReportBL::Payments> ReportBL::getDailyReportHistoryPaymentsNotUploadList() {
  return dailyReportHistoryPaymentsDao().findAllBySynchronizedYnNot();
}

void ReportBL::syncDailyReportHistory(const std::string& commonDate,
                                      std::int64_t commonSerialNumber,
                                      const std::string& uploadedRevision,
                                      const std::string& serverRevision) {
  // Marks the row found by day and serial as uploaded; `kUnsentRevision` is passed for the
  // revision text of a row that never had a revision time.
  markUploaded(
      dailyReportHistoryDao(),
      dailyReportHistoryDao().findByCommonDateAndCommonSerialNumber(commonDate, commonSerialNumber),
      uploadedRevision, serverRevision, kUnsentRevision);
}

void ReportBL::syncDailyReportHistoryPayments(const std::string& commonDate,
                                              std::int64_t commonSerialNumber,
                                              const std::string& paymentSectionCode,
                                              const std::string& uploadedRevision,
                                              const std::string& serverRevision) {
  markUploaded(
      dailyReportHistoryPaymentsDao(),
      dailyReportHistoryPaymentsDao().findAllByCommonDateAndCommonSerialNumberAndPaymentSectionCode(
          commonDate, commonSerialNumber, paymentSectionCode),
      uploadedRevision, serverRevision, kUnsentRevision);
}

// Deletes in one transaction the day and section rows that `findAllBySynchronizedYn` returns.
void ReportBL::addAll() {
  sqlite::Transaction transaction(posDatabaseSlot.get().database());
  dailyReportHistoryDao().deleteAll(dailyReportHistoryDao().findAllBySynchronizedYn());
  dailyReportHistoryPaymentsDao().deleteAll(dailyReportHistoryPaymentsDao().findAllBySynchronizedYn());
  transaction.commit();
}

}  // namespace pelmo
