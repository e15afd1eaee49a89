// The cashier logic's shifts: opening and closing a terminal's shift with its bill counts,
// drawer rows and totals, and the shift lookups of the store commands and reports.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <stdexcept>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/CashierBL.h"
#include "Database/BusinessLogic/SaleBL.h"
#include "Database/BusinessLogic/TableBL.h"
#include "Database/BusinessLogic/us/ResVan.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Dao/CashdrawCashInOutHistoryDao.h"
#include "Database/Dao/CashierBankHistoryBillDao.h"
#include "Database/Dao/CashierBankHistoryDao.h"
#include "Database/Dao/SalesAccountHistoryDetailsDao.h"
#include "Database/Entity/RecordConventions.h"
#include "Database/Model/TenderConstants.h"
#include "Database/Sqlite/Transaction.h"
#include "Util/CommonUtil.h"
#include "Util/CurrencyFormatter.h"
#include "Util/ProcessValues.h"

namespace pelmo {
namespace {

// Values of businessOpenCloseSectionCode: kOpen marks a running shift and kClosed a closed one;
// the closed-shift lookups below ask for any code other than kOpen rather than for kClosed.
const std::string kOpen = "0";
const std::string kClosed = "1";
// Cashier type code written on every shift opened here; the open-shift and cashier-out lookups
// filter on it, while getLastClosedCashierBank does not.
const std::string kCashierType = "C";

// Turns a clock value into the text form kept in the datetime columns, so stored times and the
// bounds given to findBetween compare in one format.
std::string stamp(LocalDateTime time) { return CommonUtil::convertDateForm1(time); }

// Reads one bill count, and the whole text must be an integer: an empty text, "3 " or "2.5" throws
// invalid_argument, while a leading minus sign is accepted by from_chars.
std::int64_t billNumber(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || ptr != end || text.empty())
    throw std::invalid_argument("Bill count \"" + text + "\" is not a whole number");
  return value;
}

// A terminal result's "batchId"; a missing or unparsable value counts as 0.
std::int64_t batchIdOf(const std::optional<std::string>& resultText) {
  if (!resultText) return 0;
  const std::optional<std::string> value = ResVan::parseVanResMsg(resultText, "batchId");
  if (!value) return 0;
  std::int64_t number = 0;
  const char* end = value->data() + value->size();
  auto [ptr, error] = std::from_chars(value->data(), end, number);
  // The whole value must be digits: a result of "batchId=7;" gives 7, while "batchId=x;" gives 0,
  // as the closing test expects.
  return error == std::errc() && ptr == end ? number : 0;
}

// The counted amount as the store commands write it (the money format without symbol); a
// text in another form is read as the culture's parser reads it (0 when unreadable).
double typedAmount(const std::string& text) {
  try {
    return CurrencyFormatter::noSymbolCurrency().parse(text);
  } catch (const std::exception&) {
    return CurrencyFormatter::currencyFormatToDouble(text);
  }
}

}  // namespace

// Builds a shift for the current business day without storing it. Its serial is the common serial
// computed now plus the number of shifts already stored for that day, so the day's second shift
// gets that number plus one. createId runs last because the id is built from date, serial and
// section.
CashierBL::Shift CashierBL::getNewCashierBank(const std::string& section) {
  const std::string day = BasBL::instance().getCommonDate();
  const auto stored = cashierBankHistoryDao().findAllByCommonDate(day);
  Shift shift;
  shift.commonDate = day;
  shift.commonSerialNumber = getCommonSerialNumber() + static_cast<std::int64_t>(stored.size());
  shift.cashdrawSectionCode = section;
  shift.createId();
  return shift;
}

// Stamps the revision time and marks the row unsynchronized, which is the flag
// getCashierBankHistoriesToUpload selects on, then inserts it.
void CashierBL::insertCashierBank(Shift& shift) {
  shift.updateTime();
  shift.synchronizedYn = false;
  cashierBankHistoryDao().insertOne(shift);
}

// Like insertCashierBank, but also records the current employee as last reviser; any update puts
// the shift back in the upload queue.
void CashierBL::updateCashierBank(Shift& shift) {
  shift.lastReviserId = currentEmployeeId;
  shift.updateTime();
  shift.synchronizedYn = false;
  cashierBankHistoryDao().updateOne(shift);
}

