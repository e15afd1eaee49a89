// Refunds: a separate refund sale with negated lines and negative payment rows, linked to
// the refunded sale; and the deletion of a prepared refund that was never paid.
#include <stdexcept>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/CashierBL.h"
#include "Database/BusinessLogic/SaleBL.h"
#include "Database/BusinessLogic/SaleBLCommon.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesAccountHistoryDetailsDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/Dao/SalesHistoryDiscountDao.h"
#include "Database/Dao/SalesHistoryItemDao.h"
#include "Database/Model/TenderConstants.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Util/CommonUtil.h"
#include "Util/ProcessValues.h"
#include "Util/TLog.h"

namespace pelmo {

using sale_detail::kDeleted;
using sale_detail::kTag;

namespace {

// Totals of the lines being refunded. lower subtracts them from the refund sale, and doRefund
// negates them onto the refund payment.
struct RefundSums {
  double supplyValue = 0;
  double tax = 0;
  double supplyAmount = 0;
  double discount = 0;
  double orderDiscount = 0;
};

// A missing order discount on a line counts as 0. Each total is summed through its own
// MonetaryCalculator.
RefundSums sumsOf(const std::vector<SaleBL::SaleLine>& lines) {
  MonetaryCalculator v, t, a, d, o;
  for (const SaleBL::SaleLine& line : lines) {
    v.add(line.getSupplyValue());
    t.add(line.getTaxAmount0());
    a.add(line.getSupplyAmount());
    d.add(line.getDiscountAmount());
    o.add(line.orderDiscountAmount.value_or(0));
  }
  return {v.getValue(), t.getValue(), a.getValue(), d.getValue(), o.decimal().toDouble()};
}

bool deleted(const SaleBL::Sale& sale) {
  return sale.stateCode == kDeleted;
}

std::string nowSeconds() {
  return CommonUtil::convertDateFormSeconds(Clock::current().now());
}

}  // namespace

// Lowers the refund sale's running totals by the refunded lines, so repeated refunds accumulate: a
// refund sale at 0 refunding lines with supplyAmount 30 reaches totalAmount -30, and a later call
// for 20 more reaches -50. The total drops by the lines' supplyAmount, and the discount total
// drops by both discount kinds. Only the sale in memory changes; callers store it with
// updateSaleH.
void SaleBL::lower(Sale& refundSale, const std::vector<SaleLine>& lines) {
  const RefundSums sums = sumsOf(lines);
  refundSale.supplyValue =
      MonetaryCalculator(refundSale.getSupplyValue()).subtract(sums.supplyValue).getValue();
  refundSale.taxAmount0 =
      MonetaryCalculator(refundSale.getTaxAmount0()).subtract(sums.tax).getValue();
  refundSale.supplyAmount =
      MonetaryCalculator(refundSale.getSupplyAmount()).subtract(sums.supplyAmount).getValue();
  refundSale.totalAmount =
      MonetaryCalculator(refundSale.getTotalAmount()).subtract(sums.supplyAmount).getValue();
  refundSale.discountTotalAmount = MonetaryCalculator(refundSale.getDiscountTotalAmount())
                                       .subtract(sums.discount)
                                       .subtract(sums.orderDiscount)
                                       .getValue();
  // Whoever records the refund becomes its order and serving employee, also on a reused refund
  // sale.
  refundSale.orderEmployeeId = currentEmployeeId;
  refundSale.servingEmployeeId = currentEmployeeId;
}

// Builds, without storing, a refund sale that shares the refunded sale's check link and context.
// Throws when the refunded sale has no check link or an empty one.
SaleBL::Sale SaleBL::newRefundSale(const Sale& refunded) {
  if (!refunded.checkLink || refunded.checkLink->empty())
    throw std::invalid_argument("The refunded sale " + refunded.id.value_or("") +
                                " has no check link");
  Sale refund = getNewSaleH();
  refund.operationTypeCode = refunded.operationTypeCode;
  refund.businessSectionCode = refunded.businessSectionCode;
  refund.closeBusinessTypeCode = refunded.closeBusinessTypeCode;
  refund.tableId = refunded.tableId;
  refund.checkLink = refunded.checkLink;
  // Every amount starts at 0, which lower then subtracts from.
  for (std::optional<double>* amount :
       {&refund.supplyValue, &refund.supplyAmount, &refund.taxAmount0, &refund.taxAmount1,
        &refund.taxAmount2, &refund.discountTotalAmount, &refund.totalAmount,
        &refund.tipTotalAmount, &refund.preTipTotalAmount, &refund.preTipAmount,
        &refund.preTipTaxAmount, &refund.paymentTipTotalAmount, &refund.paymentTipAmount,
        &refund.paymentTipTaxAmount})
    *amount = 0.0;
  refund.orderEmployeeId = currentEmployeeId;
  refund.servingEmployeeId = currentEmployeeId;
  return refund;
}

// Prepares the refund of some lines without taking payment, all in one transaction. It reuses a
// live refund sale of this sale that has no payment lines yet, or makes one, then lowers its
// totals and stores the negated lines.
SaleBL::Sale SaleBL::refundPreparation(Sale& refunded, const std::vector<SaleLine>& lines) {
  sqlite::Transaction transaction(sale_detail::connection());
  std::optional<Sale> refund;
  // A refund sale given up ("99") is never reused: its lines and payments stay deleted.
  for (Sale& candidate : saleHDao().findByCancelLinkId(refunded.id.value_or(""))) {
    if (deleted(candidate)) continue;
    // A candidate with no sale number gives no list, so it is never taken. One whose list is empty
    // has not been paid and is reused.
    auto payments = getSaleACList(candidate.commonDate, candidate.saleSerialNumber.value_or(0));
    if (payments && payments->empty()) {
      refund = std::move(candidate);
      break;
    }
  }
  if (!refund) {
    // The two sales are linked both ways. The refund sale's cancel link holds the refunded sale's
    // id with type "U", and the refunded sale's cancel link holds the refund's id with type "R".
    refund = newRefundSale(refunded);
    refund->cancelLink = refunded.id;
    refund->cancelTypeCode = "U";
    refund->itemSerialNumber = 0;
    refund->salesAccountSerialNumber = 0;
    _insertSaleH(*refund);
    refunded.cancelLink = refund->id;
    refunded.cancelTypeCode = "R";
    refunded.cancelEmployeeId = currentEmployeeId;
    updateSaleH(refunded);
  } else if (refund->cancelTypeCode != "R") {
    refund->cancelTypeCode = "R";
    refund->cancelEmployeeId = currentEmployeeId;
    updateSaleH(*refund);
  }
  lower(*refund, lines);
  _insertNewSaleItemForRefundSalesHistory(*refund, lines, currentEmployeeId);
  // Stored again after the lines so that the totals lowered above are written.
  updateSaleH(*refund);
  // When the refunded sale's total equals the sum of the sales found by its cancel link, its
  // discounts are voided as well.
  if (_checkFullRefund(refunded)) insertNewSaleDiscountForVoid(refunded, currentEmployeeId);
  transaction.commit();
  return *refund;
}

// Copies each refunded line into the refund sale as a negated line with a free line number, and
// marks the original as cancelled by that copy. Throws when the refund sale has no key or a line
// has no number. The copies are returned in input order.
std::vector<SaleBL::SaleLine> SaleBL::_insertNewSaleItemForRefundSalesHistory(
    const Sale& refundSale, const std::vector<SaleLine>& lines,
    const std::optional<std::string>& employeeId) {
  if (!refundSale.commonDate || !refundSale.saleSerialNumber)
    throw std::invalid_argument("The refund sale has no key");
  sqlite::Transaction transaction(sale_detail::connection());
  // These are the line numbers already used in the refund sale; they are handed to negatedLine for
  // each copy.
  std::vector<std::int64_t> taken =
      lineNumbers(*refundSale.commonDate, *refundSale.saleSerialNumber);
  std::vector<SaleLine> copies;
  for (const SaleLine& line : lines) {
    if (!line.itemSerialNumber) throw std::invalid_argument("A sale line has no line number");
    SaleLine copy = negatedLine(line, *refundSale.commonDate, *refundSale.saleSerialNumber,
                                *line.itemSerialNumber, taken);
    // Only when the original line is found is it linked to its copy through cancelSerialNumber,
    // and only then does the copy take the refund sale's payment number. Otherwise the copy is
    // stored without that link.
    if (std::optional<SaleLine> stored =
            getSaleItem(line.commonDate, line.saleSerialNumber, line.itemSerialNumber)) {
      stored->cancelEmployeeId = employeeId;
      stored->cancelSerialNumber = copy.itemSerialNumber;
      copy.menuPaymentSerialNumber = refundSale.salesAccountSerialNumber;
      // updateSaleItem also clears the upload flag of the original line and of the refunded sale's
      // header.
      updateSaleItem(*stored);
    }
    insertSaleItem(copy);
    copies.push_back(std::move(copy));
  }
  transaction.commit();
  return copies;
}

// A sale without a cancel link is never a full refund. Otherwise the totals of all sales whose
// cancel link equals this sale's are summed and compared by exact equality with this sale's total.
bool SaleBL::_checkFullRefund(const Sale& sale) {
  if (!sale.cancelLink) return false;
  MonetaryCalculator sum;
  for (const Sale& linked : saleHDao().findByCancelLinkId(*sale.cancelLink))
    sum.add(linked.getTotalAmount());
  return sale.getTotalAmount() == sum.getValue();
}

std::vector<SaleBL::Sale> SaleBL::findRefundSubSalesHistory(const Sale& sale) {
  // A sale without an id has no refund sales. Otherwise these are the sales whose cancel link
  // holds its id, deleted ones included.
  if (!sale.id) return {};
  return saleHDao().findByCancelLinkId(*sale.id);
}

// insertNewSaleACRefund resets the van response only on its successful path. This wrapper also
// resets it after the early returns that answer no payment.
std::optional<SaleBL::Payment> SaleBL::insertNewSaleAcForRefund(
    ResVan& van, const Payment& refunded, double taxIncluded, double taxFree,
    const std::string& refundSaleId, const std::string& receiptNo) {
  std::optional<Payment> payment =
      insertNewSaleACRefund(van, refunded, taxIncluded, taxFree, refundSaleId, receiptNo);
  van.reset();
  return payment;
}

// Adds a negative payment line for a refund answered by a van response, copying the refunded
// payment and overwriting its amounts and approval data. Answers no payment when the refund sale
// is missing or deleted, or when no payment number can be given.
std::optional<SaleBL::Payment> SaleBL::insertNewSaleACRefund(
    ResVan& van, const Payment& refunded, double taxIncluded, double taxFree,
    const std::string& refundSaleId, const std::string& receiptNo) {
  sqlite::Transaction transaction(sale_detail::connection());
  std::optional<Sale> refundSale = saleHDao().findById(refundSaleId);
  // A deleted refund sale takes no more payments.
  if (!refundSale || deleted(*refundSale)) return std::nullopt;
  // The new payment is expected to carry its day, sale and payment numbers, since the detail row
  // is keyed by them.
  std::optional<Payment> payment =
      getNewSaleAC(refundSale->commonDate, refundSale->saleSerialNumber.value_or(0));
  if (!payment) {
    TLog::e(kTag, "insertNewSaleACRefund, salesAccountHistory is null");
    return std::nullopt;
  }
  PaymentDetail detail = getNewSaleACDetail(*payment->commonDate, *payment->saleSerialNumber,
                                            *payment->salesAccountSerialNumber);
  // The copy comes first so that the assignments below override the refunded payment's amounts,
  // types and receipt number.
  copySaleACEntityForVoid(refunded, *payment);

  Amounts split = calcAmtTaxTipToPay(taxIncluded, taxFree);
  // Each amount of the split is negated, so a 10 from calcAmtTaxTipToPay is stored as -10.
  auto neg = [&](const char* key) { return -split[key]; };
  payment->operationTypeCode = refunded.operationTypeCode;
  payment->supplyValue = neg("amount");
  payment->totalAmount = neg("Tamt");
  payment->paymentTipTotalAmount = neg("stip");
  payment->paymentTipAmount = neg("tip");
  payment->taxAmount = neg("tax");
  payment->paymentTipTaxAmount = neg("tipTax");
  payment->menuDiscountAmount = neg("menuDcAmt");
  payment->orderDiscountAmount = neg("orderDcAmt");
  // The tax-free part is negated as passed in, not taken from the split.
  payment->taxAmount2 = -taxFree;
  payment->approvalTransactionNo = van.transactionNo;
  payment->paymentMethodCode = refunded.paymentMethodCode;
  payment->transactionTypeCode = "2";
  payment->approvalTypeCode = "5";
  payment->changeAmount = 0.0;
  payment->paymentOption = refunded.paymentOption;
  payment->receiptNumber = receiptNo;

  const std::string section = refunded.paymentSectionCode.value_or("");
  // Writes the payment's own negated amounts as text into the detail, with a section marker in
  // data10. The QR and "001" branches use it because they have no card response to record.
  auto splitDetail = [&](const char* marker) {
    detail.data2 = "Can't get a deduction by this receipt";
    detail.data3 = amountText(payment->supplyValue.value_or(0));
    detail.data4 = amountText(payment->taxAmount.value_or(0));
    detail.data5 = amountText(payment->paymentTipAmount.value_or(0));
    detail.data9 = amountText(payment->paymentTipTaxAmount.value_or(0));
    detail.data10 = marker;
  };
  // The card company names come from the store payment of the van's method code. They stay empty
  // when the van has no method code or no store payment is found. The approval time is now.
  if (TenderConstants::isQRPay(section)) {
    payment->cashReceiptIdentifyTypeCode = "C";
    std::optional<std::string> name;
    if (van.paymentMethodCode)
      if (auto method = BasBL::instance().getStorePayment(*van.paymentMethodCode))
        name = method->basicDataItemName;
    payment->cardCompanyName = name;
    payment->cardPurchaseCompanyName = name;
    payment->approvalDate = nowSeconds();
    payment->approvalDatePrimaryPattern = payment->approvalDate;
    splitDetail("KZB201");
  } else if (section == "001") {
    payment->cashReceiptIdentifyTypeCode = "C";
    payment->cardCompanyName = "simple_receipt";
    payment->cardPurchaseCompanyName = "simple_receipt";
    payment->approvalDate = nowSeconds();
    payment->approvalDatePrimaryPattern = payment->approvalDate;
    splitDetail("000");
    // The taken amount equals the negative total, e.g. -25 for a refund of 25.
    payment->takenAmount = payment->getTotalAmount();
  } else if (section.starts_with("KRC")) {
    // Cash-receipt payments keep only the copied columns.
  } else {
    // Every other section is handled as a card approval: approval type "2" replaces "5", and the
    // van's response fills the card columns and the detail.
    payment->approvalTypeCode = "2";
    payment->expiryDate = van.yyyymm;
    payment->cashReceiptIdentifyTypeCode = "CC";
    payment->paymentApprovalNumber = van.appNo;
    std::int64_t months = 0;
    // The installment text is read as a number and truncated, so "3" or "3.0" give 3. An empty,
    // missing or unreadable text gives 0.
    try {
      if (van.inmm && !van.inmm->empty()) months = static_cast<std::int64_t>(std::stod(*van.inmm));
    } catch (const std::exception&) {
      months = 0;
    }
    payment->installmentMonth = months;
    payment->setApprovalDate(van.appDate);
    payment->setApprovalDatePrimaryPattern(van.appDatePriPtn);
    payment->cashReceiptTypeCode = van.issueType;
    payment->cashReceiptIdentifyNumber = van.idStr;
    payment->cardName = van.cardName;
    payment->cardCompanyName = van.ctName;
    payment->cardCompanySectionCode = van.ctCode;
    payment->cardPurchaseCompanyCode = van.aqCode;
    payment->cardPurchaseCompanyName = van.aqName;
    payment->cardCompanyAffiliateNumber = van.companyNo;
    detail.data0 = van.issueType;
    detail.data1 = van.vanResMsg;
    detail.data2 = van.vanPrintMsg;
    // The van's amounts are negated to match the negative payment.
    detail.data3 = amountText(-van.amount);
    detail.data4 = amountText(-van.tax);
    detail.data5 = amountText(-van.gratuity);
    detail.data9 = amountText(-van.gratuityTax);
    detail.data6 = van.trType;
    detail.data7 = van.trCode;
    detail.data10 = "";
    detail.data14 = van.orderNo;
    // For this section the extra van fields go into the detail, and data14 takes the user address
    // in place of the order number.
    if (section == "KRY201") {
      detail.data11 = van.transactionId;
      detail.data12 = van.tokenId;
      detail.data13 = van.tokenAmount;
      detail.data14 = van.userAddress;
      detail.data15 = van.exchangeDateIndex;
      detail.data16 = van.exchangeRate;
      detail.data17 = van.exchangeAmount;
    }
  }
  // The payment and its detail are written before the commit. The van response is cleared only
  // after the commit, so the early returns above leave it in place.
  _insertSaleACWithOrderDetail(*payment, detail);
  transaction.commit();
  van.reset();
  return payment;
}

// Refunds lines and pays them at once, in one transaction. It finds or makes the refund sale,
// lowers it, adds a negative "001" payment line and links the refunded sale's payments to it. It
// then stores the negated lines and voids the sale's discounts when nothing of the sale is left.
SaleBL::Payment SaleBL::doRefund(Sale& refunded, const std::vector<SaleLine>& lines) {
  sqlite::Transaction transaction(sale_detail::connection());
  const RefundSums sums = sumsOf(lines);
  std::optional<Sale> refund;
  if (refunded.cancelLink) {
    // The refund sale is the one that the refunded sale's cancel link names.
    refund = saleHDao().findById(*refunded.cancelLink);
    // A refund sale given up ("99") takes no more lines or payments: a new one is made.
    if (refund && deleted(*refund)) refund.reset();
  }
  if (!refund) {
    refund = newRefundSale(refunded);
    _insertSaleH(*refund);
    refunded.cancelLink = refund->id;
    refunded.cancelTypeCode = "R";
    refunded.cancelEmployeeId = currentEmployeeId;
    updateSaleH(refunded);
  }
  if (refund->cancelTypeCode != "R") {
    refund->cancelTypeCode = "R";
    refund->cancelEmployeeId = currentEmployeeId;
    updateSaleH(*refund);
  }
  lower(*refund, lines);

  // Throws rather than returning when no payment number can be given, so the transaction is not
  // committed.
  std::optional<Payment> payment =
      getNewSaleAC(refund->commonDate, refund->saleSerialNumber.value_or(0));
  if (!payment) throw std::runtime_error("No payment number can be given for the refund sale");
  payment->approvalTypeCode = "5";
  payment->cashdrawSectionCode = currentCashdrawSectionCode;
  payment->operationTypeCode = "0";
  // The amounts are the negated line totals: lines with supplyValue 27, tax 3 and supplyAmount 30
  // give -27, -3 and -30.
  payment->supplyValue = -sums.supplyValue;
  payment->taxAmount = -sums.tax;
  payment->totalAmount = -sums.supplyAmount;
  payment->menuDiscountAmount = -sums.discount;
  payment->orderDiscountAmount = -sums.orderDiscount;
  payment->paymentSectionCode = "001";
  payment->paymentMethodCode = _getPaymentMethodCode("001");
  payment->receiptNumber = _createReceiptNo(*refund->commonDate, *refund->saleSerialNumber);
  payment->cancelEmployeeId = currentEmployeeId;
  payment->paymentOption = "01";
  _insertSaleAC(*payment);

  // Each payment row of the refunded sale gets a cancel serial number generated from the new
  // payment and goes back on the upload list.
  if (auto own = getSaleACList(refunded.commonDate, refunded.saleSerialNumber.value_or(0))) {
    for (Payment& row : *own) {
      row.cancelSerialNumber = getGenCancelSerialNumber(*payment);
      row.synchronizedYn = false;
      saleACDao().updateOne(row);
    }
  }
  // The negated lines go in after the payment they refer to, and then the refund header is stored
  // with its lowered totals.
  _insertNewSaleItemForVoid3(*payment, lines, currentEmployeeId);
  updateSaleH(*refund);
  // A write-off that leaves nothing of the sale voids it in full: its discounts are negated
  // as a full void negates them. The refund sales hold negative totals.
  MonetaryCalculator left(refunded.getTotalAmount());
  left.add(refund->getTotalAmount());
  for (const Sale& other : findRefundSubSalesHistory(refunded))
    if (other.id != refund->id && !deleted(other)) left.add(other.getTotalAmount());
  if (left.getValue() <= 0) insertNewSaleDiscountForVoid(refunded, currentEmployeeId);
  transaction.commit();
  return *payment;
}

// Removes a sale by marking it and everything under it deleted rather than erasing rows. It marks
// each payment's detail and cash-drawer log, then the payments, discounts and lines, and finally
// the header. A missing header is logged and nothing is changed.
void SaleBL::deleteSaleData(const std::string& commonDate, std::int64_t saleSerialNumber) {
  TLog::d(kTag, "deleteSaleData, commonDate = " + commonDate +
                    ", sno=" + std::to_string(saleSerialNumber));
  sqlite::Transaction transaction(sale_detail::connection());
  std::optional<Sale> sale = getSaleH(commonDate, saleSerialNumber);
  if (!sale) {
    TLog::e(kTag, "deleteSaleData, salesHistory is null");
    return;
  }
  for (Payment& payment : saleACDao().findAllBySale(commonDate, saleSerialNumber)) {
    if (payment.id)
      if (std::optional<PaymentDetail> detail = saleACDetailDao().findById(*payment.id)) {
        detail->stateCode = kDeleted;
        updateSaleACDetail(*detail);
      }
    // The cash-drawer entry is found by the payment's complex id.
    if (auto drawer = CashierBL::instance().getCashDrawLogBySalesLink(payment.getComplexId())) {
      drawer->stateCode = kDeleted;
      CashierBL::instance().updateCashdrawLog(*drawer);
    }
    payment.stateCode = kDeleted;
    updateSaleAC(payment);
  }
  for (SaleDiscount& discount : salesHistoryDiscountDao().findAllBySale(commonDate,
                                                                          saleSerialNumber)) {
    discount.stateCode = kDeleted;
    updateSalesHistoryDiscount(discount);
  }
  for (SaleLine& line : saleItemDao().findAllBySale(commonDate, saleSerialNumber)) {
    line.stateCode = kDeleted;
    // updateSaleItem also marks the header not uploaded, and the header is then written as deleted
    // last.
    updateSaleItem(line);
  }
  sale->stateCode = kDeleted;
  updateSaleH(*sale);
  transaction.commit();
}

}  // namespace pelmo
