// Payment lines, receipt numbers, the payment split without an order and tracking info.
#include "Database/BusinessLogic/SaleBL.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/OrderBL.h"
#include "Database/BusinessLogic/SaleBLCommon.h"
#include "Database/Dao/OrderHistoryItemDao.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesAccountHistoryDetailsDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/Model/TenderConstants.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Database/Util/TaxCalculator.h"
#include "Util/CommonUtil.h"
#include "Util/Log.h"
#include "Util/ProcessValues.h"
#include "Util/TLog.h"
#include "pelmo/PeerJson.h"

namespace pelmo {

using sale_detail::kTag;

namespace {

// Goes into data2 of every payment detail that fillSplitDetail builds without a card result.
constexpr std::string_view kNoDeduction = "Can't get a deduction by this receipt";
// Stands as the card company and acquirer name of a plain cash payment without a cash receipt.
constexpr std::string_view kSimpleReceipt = "simple_receipt";

// A key missing from the split reads as 0, so fillSplit and fillSplitDetail accept partial splits.
double valueOf(const SaleBL::Amounts& split, const std::string& key) {
  auto found = split.find(key);
  return found == split.end() ? 0.0 : found->second;
}

// The current time of the shared Clock, as convertDateFormSeconds formats it; it serves as the
// approval date of payments that have no approval date from a card result.
std::string nowSeconds() {
  return CommonUtil::convertDateFormSeconds(Clock::current().now());
}

// The split amounts shared by every payment kind.
void fillSplit(SaleBL::Payment& payment, const SaleBL::Amounts& split) {
  // Uses the keys that calcAmtTaxTipToPay and the order checks write; the split built without an
  // order leaves the tip and discount keys at 0, so these columns come out 0.
  payment.supplyValue = valueOf(split, "amount");
  payment.totalAmount = valueOf(split, "Tamt");
  payment.taxAmount = valueOf(split, "tax");
  payment.paymentTipTotalAmount = valueOf(split, "stip");
  payment.paymentTipAmount = valueOf(split, "tip");
  payment.paymentTipTaxAmount = valueOf(split, "tipTax");
  payment.menuDiscountAmount = valueOf(split, "menuDcAmt");
  payment.orderDiscountAmount = valueOf(split, "orderDcAmt");
}

// The card columns of the result record, shared by card payments and cash receipts.
void fillCardColumns(SaleBL::Payment& payment, const ResVan& van) {
  payment.paymentApprovalNumber = van.appNo;
  payment.setApprovalDate(van.appDate);
  payment.setApprovalDatePrimaryPattern(van.appDatePriPtn);
  payment.cashReceiptTypeCode = van.issueType;
  payment.cashReceiptIdentifyNumber = van.idStr;
  payment.cardName = van.cardName;
  payment.cardCompanySectionCode = van.ctCode;
  payment.cardCompanyName = van.ctName;
  payment.cardPurchaseCompanyCode = van.aqCode;
}

// Reads the leading number of the text and truncates it: "3" gives 3, "3.9" gives 3 and "12m"
// gives 12. A missing value, unreadable text or NaN/infinity gives 0.
std::int64_t installmentMonths(const std::optional<std::string>& text) {
  if (!text) return 0;
  try {
    std::size_t used = 0;
    const double months = std::stod(*text, &used);
    if (!std::isfinite(months)) return 0;
    return static_cast<std::int64_t>(months);
  } catch (const std::exception&) {
    return 0;
  }
}

// Copies the card result into the detail columns and writes its amounts through amountText. data8
// is left untouched, and data10 is set to empty.
void fillCardDetail(SaleBL::PaymentDetail& detail, const ResVan& van) {
  detail.data0 = van.issueType;
  detail.data1 = van.vanResMsg;
  detail.data2 = van.vanPrintMsg;
  detail.data3 = SaleBL::amountText(van.amount);
  detail.data4 = SaleBL::amountText(van.tax);
  detail.data5 = SaleBL::amountText(van.gratuity);
  detail.data6 = van.trType;
  detail.data7 = van.trCode;
  detail.data9 = SaleBL::amountText(van.gratuityTax);
  detail.data10 = "";
}

// Fills the detail of a payment that has no card result from the split, with the amounts as text.
// The marker the caller passes goes into data10: "KZB201" for QR payments and "000" for plain
// cash.
void fillSplitDetail(SaleBL::PaymentDetail& detail, const SaleBL::Amounts& split,
                     std::string_view marker) {
  detail.data2 = std::string(kNoDeduction);
  detail.data3 = SaleBL::amountText(valueOf(split, "amount"));
  detail.data4 = SaleBL::amountText(valueOf(split, "tax"));
  detail.data5 = SaleBL::amountText(valueOf(split, "tip"));
  detail.data9 = SaleBL::amountText(valueOf(split, "tipTax"));
  detail.data10 = std::string(marker);
}

// A line flagged for payment that no payment line has claimed yet; a missing flag or serial reads
// as 0.
bool unpaidFlaggedLine(const entity::OrderHistoryItem& line) {
  return line.menuPaymentYn.value_or(0) == 1 && line.menuPaymentSerialNumber.value_or(0) == 0;
}

// Reads a receipt number's tail as its counter; none when it is not all digits.
std::optional<std::int64_t> receiptCounter(const std::string& receiptNo, std::size_t dayLength) {
  // The tail must have 1 to 18 characters, so that any all-digit tail fits an int64. The digit
  // check also rejects a leading '-', which from_chars would otherwise read as a sign.
  if (receiptNo.size() <= dayLength || receiptNo.size() - dayLength > 18) return std::nullopt;
  std::int64_t counter = 0;
  const char* first = receiptNo.data() + dayLength;
  const char* last = receiptNo.data() + receiptNo.size();
  if (!std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  auto [end, error] = std::from_chars(first, last, counter);
  if (error != std::errc() || end != last) return std::nullopt;
  return counter;
}

}  // namespace

// A function-local static, built on first use and shared by every caller.
SaleBL& SaleBL::instance() {
  static SaleBL bl;
  return bl;
}

std::string SaleBL::amountText(double value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::fixed);
  if (error != std::errc()) return std::to_string(value);
  std::string text(buffer, end);
  if (text == "-0") text = "0";
  if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
  return text;
}

// ---- new rows

std::optional<SaleBL::Payment> SaleBL::getNewSaleAC(const std::optional<std::string>& commonDate,
                                                    std::int64_t saleSerialNumber) {
  // Without a day or with sale serial 0 no line can be keyed, so none is returned.
  if (!commonDate || commonDate->empty() || saleSerialNumber == 0) return std::nullopt;
  const std::vector<Payment> rows = saleACDao().findAllBySale(*commonDate, saleSerialNumber);
  std::vector<std::int64_t> taken;
  for (const Payment& row : rows) taken.push_back(row.salesAccountSerialNumber.value_or(0));
  Payment payment;
  payment.commonDate = commonDate;
  payment.saleSerialNumber = saleSerialNumber;
  // Starts from one past the number of stored lines of the sale and passes the serials already
  // taken.
  payment.salesAccountSerialNumber =
      sale_detail::freeNumber(static_cast<std::int64_t>(rows.size()) + 1, taken);
  payment.storeTerminalId = currentStoreTerminalId;
  payment.approvalDate = nowSeconds();
  payment.approvalDatePrimaryPattern = payment.approvalDate;
  payment.cashdrawSectionCode = currentCashdrawSectionCode;
  payment.cancelSerialNumber = "";
  payment.notInSalesYn = false;
  payment.createId();
  return payment;
}

SaleBL::PaymentDetail SaleBL::getNewSaleACDetail(const std::string& commonDate,
                                                 std::int64_t saleSerialNumber,
                                                 std::int64_t salesAccountSerialNumber) {
  PaymentDetail detail;
  detail.commonDate = commonDate;
  detail.saleSerialNumber = saleSerialNumber;
  detail.salesAccountSerialNumber = salesAccountSerialNumber;
  detail.createId();
  return detail;
}

// Stamps the row's time before the insert.
void SaleBL::_insertSaleAC(Payment& payment) {
  payment.updateTime();
  saleACDao().insertNew(payment);
}

void SaleBL::_insertSaleACDetail(PaymentDetail& detail) {
  detail.updateTime();
  saleACDetailDao().insertNew(detail);
}

// Both inserts share one transaction, so a failed detail insert also takes back the payment line.
void SaleBL::_insertSaleACWithOrderDetail(Payment& payment, PaymentDetail& detail) {
  sqlite::Transaction transaction(sale_detail::connection());
  _insertSaleAC(payment);
  _insertSaleACDetail(detail);
  transaction.commit();
}

// The changed line and its sale are both marked not uploaded in the same transaction, so the sale
// is sent again together with the line.
void SaleBL::updateSaleAC(Payment& payment) {
  sqlite::Transaction transaction(sale_detail::connection());
  payment.updateTime();
  payment.synchronizedYn = false;
  saleACDao().updateOne(payment);
  sale_detail::markSaleNotUploaded(payment.commonDate, payment.saleSerialNumber);
  transaction.commit();
}

void SaleBL::updateSaleACDetail(PaymentDetail& detail) {
  sqlite::Transaction transaction(sale_detail::connection());
  detail.updateTime();
  detail.synchronizedYn = false;
  saleACDetailDao().updateOne(detail);
  sale_detail::markSaleNotUploaded(detail.commonDate, detail.saleSerialNumber);
  transaction.commit();
}

// A line without saleTransmitYn counts as not finalized.
bool SaleBL::isFinalizeSalesAccount(const Payment& payment) {
  return payment.saleTransmitYn.value_or(false);
}

// ---- payments

std::optional<SaleBL::Payment> SaleBL::insertNewSaleACAll(const ResVan& van, OrderCheck& check) {
  const entity::OrderHistory& order = *check.orderHistory;
  sqlite::Transaction transaction(sale_detail::connection());
  std::optional<Payment> payment =
      getNewSaleAC(order.commonDate, order.commonSerialNumber.value_or(0));
  if (!payment) {
    TLog::e(kTag, "insertNewSaleACAll, salesAccountHistory is null");
    return std::nullopt;
  }
  PaymentDetail detail = getNewSaleACDetail(*payment->commonDate, *payment->saleSerialNumber,
                                            *payment->salesAccountSerialNumber);

  // The approved total is amount + tax + gratuity + gratuityTax: 1000 + 100 + 50 + 5 gives 1155.
  // With a tax-exempt amount of 200, the split is made of 955 taxed and 200 exempt.
  const double approved = MonetaryCalculator(van.amount)
                              .add(van.tax)
                              .add(van.gratuity)
                              .add(van.gratuityTax)
                              .decimal()
                              .toDouble();
  const double exempt = van.taxExempt;
  const Amounts split =
      check.calcAmtTaxTipToPay(MonetaryCalculator(approved).subtract(exempt).decimal().toDouble(),
                               exempt);

  bool linked = false;
  std::vector<entity::OrderHistoryItem> changed;
  for (entity::OrderHistoryItem line : check.getItemsForPayment()) {
    if (!unpaidFlaggedLine(line)) continue;
    // When a nonzero requested amount differs from the approved one, the flagged lines are
    // unflagged instead of linked. A request of 0, or an exact match, links them to the new
    // payment line's serial.
    if (van.requestedAmount > 0 && van.requestedAmount != approved) {
      line.menuPaymentYn = 0;
    } else {
      line.menuPaymentSerialNumber = payment->salesAccountSerialNumber;
      linked = true;
    }
    line.updateTime();
    changed.push_back(std::move(line));
  }
  if (!changed.empty()) orderHistoryItemDao().updateAll(changed);

  // "01" when the payment claimed lines, otherwise "02" when the approved total differs from the
  // check's total due, and "03" when it equals it.
  payment->paymentOption = linked ? "01" : approved != check.getTotalDue() ? "02" : "03";
  payment->operationTypeCode = check.getOperationTypeCode();
  fillSplit(*payment, split);
  payment->taxAmount2 = exempt;
  payment->approvalTransactionNo = van.transactionNo;
  payment->paymentMethodCode = van.paymentMethodCode;
  payment->expiryDate = van.yyyymm;
  payment->installmentMonth = installmentMonths(van.inmm);
  fillCardColumns(*payment, van);
  payment->cardPurchaseCompanyName = van.aqName;
  payment->cardCompanyAffiliateNumber = van.companyNo;
  payment->cashReceiptIdentifyTypeCode = "CC";

  fillCardDetail(detail, van);
  detail.data14 = van.orderNo;
  std::optional<std::string> methodType;
  // The method's payment type decides whether the token and exchange columns data11 to data17 are
  // filled; in that case data14 holds the user address instead of the order number.
  if (van.paymentMethodCode) methodType = BasBL::instance().getPaymentType(*van.paymentMethodCode);
  if (methodType && TenderConstants::isBrimsoPay(std::string_view(*methodType))) {
    detail.data11 = van.transactionId;
    detail.data12 = van.tokenId;
    detail.data13 = van.tokenAmount;
    detail.data14 = van.userAddress;
    detail.data15 = van.exchangeDateIndex;
    detail.data16 = van.exchangeRate;
    detail.data17 = van.exchangeAmount;
  }
  _insertSaleACWithOrderDetail(*payment, detail);
  transaction.commit();
  return payment;
}

// Stores a payment that has no full card approval: a QR payment, a cash receipt or plain cash,
// chosen in that order. The order is reloaded by its day_serial id, and the caller's discount
// amounts are copied onto it so that the split uses them.
std::optional<SaleBL::Payment> SaleBL::insertNewSaleAC(ResVan& van, OrderCheck& check,
                                                       double amount, double taxFree,
                                                       bool cashReceipt,
                                                       const std::string& issueType,
                                                       const std::string& paymentSectionCode) {
  const entity::OrderHistory& order = *check.orderHistory;
  sqlite::Transaction transaction(sale_detail::connection());
  std::optional<Payment> payment =
      getNewSaleAC(order.commonDate, order.commonSerialNumber.value_or(0));
  if (!payment) {
    TLog::e(kTag, "insertNewSaleAC, salesAccountHistory is null");
    return std::nullopt;
  }
  PaymentDetail detail = getNewSaleACDetail(*payment->commonDate, *payment->saleSerialNumber,
                                            *payment->salesAccountSerialNumber);

  std::optional<OrderCheck> loaded = OrderBL::instance().getOrderByOrderHId(
      *order.commonDate + "_" + std::to_string(*order.commonSerialNumber));
  // Returns before any change when the order can't be loaded.
  if (!loaded) return std::nullopt;
  loaded->orderHistory->menuDcAmt = order.menuDcAmt;
  loaded->orderHistory->orderDcAmt = order.orderDcAmt;
  const Amounts split = loaded->calcAmtTaxTipToPay(amount, taxFree);

  bool linked = false;
  std::vector<entity::OrderHistoryItem> changed;
  // Each unpaid flagged line is linked to this payment; unlike in insertNewSaleACAll, no amount
  // check unflags them.
  for (entity::OrderHistoryItem line : loaded->getItemsForPayment()) {
    if (!unpaidFlaggedLine(line)) continue;
    line.menuPaymentSerialNumber = payment->salesAccountSerialNumber;
    linked = true;
    line.updateTime();
    changed.push_back(std::move(line));
  }
  if (!changed.empty()) orderHistoryItemDao().updateAll(changed);

  // The whole of taxed and tax-free amounts is what gets compared with the total due to choose
  // "02" or "03".
  const double whole = MonetaryCalculator(amount).add(taxFree).decimal().toDouble();
  payment->paymentOption = linked ? "01" : whole != loaded->getTotalDue() ? "02" : "03";
  payment->operationTypeCode = loaded->getOperationTypeCode();
  fillSplit(*payment, split);
  payment->taxAmount2 = taxFree;
  payment->approvalTransactionNo = van.transactionNo;
  payment->paymentMethodCode = van.paymentMethodCode;

  if (TenderConstants::isQRPay(paymentSectionCode)) {
    payment->cashReceiptIdentifyTypeCode = "C";
    std::optional<std::string> name;
    if (van.paymentMethodCode)
      if (auto method = BasBL::instance().getStorePayment(*van.paymentMethodCode))
        name = method->basicDataItemName;
    payment->cardCompanyName = name;
    payment->cardPurchaseCompanyName = name;
    payment->approvalDate = nowSeconds();
    payment->approvalDatePrimaryPattern = payment->approvalDate;
    fillSplitDetail(detail, split, "KZB201");
  } else if (cashReceipt) {
    // A read type of 1 gives "VI" for issue type "99" or that one fixed identifier, and "CRI"
    // otherwise; 0 gives "CRC", and any other read type leaves the code unset.
    if (van.cardReadType == 1)
      payment->cashReceiptIdentifyTypeCode =
          issueType == "99" || van.idStr == "01000001234" ? "VI" : "CRI";
    else if (van.cardReadType == 0)
      payment->cashReceiptIdentifyTypeCode = "CRC";
    fillCardColumns(*payment, van);
    // Without an acquirer name in the result, the store's cash receipt agent is used.
    const bool noAcquirer = !van.aqName || van.aqName->empty();
    payment->cardPurchaseCompanyName =
        noAcquirer ? BasBL::instance().getCashReceiptAgent() : van.aqName;
    fillCardDetail(detail, van);
  } else {
    payment->cashReceiptIdentifyTypeCode = "C";
    payment->cardCompanyName = std::string(kSimpleReceipt);
    payment->cardPurchaseCompanyName = std::string(kSimpleReceipt);
    payment->approvalDate = nowSeconds();
    payment->approvalDatePrimaryPattern = payment->approvalDate;
    fillSplitDetail(detail, split, "000");
  }
  _insertSaleACWithOrderDetail(*payment, detail);
  transaction.commit();
  // The card result is cleared only once the payment is committed; the early returns leave it
  // intact.
  van.reset();
  return payment;
}

// ---- receipt numbers

std::string SaleBL::createReceiptNo(const OrderCheck& check) {
  // A check without a day or serial passes "" and 0 on.
  return _createReceiptNo(check.orderHistory->commonDate.value_or(""),
                          check.orderHistory->commonSerialNumber.value_or(0));
}

std::string SaleBL::createReceiptNo2(const Payment& payment) {
  return _createReceiptNo(payment.commonDate.value_or(""), payment.saleSerialNumber.value_or(0));
}

std::string SaleBL::createReceiptNo3(const std::string& commonDate, std::int64_t number) {
  return _createReceiptNo(commonDate, number);
}

std::string SaleBL::_createReceiptNo(const std::string& commonDate, std::int64_t number) {
  // For sale 12 with no readable counter, numbering starts at 12 × 100 + 1 = 1201. That counter is
  // padded to 11 digits after the day, and the loop moves to 1202 and beyond while that number is
  // already stored on the day.
  const std::vector<Payment> rows = saleACDao().findAllBySaleOrderByReceiptNo(commonDate, number);
  std::optional<std::int64_t> highest;
  for (const Payment& row : rows)
    if (auto counter = receiptCounter(*row.receiptNumber, commonDate.size()))
      highest = std::max(highest.value_or(*counter), *counter);
  // Count on from the highest counter that reads; an unreadable tail never sends the
  // numbering back to the first number. A number some stored line of the day already
  // holds (of this key or another) is skipped.
  std::int64_t counter = highest ? *highest + 1 : number * 100 + 1;
  std::string receiptNo;
  for (;; ++counter) {
    receiptNo = commonDate + entity::RecordId::padded(counter, 11);
    if (!saleACDao().existsReceiptNoOnDate(commonDate, receiptNo)) break;
  }
  TLog::d(kTag, "Receipt number created: " + receiptNo);
  return receiptNo;
}

// ---- split without an order

double SaleBL::_getTax(double amount) {
  // Takes the tax out of a tax-included amount: at rate 10, 1100 / 1.1 = 1000 net, so the tax is
  // 100, subject to MonetaryCalculator's rounding.
  const double rate = TaxCalculator::getTaxRatio0();
  const double net = MonetaryCalculator(amount).divide(1.0 + rate / 100.0).getValue();
  return MonetaryCalculator(amount).subtract(net).getValue();
}

// Every key starts at 0, so tips and discounts stay 0 here. An exception is logged, not thrown,
// and the split is returned with whatever was set so far. At rate 10, 1100 taxed and 200 tax-free
// give Tamt 1300, tax 100 and amount 1200.
SaleBL::Amounts SaleBL::calcAmtTaxTipToPay(double taxIncluded, double taxFree) {
  Amounts split{{"Tamt", 0.0},      {"taxationAmt", 0.0}, {"exemptAmt", 0.0}, {"tax", 0.0},
                {"tip", 0.0},       {"tipTax", 0.0},      {"stip", 0.0},      {"amount", 0.0},
                {"menuDcAmt", 0.0}, {"orderDcAmt", 0.0},  {"dcAmt", 0.0}};
  try {
    const double tax = _getTax(taxIncluded);
    const double whole = MonetaryCalculator(taxIncluded).add(taxFree).decimal().toDouble();
    split["Tamt"] = whole;
    split["amount"] = MonetaryCalculator(whole).subtract(tax).decimal().toDouble();
    split["taxationAmt"] = taxIncluded;
    split["exemptAmt"] = taxFree;
    split["tax"] = tax;
  } catch (const std::exception& error) {
    Log::logPrint(std::string("Exception: ") + error.what() + "\n");
  }
  return split;
}

// Returns the first code in the store's payment list whose payment type equals the section code,
// or none when no code matches.
std::optional<std::string> SaleBL::_getPaymentMethodCode(const std::string& paymentSectionCode) {
  BasBL& bas = BasBL::instance();
  for (const std::string& code : bas.getPaymentList())
    if (bas.getPaymentType(code) == paymentSectionCode) return code;
  return std::nullopt;
}

// ---- tracking info

std::string SaleBL::toJsonTrackingInfoMark(const Json& mark) const {
  // A null mark, or the string "null", is stored as ""; any other value is stored unchanged, so
  // the result is {"mark":""} or {"mark":value}.
  Json info = Json::object();
  if (mark.is_null() || (mark.is_string() && mark.get<std::string>() == "null"))
    info["mark"] = "";
  else
    info["mark"] = mark;
  return info.dump();
}

// Adds the quantity to the "refund" count already stored in the tracking info: {"refund":1} plus 2
// gives 3. A missing or "null" info starts from an empty object, and a missing quantity adds 0.
// Text that isn't a JSON object, or a refund that isn't a number, throws invalid_argument.
std::string SaleBL::toJsonTrackingInfoRefund(std::optional<double> quantity,
                                             const std::optional<std::string>& trackingInfo) const {
  Json info = Json::object();
  if (trackingInfo && *trackingInfo != "null") {
    info = parsePeerJson(*trackingInfo);
    if (info.is_discarded()) throw std::invalid_argument("Tracking info is not JSON");
    if (!info.is_object()) throw std::invalid_argument("Tracking info is not a JSON object");
  }
  double refunded = 0;
  if (auto found = info.find("refund"); found != info.end()) {
    if (!found->is_number())
      throw std::invalid_argument("Tracking info's \"refund\" is not a number");
    refunded = found->get<double>();
  }
  info["refund"] = refunded + quantity.value_or(0);
  return info.dump();
}

}  // namespace pelmo