CashierBL::BillCount CashierBL::getNewCashierBankHistoryBill(const std::string& commonDate,
                                                             std::int64_t commonSerialNumber,
                                                             const std::string& section,
                                                             const std::string& openCloseCode) {
  // Earlier counts of the same shift and section: the first row returned sets the next bill serial
  // one above its own. With none, or none numbered, the common serial computed now is used, which
  // in the tests equals the shift's serial for the opening count and gives serial + 1 for the
  // closing one.
  const auto latest =
      cashierBankHistoryBillDao().findAllByCommonDateAndCommonSerialNumberAndCashdrawSectionCode(
          commonDate, commonSerialNumber, section);
  BillCount count;
  count.billSerialNumber = latest.empty() || !latest.front().billSerialNumber
                               ? getCommonSerialNumber()
                               : *latest.front().billSerialNumber + 1;
  count.commonDate = commonDate;
  count.commonSerialNumber = commonSerialNumber;
  count.cashdrawSectionCode = section;
  count.businessOpenCloseSectionCode = openCloseCode;
  count.createId();
  return count;
}

// Marks the count unsynchronized so getCashierBankHistoryBillsToUpload returns it.
void CashierBL::insertCashierBankHistoryBill(BillCount& count) {
  count.updateTime();
  count.synchronizedYn = false;
  cashierBankHistoryBillDao().insertOne(count);
}

std::optional<CashierBL::BillCount> CashierBL::getCashierBankHistoryBillClosed(
    const std::string& commonDate, std::int64_t commonSerialNumber) {
  // The shift's count whose open/close code is anything other than kOpen, which is the closing
  // count that cashierOutProcess writes.
  return cashierBankHistoryBillDao().findByCommonDateAndCommonSerialNumberAndBusinessOpenCloseSectionCodeNot(
      commonDate, commonSerialNumber, kOpen);
}

void CashierBL::fillBillCount(BillCount& count, const BillCountList& bills) {
  // bills[0] is the typed total and bills[1..12] fill bill0Number..bill11Number; bill12Number is
  // never set. at() throws on a shorter list, so callers check kBillCountEntries first, and a
  // non-integer count throws from billNumber before the count is inserted.
  count.userInputAmount = typedAmount(bills.at(0));
  std::optional<std::int64_t>* numbers[12] = {
      &count.bill0Number, &count.bill1Number, &count.bill2Number,  &count.bill3Number,
      &count.bill4Number, &count.bill5Number, &count.bill6Number,  &count.bill7Number,
      &count.bill8Number, &count.bill9Number, &count.bill10Number, &count.bill11Number};
  for (std::size_t i = 0; i < 12; ++i) *numbers[i] = billNumber(bills.at(i + 1));
}

bool CashierBL::cashierInProcess(const std::string& section, const BillCountList& bills,
                                 const CashierBL_CASHDRAWLOG& inputType, double reserve,
                                 const std::string& storeTerminalId) {
  // A wrong-sized list is rejected before the transaction opens, so nothing is written and no
  // cashier is recorded as in.
  if (bills.size() != kBillCountEntries) return false;
  // Every write below shares this transaction; when a bill count throws before commit, no shift,
  // count or drawer row stays stored, as the tests check.
  sqlite::Transaction transaction(posDatabaseSlot.get().database());
  Shift shift = getNewCashierBank(section);
  shift.businessStartDatetime = stamp(Clock::current().now());
  shift.cashierTypeCode = kCashierType;
  shift.employeeId = currentEmployeeId;
  shift.openBusinessCashTotalAmount = reserve;
  shift.businessChangeCashTotalAmount = reserve;
  shift.cashdrawSectionCode = section;
  shift.storeTerminalId = storeTerminalId;
  shift.businessOpenCloseSectionCode = kOpen;
  // The shift goes in first because the bill count and the drawer entry take its date and serial.
  insertCashierBank(shift);

  BillCount count =
      getNewCashierBankHistoryBill(*shift.commonDate, *shift.commonSerialNumber, section, kOpen);
  count.totalAmount = reserve;
  fillBillCount(count, bills);
  insertCashierBankHistoryBill(count);

  // The reserve entry links to the shift by its common date followed directly by its serial, with
  // no separator.
  addCashdrawLog(inputType, reserve, "", "", section, storeTerminalId,
                 *shift.commonDate + std::to_string(*shift.commonSerialNumber));
  transaction.commit();
  // Set only after commit, so a failed opening leaves the previous value.
  cashierInEmployeeId = currentEmployeeId;
  return true;
}

