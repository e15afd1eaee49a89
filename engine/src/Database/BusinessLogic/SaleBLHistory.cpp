// Sale headers and lines, their numbering and the sales and payment-line queries.
#include <chrono>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/SaleBL.h"
#include "Database/BusinessLogic/SaleBLCommon.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/Dao/SalesHistoryItemDao.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Util/CommonUtil.h"
#include "Util/TLog.h"

namespace pelmo {

using sale_detail::kDeleted;
using sale_detail::kTag;

namespace {

// Approval types that never count as payments of a sale, and the approving ones.
const std::vector<std::string> kNotPayments = {"8", "9"};
// kNotPayments is the excluded set of getSaleAccountHistoryList, keptBySalesOf and the date-range
// payment queries. kApprovals is the set that getOrderSalesAccountHistoryList and
// getSaleACListWithoutCanceled pass on.
const std::vector<std::string> kApprovals = {"1", "3", "6", "11"};

// Formats a time as the creation-date text that the range queries compare against, so both ends of
// a range take the same form.
std::string stamp(LocalDateTime time) {
  return CommonUtil::convertDateForm1(time);
}

// Unlike getSaleH and getSaleACList, which answer an empty optional, the list queries that call
// this throw when either key part is missing. The message names the caller, e.g.
// "SaleBL::getSaleAccountHistoryList needs a business day and a number".
void requireKey(const std::optional<std::string>& day, const std::optional<std::int64_t>& number,
                const char* operation) {
  if (!day || !number)
    throw std::invalid_argument(std::string("SaleBL::") + operation +
                                " needs a business day and a number");
}

}  // namespace

// Only builds the header in memory with its business day, number and id. Nothing is stored until
// _insertSaleH, so the count and the existence check below see only headers already inserted.
SaleBL::Sale SaleBL::getNewSaleH() {
  const LocalDateTime now = Clock::current().now();
  const std::string day = BasBL::instance().getCommonDate(now);
  // Time since midnight of now, split into hours, minutes and seconds, so the number starts with
  // the clock time as HHMMSS.
  const auto time = std::chrono::hh_mm_ss(now - std::chrono::floor<std::chrono::days>(now));
  const std::int64_t hhmmss = time.hours().count() * 10000 + time.minutes().count() * 100 +
                              static_cast<std::int64_t>(time.seconds().count());
  // Counted and looked up through the day's index: a long day never reads its sales back.
  auto& headers = saleHDao();
  // Example: at 14:05:09 with 3 headers already on the day, the number is 140509 * 1000 + 101 + 3
  // = 140509104.
  std::int64_t number = hhmmss * 1000 + 101 + headers.countByDate(day);
  if (headers.existsByKey(day, number))
    number = headers.findHighestSerialNumberByDate(day).value_or(0) + 1;
  TLog::d(kTag, "hdate ::: " + day);
  TLog::d(kTag, "saleNum ::: " + std::to_string(number));
  Sale sale;
  sale.commonDate = day;
  sale.saleSerialNumber = number;
  sale.createId();
  return sale;
}

void SaleBL::_insertSaleH(Sale& sale) {
  sale.updateTime();
  saleHDao().insertNew(sale);
}

// Clearing the flag puts the header back among the rows findAllNotSynced returns, so the next
// upload sends it again. Inserting a header leaves the flag as the caller set it.
void SaleBL::updateSaleH(Sale& sale) {
  sale.updateTime();
  sale.synchronizedYn = false;
  saleHDao().updateOne(sale);
}

std::optional<SaleBL::Sale> SaleBL::getSaleH(const std::optional<std::string>& commonDate,
                                             std::optional<std::int64_t> saleSerialNumber) {
  // A missing key part answers no sale instead of querying.
  if (!commonDate || !saleSerialNumber) return std::nullopt;
  return saleHDao().findByKey(*commonDate, *saleSerialNumber);
}

std::optional<SaleBL::Sale> SaleBL::getSaleHById(const std::string& id) {
  return saleHDao().findById(id);
}

std::vector<entity::SalesHistoryDate> SaleBL::getSaleHAllDate() {
  return saleHDao().findAllDate();
}

// Unlike updateSaleItem, inserting neither clears the line's upload flag nor touches its sale
// header.
void SaleBL::insertSaleItem(SaleLine& line) {
  line.updateTime();
  saleItemDao().insertNew(line);
}

void SaleBL::updateSaleItem(SaleLine& line) {
  // The changed line and its header's not-uploaded mark are committed together in one transaction.
  sqlite::Transaction transaction(sale_detail::connection());
  line.updateTime();
  line.synchronizedYn = false;
  saleItemDao().updateOne(line);
  sale_detail::markSaleNotUploaded(line.commonDate, line.saleSerialNumber);
  transaction.commit();
}

std::optional<SaleBL::SaleLine> SaleBL::getSaleItem(const std::optional<std::string>& commonDate,
                                                    std::optional<std::int64_t> saleSerialNumber,
                                                    std::optional<std::int64_t> itemSerialNumber) {
  if (!commonDate || !saleSerialNumber || !itemSerialNumber) return std::nullopt;
  return saleItemDao().findByKey(*commonDate, *saleSerialNumber, *itemSerialNumber);
}

std::optional<std::vector<SaleBL::SaleLine>> SaleBL::_getSaleItemList(
    const std::optional<std::string>& day, std::int64_t saleSerialNumber) {
  // A missing day or sale number 0 answers no list. Callers can tell this apart from the empty
  // list of a sale whose lines are all deleted.
  if (!day || saleSerialNumber == 0) return std::nullopt;
  std::vector<SaleLine> lines = saleItemDao().findAllBySale(*day, saleSerialNumber);
  // Deleted lines stay in the table, because deleteSaleData only marks them, and they are dropped
  // here.
  std::erase_if(lines, [](const SaleLine& line) { return line.stateCode == kDeleted; });
  return lines;
}

// Rebuilds the header's totals from its payment lines, leaving out the kNotPayments types. The
// sale is taken by value, so the caller must store the result. Throws through requireKey when the
// sale has no day or number.
SaleBL::Sale SaleBL::calcSaleHistory(Sale sale) {
  using P = Payment;
  const std::vector<Payment> payments =
      getSaleAccountHistoryList(sale.commonDate, sale.saleSerialNumber);
  // Sums one optional amount field over every payment through MonetaryCalculator, with
  // entity::money turning each field into the value added.
  auto sum = [&](std::optional<double> P::*field) {
    MonetaryCalculator total;
    for (const Payment& payment : payments) total.add(entity::money(payment.*field));
    return total.getValue();
  };
  const double supplyValue = sum(&P::supplyValue);
  const double tax = sum(&P::taxAmount);
  sale.supplyValue = supplyValue;
  // Example: payments with supply values 10 and 5 and taxes 1 and 0.5 give supplyValue 15,
  // taxAmount0 1.5 and supplyAmount 16.5.
  sale.supplyAmount = MonetaryCalculator(supplyValue).add(tax).getValue();
  sale.taxAmount0 = tax;
  sale.preTipTotalAmount = sum(&P::preTipTotalAmount);
  sale.preTipAmount = sum(&P::preTipAmount);
  sale.preTipTaxAmount = sum(&P::preTipTaxAmount);
  sale.paymentTipTotalAmount = sum(&P::paymentTipTotalAmount);
  sale.paymentTipAmount = sum(&P::paymentTipAmount);
  sale.paymentTipTaxAmount = sum(&P::paymentTipTaxAmount);
  sale.totalAmount = sum(&P::totalAmount);
  // Menu and order discounts are summed separately, then added into one discount total.
  sale.discountTotalAmount =
      MonetaryCalculator(sum(&P::menuDiscountAmount)).add(sum(&P::orderDiscountAmount)).getValue();
  return sale;
}

// Splits today's payment lines of the given sections by the sign of their total. Totals 100, -30
// and 50 give approval 150, cancel 30 and sum 120. A zero or missing total counts in neither.
SaleBL::Amounts SaleBL::todaySalesSum(const std::vector<std::string>& paymentSectionCodes) {
  double approval = 0;
  double cancel = 0;
  for (const Payment& payment : saleACDao().findAllOfToday(paymentSectionCodes)) {
    const double total = payment.totalAmount.value_or(0);
    if (total > 0) approval += total;
    if (total < 0) cancel += -total;
  }
  return {{"approval", approval}, {"cancel", cancel}, {"sum", approval - cancel}};
}

// ---- payment-line and sale queries

std::optional<std::vector<SaleBL::Payment>> SaleBL::getSaleACList(
    const std::optional<std::string>& day, std::int64_t number) {
  // Unlike the lists below, this keeps every approval type. A missing day or number 0 gives no
  // list rather than a throw, and refundPreparation relies on telling that apart from an empty
  // list.
  if (!day || number == 0) return std::nullopt;
  return saleACDao().findAllBySale(*day, number);
}

std::vector<SaleBL::Payment> SaleBL::getSaleAccountHistoryList(
    const std::optional<std::string>& day, std::optional<std::int64_t> number) {
  requireKey(day, number, "getSaleAccountHistoryList");
  return saleACDao().findAllBySaleNotInAppTypes(*day, *number, kNotPayments);
}

std::vector<SaleBL::Payment> SaleBL::getOrderSalesAccountHistoryList(
    const std::optional<std::string>& day, std::optional<std::int64_t> number) {
  requireKey(day, number, "getOrderSalesAccountHistoryList");
  return saleACDao().findAllBySaleInAppTypes(*day, *number, kApprovals);
}

std::vector<SaleBL::Payment> SaleBL::getSaleACListWithoutCanceled(
    const std::optional<std::string>& day, std::optional<std::int64_t> number) {
  requireKey(day, number, "getSaleACListWithoutCanceled");
  return saleACDao().findAllNotCanceled(*day, *number, kApprovals);
}

// Underscores are removed from the order id before it is matched as a check link, so "A_12_3"
// matches "A123". The totals of the matching kept lines are then summed.
double SaleBL::keptBySalesOf(const std::string& orderId, const std::string& day,
                             std::int64_t number) {
  std::string link = orderId;
  std::erase(link, '_');
  MonetaryCalculator sum;
  for (const Payment& line : saleACDao().findAllKeptOfCheckLink(link, day, number, kNotPayments))
    sum.add(line.getTotalAmount());
  return sum.getValue();
}

std::vector<SaleBL::Payment> SaleBL::getOrderSalesAccountHistoryListIncludeCancel(
    const std::string& day, std::int64_t number) {
  // Uses the same filter as getSaleAccountHistoryList but orders by approval date, and it takes a
  // key that must already be present.
  return saleACDao().findAllBySaleNotInAppTypesOrderByApprovalDate(day, number, kNotPayments);
}

std::optional<SaleBL::Payment> SaleBL::getSalesAccountHistoryById(const std::string& id) {
  return saleACDao().findById(id);
}

std::vector<SaleBL::Payment> SaleBL::getSaleAccountHistoryWithReceiptNo(const std::string& text) {
  return saleACDao().findAllByReceiptNo(text);
}

// Gathers payments through their sales: every header created in the range adds its payment lines,
// with one query per header. Headers without a full key are skipped.
std::vector<SaleBL::Payment> SaleBL::getSaleACListBetweenDate(LocalDateTime from,
                                                              LocalDateTime to) {
  std::vector<Payment> payments;
  for (const Sale& sale : getSaleHListBetweenDate(from, to)) {
    if (!sale.commonDate || !sale.saleSerialNumber) continue;
    std::vector<Payment> own =
        saleACDao().findAllBySaleNotInAppTypes(*sale.commonDate, *sale.saleSerialNumber,
                                               kNotPayments);
    payments.insert(payments.end(), own.begin(), own.end());
  }
  return payments;
}

std::vector<SaleBL::Payment> SaleBL::getSaleACListBetweenDate2(LocalDateTime from,
                                                               LocalDateTime to) {
  // Unlike getSaleACListBetweenDate, this asks the payment table directly through
  // findAllByCreationDate in one query instead of going through the sale headers.
  return saleACDao().findAllByCreationDate(stamp(from), stamp(to), kNotPayments);
}

std::vector<SaleBL::Sale> SaleBL::getSaleHListBetweenDate(LocalDateTime from, LocalDateTime to) {
  return saleHDao().findAllByCreationDate(stamp(from), stamp(to));
}

std::vector<SaleBL::Sale> SaleBL::getSaleHListBetweenDateNotCancel(LocalDateTime from,
                                                                   LocalDateTime to) {
  return saleHDao().findAllByCreationDateNotCancel(stamp(from), stamp(to));
}

}  // namespace pelmo
