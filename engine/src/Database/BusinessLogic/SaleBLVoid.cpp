// Voids: cancel payment rows and negated copies of lines and discounts, added beside the
// rows they cancel.
#include <algorithm>
#include <stdexcept>

#include "Database/BusinessLogic/SaleBL.h"
#include "Database/BusinessLogic/SaleBLCommon.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesAccountHistoryDetailsDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/Dao/SalesHistoryDiscountDao.h"
#include "Database/Dao/SalesHistoryItemDao.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Util/CommonUtil.h"
#include "Util/ProcessValues.h"

namespace pelmo {

namespace {

using entity::money;

// Absent text becomes the empty string, so copied rows store "" rather than a missing value.
std::string orEmpty(const std::optional<std::string>& text) {
  return text.value_or("");
}

// True both for absent text and for an empty string; the void code uses it to fall back to the
// voided payment's card names when the result record leaves them blank.
bool isEmpty(const std::optional<std::string>& text) {
  return !text || text->empty();
}

// Negates whatever entity::money reads from the optional; used for each tip and discount amount
// copied from a voided payment.
double negatedMoney(const std::optional<double>& value) {
  return -money(value);
}

// Prefixes stored amount text with a minus sign, e.g. "1500.0" becomes "-1500.0"; absent text
// becomes "0.0".
std::string negatedText(const std::optional<std::string>& text) {
  return text ? "-" + *text : "0.0";
}

}  // namespace

// The cancel number written onto a voided payment is the cancel row's own complex id, so the
// voided row points at the row that cancels it.
std::string SaleBL::getGenCancelSerialNumber(const Payment& payment) {
  return payment.getComplexId();
}

// Fills a cancel payment from the voided one: absent text becomes "", absent flags false, absent
// installment months 0, and every amount is negated. The taken amount is the net cash kept,
// negated: taken 10000 with change 500 gives -9500. Key fields and paymentOption are not set here,
// so the caller must set them.
void SaleBL::copySaleACEntityForVoid(const Payment& source, Payment& target) {
  target.cardCompanyName = orEmpty(source.cardCompanyName);
  target.cardCompanyAffiliateNumber = orEmpty(source.cardCompanyAffiliateNumber);
  target.cardCompanySectionCode = orEmpty(source.cardCompanySectionCode);
  target.cardName = orEmpty(source.cardName);
  target.cardSwipYn = source.cardSwipYn.value_or(false);
  target.cashdrawSectionCode = orEmpty(source.cashdrawSectionCode);
  target.operationTypeCode = orEmpty(source.operationTypeCode);
  target.expiryDate = orEmpty(source.expiryDate);
  target.installmentMonth = source.installmentMonth.value_or(0);
  target.cashReceiptIdentifyNumber = orEmpty(source.cashReceiptIdentifyNumber);
  target.cashReceiptIdentifyTypeCode = orEmpty(source.cashReceiptIdentifyTypeCode);
  target.cashReceiptTypeCode = orEmpty(source.cashReceiptTypeCode);
  target.paymentSectionCode = orEmpty(source.paymentSectionCode);
  target.approvalTransactionNo = orEmpty(source.approvalTransactionNo);
  target.paymentMethodCode = orEmpty(source.paymentMethodCode);
  target.storeTerminalId = orEmpty(source.storeTerminalId);
  target.completeSettlementYn = source.completeSettlementYn.value_or(false);
  target.saleTransmitYn = source.saleTransmitYn.value_or(false);
  target.cardPurchaseCompanyName = orEmpty(source.cardPurchaseCompanyName);

  target.supplyValue = negatedMoney(source.supplyValue);
  target.taxAmount = negatedMoney(source.taxAmount);
  target.preTipTotalAmount = negatedMoney(source.preTipTotalAmount);
  target.preTipAmount = negatedMoney(source.preTipAmount);
  target.preTipTaxAmount = negatedMoney(source.preTipTaxAmount);
  target.paymentTipTotalAmount = negatedMoney(source.paymentTipTotalAmount);
  target.paymentTipAmount = negatedMoney(source.paymentTipAmount);
  target.paymentTipTaxAmount = negatedMoney(source.paymentTipTaxAmount);
  target.totalAmount = negatedMoney(source.totalAmount);
  target.menuDiscountAmount = negatedMoney(source.menuDiscountAmount);
  target.orderDiscountAmount = negatedMoney(source.orderDiscountAmount);
  target.takenAmount =
      -MonetaryCalculator(source.getTakenAmount()).subtract(source.getChangeAmount()).getValue();
}

// Copies the descriptive fields of a sale line and negates its quantity and every amount; an
// absent order discount becomes 0. The key fields commonDate, saleSerialNumber and
// itemSerialNumber are not touched, so negatedLine sets them before calling this.
void SaleBL::_copySaleItemEntityForVoid(const SaleLine& source, SaleLine& target) {
  target.upperItemSerialNumber = source.upperItemSerialNumber;
  target.itemId = source.itemId;
  target.discountSectionCode = source.discountSectionCode;
  target.discountTypeCode = source.discountTypeCode;
  target.orderOptionCode = source.orderOptionCode;
  target.trackingInfo = source.trackingInfo;
  target.quantity = -source.getQuantity();
  target.price = -source.getPrice();
  target.supplyValue = -source.getSupplyValue();
  target.supplyAmount = -source.getSupplyAmount();
  target.taxAmount0 = -source.getTaxAmount0();
  target.taxAmount1 = -source.getTaxAmount1();
  target.taxAmount2 = -source.getTaxAmount2();
  target.discountAmount = -source.getDiscountAmount();
  target.orderDiscountAmount = -source.orderDiscountAmount.value_or(0);
}

// Line numbers already used in one sale, in stored order; a line without a number is listed as 0.
std::vector<std::int64_t> SaleBL::lineNumbers(const std::string& day, std::int64_t sale) {
  std::vector<std::int64_t> taken;
  for (const SaleLine& line : saleItemDao().findAllBySale(day, sale))
    taken.push_back(line.itemSerialNumber.value_or(0));
  return taken;
}

// Builds a negated copy of a line under the given sale key. Its line number comes from freeNumber
// given the wanted number and the list of numbers already taken.
SaleBL::SaleLine SaleBL::negatedLine(const SaleLine& source, const std::string& day,
                                     std::int64_t sale, std::int64_t wanted,
                                     std::vector<std::int64_t>& taken) {
  SaleLine copy;
  copy.commonDate = day;
  copy.saleSerialNumber = sale;
  copy.itemSerialNumber = sale_detail::freeNumber(wanted, taken);
  // Records the chosen number at once so a later copy made with the same list is not given it too.
  taken.push_back(*copy.itemSerialNumber);
  copy.createId();
  _copySaleItemEntityForVoid(source, copy);
  return copy;
}

// Writes a cancel payment for a voided one from a VAN result, links the voided row to it and
// commits both in one transaction. Amounts come from the result record where it has them and from
// the voided row otherwise. Returns nullopt without committing when no new payment can be made for
// the voided payment's sale; the result record is reset only after a successful commit.
std::optional<SaleBL::Payment> SaleBL::insertNewSaleAcForVoid(
    ResVan& van, Payment& voided, const std::string& approvalType,
    const std::optional<std::string>& cashReceiptType, const std::string& receiptNo) {
  sqlite::Transaction transaction(sale_detail::connection());
  std::optional<Payment> cancel =
      getNewSaleAC(voided.commonDate, voided.saleSerialNumber.value_or(0));
  if (!cancel) return std::nullopt;
  PaymentDetail detail = getNewSaleACDetail(*cancel->commonDate, *cancel->saleSerialNumber,
                                            *cancel->salesAccountSerialNumber);
  // Copies first so the assignments below can override card, approval and amount fields with the
  // result record's values.
  copySaleACEntityForVoid(voided, *cancel);

  cancel->setApprovalDate(van.appDate);
  cancel->setApprovalDatePrimaryPattern(van.appDatePriPtn);
  cancel->paymentApprovalNumber = van.appNo;
  cancel->approvalTypeCode = approvalType;
  // Replaces the receipt type copied from the voided row with the one passed in, even when that is
  // absent.
  cancel->cashReceiptTypeCode = cashReceiptType;
  cancel->cancelEmployeeId = currentEmployeeId;
  // The new row is not itself cancelled; only the voided row receives a cancel number below.
  cancel->cancelSerialNumber = "";
  // Card company and acquirer names fall back to the voided row's when the result record leaves
  // them absent or empty; the other card fields take the result record's values as they are.
  cancel->cardCompanyName = isEmpty(van.ctName) ? voided.cardCompanyName : van.ctName;
  cancel->cardCompanyAffiliateNumber = van.companyNo;
  cancel->cardCompanySectionCode = van.ctCode;
  cancel->cardPurchaseCompanyCode = van.aqCode;
  cancel->cardPurchaseCompanyName = isEmpty(van.aqName) ? voided.cardPurchaseCompanyName
                                                         : van.aqName;
  cancel->expiryDate = van.yyyymm;
  cancel->approvalTransactionNo = van.transactionNo;

  cancel->cardName = orEmpty(voided.cardName);
  cancel->cashdrawSectionCode = orEmpty(voided.cashdrawSectionCode);
  cancel->operationTypeCode = orEmpty(voided.operationTypeCode);
  cancel->cashReceiptIdentifyNumber = orEmpty(voided.cashReceiptIdentifyNumber);
  cancel->cashReceiptIdentifyTypeCode = orEmpty(voided.cashReceiptIdentifyTypeCode);
  cancel->installmentMonth = voided.installmentMonth.value_or(0);
  cancel->paymentSectionCode = orEmpty(voided.paymentSectionCode);
  cancel->paymentMethodCode = orEmpty(voided.paymentMethodCode);
  cancel->storeTerminalId = orEmpty(voided.storeTerminalId);
  // paymentOption is set only here, because copySaleACEntityForVoid leaves it out.
  cancel->paymentOption = orEmpty(voided.paymentOption);
  cancel->receiptNumber = receiptNo;

  // Amounts follow the approval result: amount 10000 with tax 1000 gives total -11000, tax -1000
  // and supply value -10000; the tax-exempt amount goes to taxAmount2. Tips and discounts have no
  // counterpart in the result, so they are negated from the voided row.
  cancel->totalAmount = -MonetaryCalculator(van.amount).add(van.tax).getValue();
  cancel->taxAmount = -MonetaryCalculator::value(van.tax);
  cancel->taxAmount2 = -MonetaryCalculator::value(van.taxExempt);
  cancel->supplyValue = -MonetaryCalculator::value(van.amount);
  cancel->preTipTotalAmount = negatedMoney(voided.preTipTotalAmount);
  cancel->preTipAmount = negatedMoney(voided.preTipAmount);
  cancel->preTipTaxAmount = negatedMoney(voided.preTipTaxAmount);
  cancel->paymentTipTotalAmount = negatedMoney(voided.paymentTipTotalAmount);
  cancel->paymentTipAmount = negatedMoney(voided.paymentTipAmount);
  cancel->paymentTipTaxAmount = negatedMoney(voided.paymentTipTaxAmount);
  cancel->menuDiscountAmount = negatedMoney(voided.menuDiscountAmount);
  cancel->orderDiscountAmount = negatedMoney(voided.orderDiscountAmount);
  _insertSaleAC(*cancel);

  // A detail row is written only when the voided payment has an id and its own detail row is found
  // by that id; otherwise the cancel payment gets no detail.
  if (voided.id) {
    if (std::optional<PaymentDetail> original = saleACDetailDao().findById(*voided.id)) {
      detail.data0 = original->data0;
      const std::string idType = orEmpty(voided.cashReceiptIdentifyTypeCode);
      // For identify types "BC" and "C" the amounts come from the original detail, negated as
      // text, and data10 is kept; for any other type the messages, amounts and transaction codes
      // come from the result record and data10 to data13 are cleared.
      if (idType == "BC" || idType == "C") {
        detail.data10 = original->data10;
        detail.data3 = negatedText(original->data3);
        detail.data4 = negatedText(original->data4);
        detail.data5 = negatedText(original->data5);
        detail.data9 = negatedText(original->data9);
      } else {
        detail.data1 = van.vanResMsg;
        detail.data2 = van.vanPrintMsg;
        // amountText writes the negated amount the same way as stored detail amounts, e.g. -10000
        // becomes "-10000.0".
        detail.data3 = amountText(-van.amount);
        detail.data4 = amountText(-van.tax);
        detail.data5 = amountText(-van.gratuity);
        detail.data9 = amountText(-van.gratuityTax);
        detail.data6 = van.trType;
        detail.data7 = van.trCode;
        detail.data10 = "";
        detail.data11 = "";
        detail.data12 = "";
        detail.data13 = "";
      }
      // data18 and data19 are carried over only when present; otherwise they keep what
      // getNewSaleACDetail gave.
      if (original->data18) detail.data18 = original->data18;
      if (original->data19) detail.data19 = original->data19;
      _insertSaleACDetail(detail);
    }
  }

  // The voided row is marked unsynchronized so its new cancel link goes up with the next upload.
  voided.cancelSerialNumber = getGenCancelSerialNumber(*cancel);
  voided.synchronizedYn = false;
  saleACDao().updateOne(voided);
  transaction.commit();
  // Reached only after the commit, so an exception earlier leaves the result record for the
  // caller.
  van.reset();
  return cancel;
}

// Negates the lines of one sale into a target sale, setting each original's cancel employee and
// cancel number to its copy's line number. Returns no copies and writes nothing when the employee
// id is absent or the voided sale has no lines; throws when the target sale has no key.
std::vector<SaleBL::SaleLine> SaleBL::insertNewSaleItemForVoid(
    const Sale& voided, const Sale& target, const std::optional<std::string>& employeeId) {
  if (!employeeId) return {};
  auto lines = _getSaleItemList(voided.commonDate, voided.saleSerialNumber.value_or(0));
  if (!lines || lines->empty()) return {};
  if (!target.commonDate || !target.saleSerialNumber)
    throw std::invalid_argument("The sale receiving the void lines has no key");

  // A line with a cancel number was voided before: both it and the line its cancel number names
  // are left out, so neither an original nor its negated copy is negated again.
  std::vector<std::int64_t> excluded;
  for (const SaleLine& line : *lines)
    if (line.cancelSerialNumber) {
      excluded.push_back(line.itemSerialNumber.value_or(0));
      excluded.push_back(*line.cancelSerialNumber);
    }
  std::vector<SaleLine> candidates;
  for (const SaleLine& line : *lines)
    if (std::find(excluded.begin(), excluded.end(), line.itemSerialNumber.value_or(0)) ==
        excluded.end())
      candidates.push_back(line);

  // Optional comparison: two sales that both lack an id also count as the same sale.
  const bool sameSale = target.id == voided.id;
  // When copies go into the same sale, wanted numbers are shifted above the highest candidate:
  // candidates 1, 2 and 3 give offset 4 and ask for 5, 6 and 7. In another sale each copy asks for
  // its original's number.
  std::int64_t offset = 0;
  if (sameSale)
    for (const SaleLine& line : candidates)
      offset = std::max(offset, line.itemSerialNumber.value_or(0) + 1);

  sqlite::Transaction transaction(sale_detail::connection());
  std::vector<std::int64_t> taken = lineNumbers(*target.commonDate, *target.saleSerialNumber);
  std::vector<SaleLine> copies;
  for (SaleLine& line : candidates) {
    // Throwing here leaves the transaction uncommitted, after any copies already made in this
    // loop.
    if (!line.itemSerialNumber) throw std::invalid_argument("A sale line has no line number");
    SaleLine copy = negatedLine(line, *target.commonDate, *target.saleSerialNumber,
                                *line.itemSerialNumber + offset, taken);
    // candidates holds copies of the stored lines, so these changes reach the database only
    // through updateSaleItem.
    line.cancelEmployeeId = employeeId;
    line.cancelSerialNumber = copy.itemSerialNumber;
    insertSaleItem(copy);
    updateSaleItem(line);
    copies.push_back(std::move(copy));
  }
  transaction.commit();
  return copies;
}

// Negates only the lines paid by one payment, putting the copies under the cancel payment's sale
// and linking them to the cancel payment's number. A line or payment without a number counts as 0,
// so unlinked lines match a voided payment that has no number.
std::vector<SaleBL::SaleLine> SaleBL::insertNewSaleItemForVoid2(
    const Payment& voided, const Payment& cancel, const std::optional<std::string>& employeeId) {
  if (!employeeId) return {};
  auto lines = _getSaleItemList(voided.commonDate, voided.saleSerialNumber.value_or(0));
  if (!lines || lines->empty()) return {};
  if (!cancel.commonDate || !cancel.saleSerialNumber)
    throw std::invalid_argument("The cancel payment has no key");
  std::int64_t offset = 0;
  for (const SaleLine& line : *lines)
    offset = std::max(offset, line.itemSerialNumber.value_or(0) + 1);

  sqlite::Transaction transaction(sale_detail::connection());
  std::vector<std::int64_t> taken = lineNumbers(*cancel.commonDate, *cancel.saleSerialNumber);
  std::vector<SaleLine> copies;
  for (SaleLine& line : *lines) {
    if (line.menuPaymentSerialNumber.value_or(0) != voided.salesAccountSerialNumber.value_or(0))
      continue;
    if (!line.itemSerialNumber) throw std::invalid_argument("A sale line has no line number");
    SaleLine copy = negatedLine(line, *cancel.commonDate, *cancel.saleSerialNumber,
                                *line.itemSerialNumber + offset, taken);
    copy.menuPaymentSerialNumber = cancel.salesAccountSerialNumber;
    line.cancelEmployeeId = employeeId;
    line.cancelSerialNumber = copy.itemSerialNumber;
    updateSaleItem(line);
    insertSaleItem(copy);
    copies.push_back(std::move(copy));
  }
  transaction.commit();
  return copies;
}

// Negates lines the caller passes in, which may hold refunded rather than sold amounts, under the
// refund payment's sale and number. Each copy asks for its original's line number, and freeNumber
// with the refund sale's taken numbers settles any clash. Throws when the refund payment has no
// key.
std::vector<SaleBL::SaleLine> SaleBL::_insertNewSaleItemForVoid3(
    const Payment& refund, const std::vector<SaleLine>& lines,
    const std::optional<std::string>& employeeId) {
  if (!refund.commonDate || !refund.saleSerialNumber)
    throw std::invalid_argument("The refund payment has no key");
  sqlite::Transaction transaction(sale_detail::connection());
  std::vector<std::int64_t> taken = lineNumbers(*refund.commonDate, *refund.saleSerialNumber);
  std::vector<SaleLine> copies;
  for (const SaleLine& line : lines) {
    if (!line.itemSerialNumber) throw std::invalid_argument("A sale line has no line number");
    SaleLine copy = negatedLine(line, *refund.commonDate, *refund.saleSerialNumber,
                                *line.itemSerialNumber, taken);
    copy.menuPaymentSerialNumber = refund.salesAccountSerialNumber;
    // The given line may carry a partial quantity: only the stored line's links change,
    // its own amounts stay as sold.
    if (std::optional<SaleLine> stored =
            getSaleItem(line.commonDate, line.saleSerialNumber, line.itemSerialNumber)) {
      stored->cancelEmployeeId = employeeId;
      stored->cancelSerialNumber = copy.itemSerialNumber;
      updateSaleItem(*stored);
    }
    insertSaleItem(copy);
    copies.push_back(std::move(copy));
  }
  transaction.commit();
  return copies;
}

// Adds a negated copy of each open discount of a sale beside it and stamps the original with the
// cancelling employee, all in one transaction. Returns without writing when the employee id or
// either key field is absent.
void SaleBL::insertNewSaleDiscountForVoid(const Sale& sale,
                                          const std::optional<std::string>& employeeId) {
  if (!employeeId || !sale.commonDate || !sale.saleSerialNumber) return;
  sqlite::Transaction transaction(sale_detail::connection());
  std::vector<SaleDiscount> discounts =
      salesHistoryDiscountDao().findAllBySale(*sale.commonDate, *sale.saleSerialNumber);
  std::vector<std::int64_t> taken;
  for (const SaleDiscount& discount : discounts)
    taken.push_back(discount.discountSerialNumber.value_or(0));
  // Wanted numbers start at the count of all stored discounts, deleted ones included, and rise by
  // one per copy: five stored and two open ask for 5 and 6, settled against the taken list by
  // freeNumber.
  const auto count = static_cast<std::int64_t>(discounts.size());
  // A discount is negated once: one negated before carries the employee who cancelled it,
  // a negated copy carries the number of its sale as cancel number; neither is negated again.
  std::vector<SaleDiscount*> open;
  // The pointers stay valid because discounts is not resized after they are taken.
  for (SaleDiscount& discount : discounts)
    if (discount.stateCode != sale_detail::kDeleted && isEmpty(discount.cancelEmployeeId) &&
        discount.cancelSerialNumber.value_or(0) == 0)
      open.push_back(&discount);
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(open.size()); ++i) {
    SaleDiscount& original = *open[static_cast<std::size_t>(i)];
    SaleDiscount copy;
    copy.commonDate = sale.commonDate;
    copy.saleSerialNumber = sale.saleSerialNumber;
    copy.discountSerialNumber = sale_detail::freeNumber(count + i, taken);
    taken.push_back(*copy.discountSerialNumber);
    copy.discountAmount = -original.discountAmount.value_or(0);
    // A rate is negated only when present; an absent amount is written as 0.
    if (original.discountRate) copy.discountRate = -*original.discountRate;
    copy.discountSectionCode = original.discountSectionCode;
    copy.discountName = original.discountName;
    copy.itemId = original.itemId;
    copy.cancelSerialNumber = original.saleSerialNumber;
    copy.updateTime();
    copy.createId();
    salesHistoryDiscountDao().insertNew(copy);
    // The original is updated after its copy is inserted, both inside the same transaction.
    original.cancelEmployeeId = employeeId;
    updateSalesHistoryDiscount(original);
  }
  transaction.commit();
}

// Every discount update goes through here so its time is stamped and it is marked for upload
// again.
void SaleBL::updateSalesHistoryDiscount(SaleDiscount& discount) {
  discount.updateTime();
  discount.synchronizedYn = false;
  salesHistoryDiscountDao().updateOne(discount);
}

// True only when the sale has a cancel link, the linked sale is found and its total equals this
// sale's total exactly: 10000 against 10000 gives true, 10000 against 5000 false.
bool SaleBL::_checkFullVoid(const Sale& sale) {
  if (!sale.cancelLink) return false;
  std::optional<Sale> linked = saleHDao().findById(*sale.cancelLink);
  if (!linked) return false;
  return linked->getTotalAmount() == sale.getTotalAmount();
}

}  // namespace pelmo