// Highest batchId among the payments' terminal results. Each payment's detail row is looked up by
// the payment's own id; a payment without id or detail, or with an unreadable result, adds
// nothing, and the result is 0 when none yields a number.
std::int64_t CashierBL::largestBatchId(const std::vector<entity::SalesAccountHistory>& payments) {
  std::int64_t largest = 0;
  for (const auto& payment : payments) {
    if (!payment.id) continue;
    const auto detail = saleACDetailDao().findById(*payment.id);
    if (detail) largest = std::max(largest, batchIdOf(detail->data1));
  }
  return largest;
}

bool CashierBL::cashierOutProcess(const std::optional<std::string>& section,
                                  const BillCountList& bills,
                                  const CashierBL_CASHDRAWLOG& inputType, double closingAmount,
                                  const std::string& storeTerminalId) {
  // A missing section or a wrong-sized list returns false without writing. When the current
  // terminal has no open cashier shift the method returns true, also without writing, so a second
  // close succeeds quietly.
  if (!section || bills.size() != kBillCountEntries) return false;
  std::optional<Shift> open = getCashierInStateCashierBank();
  if (!open) return true;
  Shift& shift = *open;
  const LocalDateTime start = shift.getBusinessStartDate();
  const LocalDateTime end = Clock::current().now();
  SaleBL& sales = SaleBL::instance();

  // The sale, payment, shift, count and drawer updates below commit together.
  sqlite::Transaction transaction(posDatabaseSlot.get().database());
  double supply = 0, discount = 0, tip = 0;
  std::int64_t tableSales = 0, batchId = 0;
  // Every sale between the shift's start and now counts toward the totals. Each one is stamped
  // closed and unsynchronized, and all its payments are marked settled and unsynchronized, so they
  // are uploaded again.
  auto saleList = sales.getSaleHListBetweenDate(start, end);
  for (auto& sale : saleList) {
    supply += sale.getSupplyAmount();
    discount += sale.getDiscountTotalAmount();
    tip += sale.getTipTotalAmount();
    if (sale.tableId) ++tableSales;
    sale.closeBusinessTypeCode = kClosed;
    sale.synchronizedYn = false;
    sales.updateSaleH(sale);
    auto payments = sales.getSaleAccountHistoryList(sale.commonDate, sale.saleSerialNumber);
    for (auto& payment : payments) {
      payment.completeSettlementYn = true;
      payment.synchronizedYn = false;
      sales.updateSaleAC(payment);
    }
    batchId = std::max(batchId, largestBatchId(payments));
  }
  double turnover = 0;
  // Turnover is table sales per table, cut to hundredths: 3 table sales over 8 tables give 300 / 8
  // = 37, so 0.37. With no sales or no tables it stays 0, and the check on tables also keeps the
  // division from being by zero.
  if (!saleList.empty()) {
    const auto tables = TableBL::instance().getAllTabList();
    // Whole hundredths first: 23 / 10 in binary floating point is a hair below 2.3, so
    // truncating the double would book 2.29.
    if (!tables.empty())
      turnover = static_cast<double>(tableSales * 100 /
                                     static_cast<std::int64_t>(tables.size())) /
                 100.0;
  }
  double posCash = 0, deposits = 0, withdrawals = 0;
  // Net cash through the drawer: each row's amount times its type's direction, with rows of
  // unknown type code skipped. A pay-in of 10000 and a withdrawal of 3000 give 7000.
  for (const Row& row : getCashdrawPayInOutLogBetween(section, start, end)) {
    const CashierBL_CASHDRAWLOG* type = CashierBL_CASHDRAWLOG::getType(row.inOutTypeCode);
    if (type) posCash += type->inOut() * entity::money(row.amount);
  }
  // Deposits and withdrawals are kept as separate gross sums over the same window.
  for (const Row& row : getPayInCashdrawLogBetween(*section, start, end)) deposits += entity::money(row.amount);
  for (const Row& row : getPayOutCashdrawLogBetween(*section, start, end))
    withdrawals += entity::money(row.amount);
  double cashSales = 0;
  // Only payments whose tender section reports isCash count toward cash sales.
  for (const auto& payment : sales.getSaleACListBetweenDate(start, end))
    if (TenderConstants_Section::getSection(payment.paymentSectionCode).isCash())
      cashSales += payment.getTotalAmount();

  shift.businessOpenCloseSectionCode = kClosed;
  shift.businessEndDatetime = stamp(end);
  shift.salesCount = static_cast<std::int64_t>(saleList.size());
  shift.tableTurnoverRate = turnover;
  shift.closeBusinessCashTotalAmount = closingAmount;
  shift.posCashTotalAmount = posCash;
  // Counted cash minus expected drawer cash: 50000 counted against 7000 gives 43000.
  shift.cashDifferenceAmount = closingAmount - posCash;
  shift.cashDepositTotalAmount = deposits;
  shift.cashWithdrawalAmount = withdrawals;
  shift.salesTotalCashAmount = cashSales;
  shift.salesTotalAmount = supply;
  shift.discountTotalAmount = discount;
  shift.tipTotalAmount = tip;
  shift.batchId = batchId;
  updateCashierBank(shift);

  // Numbered after the shift's opening count, which the lookup inside finds.
  BillCount count =
      getNewCashierBankHistoryBill(*shift.commonDate, *shift.commonSerialNumber, *section, kClosed);
  count.totalAmount = closingAmount;
  fillBillCount(count, bills);
  insertCashierBankHistoryBill(count);
  // The closing drawer entry carries no shift link, unlike the opening reserve.
  addCashdrawLog(inputType, closingAmount, "", "", *section, storeTerminalId, std::nullopt);
  transaction.commit();
  // Cleared only after commit, so a failed close leaves the cashier recorded as in.
  cashierInEmployeeId.reset();
  return true;
}

// Open cashier-type shifts of one terminal; getCashierInStateCashierBank takes the first of these
// for the current terminal.
std::vector<CashierBL::Shift> CashierBL::getCashierInList(const std::string& storeTerminalId) {
  return cashierBankHistoryDao()
      .findAllByBusinessOpenCloseSectionCodeAndCashierTypeCodeAndStoreTerminalId(
          kOpen, kCashierType, storeTerminalId);
}

std::optional<CashierBL::Shift> CashierBL::getCashierInStateCashierBank() {
  auto open = getCashierInList(currentStoreTerminalId);
  if (open.empty()) return std::nullopt;
  return std::move(open.front());
}

// First non-open shift of any cashier type on the current terminal; getCashierOutBankHistory runs
// the same search limited to the cashier type.
std::optional<CashierBL::Shift> CashierBL::getLastClosedCashierBank() {
  auto closed = cashierBankHistoryDao().findAllByBusinessOpenCloseSectionCodeNotAndStoreTerminalId(
      kOpen, currentStoreTerminalId);
  if (closed.empty()) return std::nullopt;
  return std::move(closed.front());
}

std::optional<CashierBL::Shift> CashierBL::getCashierOutBankHistory() {
  auto closed =
      cashierBankHistoryDao()
          .findAllByBusinessOpenCloseSectionCodeNotAndCashierTypeCodeAndStoreTerminalId(
              kOpen, kCashierType, currentStoreTerminalId);
  if (closed.empty()) return std::nullopt;
  return std::move(closed.front());
}

// A closed cashier shift on the terminal whose start and end texts match exactly, with cancel
// serial 0 and an empty shift serial; the first row found, or nothing.
std::optional<CashierBL::Shift> CashierBL::getLastCashierOutListForCancelCloseWithoutEmpID(
    const std::string& from, const std::string& to, const std::string& storeTerminalId) {
  auto closed =
      cashierBankHistoryDao()
          .findAllByBusinessOpenCloseSectionCodeNotAndCashierTypeCodeAndBusinessStartDatetimeAndBusinessEndDatetimeAndCancelSerialNumberAndShiftSerialNumberAndStoreTerminalId(
              kOpen, kCashierType, from, to, 0, "", storeTerminalId);
  if (closed.empty()) return std::nullopt;
  return std::move(closed.front());
}

std::optional<CashierBL::Shift> CashierBL::getCashierBankById(const std::string& id) {
  return cashierBankHistoryDao().findById(id);
}

// The single row from the DAO's lookup ordered by start time; the tests expect it to be the most
// recently opened shift.
std::optional<CashierBL::Shift> CashierBL::last() {
  return cashierBankHistoryDao().findOrderByBusinessStartDatetime();
}

std::vector<CashierBL::Shift> CashierBL::findBetween(LocalDateTime from, LocalDateTime to) {
  return cashierBankHistoryDao().findBetween(stamp(from), stamp(to));
}

// A stored non-zero batchId wins. Otherwise the batch is recomputed from the payments between the
// shift's start and its end, or now while the end is missing or empty. A result of 0 means no
// batch and becomes nullopt.
std::optional<std::int64_t> CashierBL::getBatchId(const Shift& shift) {
  if (shift.batchId && *shift.batchId != 0) return shift.batchId;
  const LocalDateTime end = shift.businessEndDatetime && !shift.businessEndDatetime->empty()
                                ? shift.getBusinessEndDate()
                                : Clock::current().now();
  const std::int64_t largest = largestBatchId(
      SaleBL::instance().getSaleACListBetweenDate2(shift.getBusinessStartDate(), end));
  if (largest == 0) return std::nullopt;
  return largest;
}

}  // namespace pelmo

namespace pelmo {

// Rows still marked unsynchronized, that is, written or changed since their last confirmed upload;
// the two methods below do the same for bill counts and drawer rows.
std::vector<CashierBL::Shift> CashierBL::getCashierBankHistoriesToUpload() {
  return cashierBankHistoryDao().findAllBySynchronizedYn(false);
}

std::vector<CashierBL::BillCount> CashierBL::getCashierBankHistoryBillsToUpload() {
  return cashierBankHistoryBillDao().findAllBySynchronizedYn(false);
}

std::vector<CashierBL::Row> CashierBL::getCashdrawCashInOutHistoriesToUpload() {
  return cashdrawHistoryDao().findAllBySynchronizedYn(false);
}

namespace {

// Confirms one upload. The row is marked synchronized and takes the server's revision only if its
// revision still equals the one that was sent, so a row changed after sending stays pending and
// goes up again. A missing row is ignored.
template <class R, class Dao>
void markUploaded(std::optional<R> row, Dao& dao, const std::string& uploadedRevision,
                  const std::string& serverRevision) {
  if (!row || row->lastRevisionDatetime != uploadedRevision) return;
  row->synchronizedYn = true;
  row->lastRevisionDatetime = serverRevision;
  dao.updateOne(*row);
}

// Replaces the local copies of uploaded rows with the downloaded ones, while unsynchronized local
// rows survive. Deleting before inserting keeps the downloaded rows, which may already be marked
// synchronized, out of the deletion.
template <class R, class Dao>
void replaceUploaded(Dao& dao, const std::vector<R>& downloaded) {
  const std::vector<R> uploaded = dao.findAllBySynchronizedYn(true);
  dao.deleteAll(std::span<const R>(uploaded));
  dao.insertAll(std::span<const R>(downloaded));
}

}  // namespace

void CashierBL::syncCashierBankHistory(const std::string& commonDate,
                                       std::int64_t commonSerialNumber,
                                       const std::string& section,
                                       const std::string& uploadedRevision,
                                       const std::string& serverRevision) {
  auto& dao = cashierBankHistoryDao();
  markUploaded(dao.findAllByCommonDateAndCommonSerialNumberAndCashdrawSectionCode(
                   commonDate, commonSerialNumber, section),
               dao, uploadedRevision, serverRevision);
}

void CashierBL::syncCashierBankHistoryBill(const std::string& commonDate,
                                           std::int64_t commonSerialNumber,
                                           const std::string& section,
                                           std::int64_t billSerialNumber,
                                           const std::string& uploadedRevision,
                                           const std::string& serverRevision) {
  auto& dao = cashierBankHistoryBillDao();
  markUploaded(dao.findByCommonDateAndCommonSerialNumberAndCashdrawSectionCodeAndBillSerialNumber(
                   commonDate, commonSerialNumber, section, billSerialNumber),
               dao, uploadedRevision, serverRevision);
}

void CashierBL::syncCashdrawCashInOutHistory(const std::string& commonDate,
                                             std::int64_t commonSerialNumber,
                                             const std::string& uploadedRevision,
                                             const std::string& serverRevision) {
  auto& dao = cashdrawHistoryDao();
  markUploaded(dao.findByCommonDateAndCommonSerialNumber(commonDate, commonSerialNumber), dao,
               uploadedRevision, serverRevision);
}

void CashierBL::addAll(const std::vector<Row>& drawer, const std::vector<Shift>& shifts,
                       const std::vector<BillCount>& counts) {
  // The three tables are replaced under one transaction and commit together.
  sqlite::Transaction transaction(posDatabaseSlot.get().database());
  replaceUploaded(cashdrawHistoryDao(), drawer);
  replaceUploaded(cashierBankHistoryDao(), shifts);
  replaceUploaded(cashierBankHistoryBillDao(), counts);
  transaction.commit();
}

}  // namespace pelmo
