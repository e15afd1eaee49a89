// The read-only sales and payment queries of the staff screens.
#include <cmath>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/CashierBL.h"
#include "Database/BusinessLogic/ItemBL.h"
#include "Database/BusinessLogic/OrderBL.h"
#include "Database/DatabaseSlots.h"
#include "Database/Dao/SalesHistoryItemDao.h"
#include "Database/PosDatabase.h"
#include "tender/Tender.h"
#include "tender/TenderCommon.h"
#include "pelmo/PeerJson.h"

namespace pelmo::tender {

using namespace detail;

namespace {

// Absent values become an empty JSON string, so every text field in these responses is a string
// and never null.
Json text(const std::optional<std::string>& value) { return value ? Json(*value) : Json(""); }

// The first 14 characters of a registration stamp; a shorter stamp cannot be reported.
std::string salesDate(const std::optional<std::string>& stamp) {
  // A stamp of 20 characters yields its first 14. A missing stamp, or one of 13 characters, aborts
  // the whole request with 500, not just the one entry.
  if (!stamp || stamp->size() < 14)
    throw ApiException(500, "Invalid registration time: \"" + stamp.value_or("") + "\"");
  return stamp->substr(0, 14);
}

bool isCanceledSale(const SaleBL::Sale& sale) {
  const std::string type = sale.cancelTypeCode.value_or("");
  // A sale counts as canceled only for these three cancel type codes. An absent code becomes ""
  // and is not canceled.
  return type == "V" || type == "R" || type == "U";
}

bool isOriginalSale(const SaleBL::Payment& payment) {
  // A payment is flagged as an original sale only when its cancel serial number is present and
  // non-empty.
  return payment.cancelSerialNumber && !payment.cancelSerialNumber->empty();
}

bool isCanceledPayment(const SaleBL::Payment& payment) {
  return TenderConstants::isCanceled(payment.approvalTypeCode);
}

void addCrm(Json& entry, const SaleBL::Sale& sale) {
  // Both CRM fields come from data4/data5 when data4 holds text, otherwise from data0/data1. The
  // two never mix sources, so data5 is used even when it is empty.
  const bool fromReturn = sale.data4 && !sale.data4->empty();
  entry["crmShiftNo"] = text(fromReturn ? sale.data4 : sale.data0);
  entry["crmTicketNo"] = text(fromReturn ? sale.data5 : sale.data1);
}

std::vector<SaleBL::SaleLine> linesOf(const SaleBL::Sale& sale) {
  // Without both keys there is nothing to look up, so the sale reports zero lines and no query
  // runs.
  if (!sale.commonDate || !sale.saleSerialNumber) return {};
  return posDatabaseSlot.get().salesHistoryItemDao().findAllBySale(*sale.commonDate,
                                                                   *sale.saleSerialNumber);
}

// "itemCount" and "firstItemName" of a sale's lines.
void addLines(Json& entry, const std::vector<SaleBL::SaleLine>& lines) {
  entry["itemCount"] = lines.size();
  if (lines.empty()) {
    entry["firstItemName"] = "";
    return;
  }
  // Only the first line's item names the entry. When that line has no item id, or the item is not
  // found, "firstItemName" stays unset rather than empty.
  std::optional<entity::Item> item;
  if (lines.front().itemId) item = ItemBL::instance().getItemById(*lines.front().itemId);
  if (item) entry["firstItemName"] = text(item->itemName);
}

std::optional<std::string_view> dateParam(const Json& params, const char* key,
                                          std::optional<std::string>& holder) {
  // The string is kept in the caller's holder so the returned view stays valid after this call
  // returns. An empty value counts as no date.
  holder = textOf(params, key);
  if (!holder || holder->empty()) return std::nullopt;
  return std::string_view(*holder);
}

std::pair<LocalDateTime, LocalDateTime> searchRange(const Json& params) {
  std::optional<std::string> start;
  std::optional<std::string> end;
  // The start bound is parsed with true and the end bound with false. A malformed date's
  // invalid_argument becomes a 400 carrying the parser's message.
  try {
    return {Utils::parseSearchDate(dateParam(params, "startDate", start), true),
            Utils::parseSearchDate(dateParam(params, "endDate", end), false)};
  } catch (const std::invalid_argument& error) {
    throw ApiException(400, error.what());
  }
}

}  // namespace

// Sums the payments of one sign only. With sales true it keeps amounts above zero; otherwise it
// keeps amounts below zero. A zero payment is never counted. For example, payments of 100 and -30
// give 100 for sales and -30 for returns. Supply and tax follow the same filter.
Json Tender::_getOriginalAmountInfo(const SaleBL::Sale& sale, bool sales) {
  const std::vector<SaleBL::Payment> payments = sale.getSaleACs();
  MonetaryCalculator total;
  MonetaryCalculator supply;
  MonetaryCalculator tax;
  for (const SaleBL::Payment& payment : payments) {
    const double amount = payment.getTotalAmount();
    if (sales ? amount <= 0 : amount >= 0) continue;
    total.add(amount);
    supply.add(payment.getSupplyValue());
    tax.add(payment.getTaxAmount());
  }
  // The receipt number comes from the first payment whatever its sign, so it may belong to a
  // payment the totals skipped.
  return Json{{"receiptNo", payments.empty() ? "" : payments.front().receiptNumber.value_or("")},
              {"totalAmount", total.getValue()},
              {"supplyValue", supply.getValue()},
              {"tax", tax.getValue()}};
}

Json Tender::listSales(const Json& params) {
  const std::optional<std::string> receiptNo = nonBlankOf(params, "receiptNo");
  // A missing or non-boolean isSales selects the sales view.
  const bool isSales = params.contains("isSales") && params["isSales"].is_boolean()
                           ? params["isSales"].get<bool>()
                           : true;
  SaleBL& sales = SaleBL::instance();
  Json list = Json::array();
  if (receiptNo) {
    // A receipt search yields one entry per matching payment row. When no payment carries that
    // number, the value is tried as a sale id and that sale's payments are used instead.
    std::vector<SaleBL::Payment> rows = sales.getSaleAccountHistoryWithReceiptNo(*receiptNo);
    if (rows.empty())
      if (std::optional<SaleBL::Sale> sale = sales.getSaleHById(*receiptNo))
        rows = sale->getSaleACs();
    for (const SaleBL::Payment& row : rows) {
      std::optional<SaleBL::Sale> sale = sales.getSaleH(row.commonDate, row.saleSerialNumber);
      // Rows whose sale header cannot be found are dropped without an entry.
      if (!sale) continue;
      const Json summary = _getOriginalAmountInfo(*sale, isSales);
      Json entry = {{"salesId", text(sale->id)},
                    {"receiptNo", text(row.receiptNumber)},
                    {"totalAmount", summary["totalAmount"]},
                    {"salesDate", salesDate(row.firstRegistrationDatetime)},
                    {"isCanceled", isCanceledSale(*sale)},
                    {"isOriginalSale", isOriginalSale(row)}};
      addCrm(entry, *sale);
      list.push_back(std::move(entry));
    }
    return bizResponse(200, "success", list);
  }
  // Without a receipt number the request needs a date range. A bad date ends it with 400 before
  // any sale is read.
  const auto [from, to] = searchRange(params);
  for (const SaleBL::Sale& sale : sales.getSaleHListBetweenDate(from, to)) {
    const double total = sale.getTotalAmount();
    // Filters by the sale's own total: the sales view drops totals of zero or below, and the
    // returns view drops totals above zero. A sale totalling 0 therefore appears only among
    // returns.
    if (isSales ? total <= 0 : total > 0) continue;
    const Json summary = _getOriginalAmountInfo(sale, isSales);
    Json entry = {{"salesId", text(sale.id)},
                  {"receiptNo", summary["receiptNo"]},
                  {"totalAmount", summary["totalAmount"]},
                  {"salesDate", salesDate(sale.firstRegistrationDatetime)}};
    // Only the date-range view adds the item count and first item name, which costs one line query
    // per sale.
    addLines(entry, linesOf(sale));
    entry["isCanceled"] = isCanceledSale(sale);
    addCrm(entry, sale);
    list.push_back(std::move(entry));
  }
  return bizResponse(200, "success", list);
}

Json Tender::getSaleDetails(const Json& params) {
  const std::optional<std::string> salesId = nonBlankOf(params, "salesId");
  const std::optional<std::string> receiptNo = nonBlankOf(params, "receiptNo");
  SaleBL& sales = SaleBL::instance();
  std::optional<SaleBL::Sale> sale;
  // salesId wins when both ids are given. A receipt number resolves through its first matching
  // payment row only.
  if (salesId) {
    sale = sales.getSaleHById(*salesId);
  } else if (receiptNo) {
    std::vector<SaleBL::Payment> rows = sales.getSaleAccountHistoryWithReceiptNo(*receiptNo);
    if (!rows.empty()) sale = sales.getSaleH(rows.front().commonDate, rows.front().saleSerialNumber);
  }
  if (!sale) throw ApiException(404, "Sale not fond");
  std::optional<entity::Store> store = BasBL::instance().getStore();
  if (!store) throw ApiException(500, "Store not found");
  std::string address = store->primaryAddress.value_or("");
  // The detail address is appended after ", " only when it is non-empty.
  if (store->detailAddress && !store->detailAddress->empty()) address += ", " + *store->detailAddress;

  // What executed refunds gave back, by payment method and by item.
  std::map<std::string, double> refundedAmount;
  std::map<std::string, double> refundedQty;
  MonetaryCalculator refundSum;
  // refundedAmount adds absolute values per payment method code, so refunds of -40 and -20 by one
  // method give 60. refundSum keeps the signed amounts for the full-refund test below. A refund
  // sale without payments is skipped entirely, its item quantities included. Quantities are
  // subtracted per item id, so a refund line of -2 adds 2.
  for (const SaleBL::Sale& refundSale : sales.findRefundSubSalesHistory(*sale)) {
    const std::vector<SaleBL::Payment> payments = refundSale.getSaleACs();
    if (payments.empty()) continue;
    for (const SaleBL::Payment& payment : payments) {
      const double amount = payment.getTotalAmount();
      const std::string key = payment.paymentMethodCode.value_or("");
      refundedAmount[key] = MonetaryCalculator(refundedAmount[key]).add(std::fabs(amount)).getValue();
      refundSum.add(amount);
    }
    for (const SaleBL::SaleLine& line : refundSale.getSaleItems())
      refundedQty[line.itemId.value_or("")] -= line.getQuantity();
  }

  Json accounts = Json::array();
  for (const SaleBL::Payment& row : sale->getSaleACs()) {
    const std::string key = row.paymentMethodCode.value_or("");
    const double total = row.getTotalAmount();
    double refundAmount = 0.0;
    bool isRefund = false;
    // Each original payment draws down the refund left for its method, in the order getSaleACs
    // returns them. For example, with payments of 30 and 50 by one method and 60 refunded, the
    // first takes 30 (isRefund true, 30 left). The second takes the remaining 30 and is not
    // isRefund, since 50 is not 30.
    if (auto found = refundedAmount.find(key); found != refundedAmount.end()) {
      double& left = found->second;
      if (total >= left) {
        refundAmount = left;
        isRefund = total == left;
        // Once a payment covers the rest, later payments of the same method get no refund amount.
        left = 0;
      } else {
        left = MonetaryCalculator(left).subtract(total).getValue();
        refundAmount = total;
        isRefund = true;
      }
    }
    accounts.push_back({{"salesAccountId", text(row.id)},
                        {"salesAccountSno", row.salesAccountSerialNumber.value_or(0)},
                        {"paymentMethodCode", text(row.paymentMethodCode)},
                        {"paymentSectionCode", text(row.paymentSectionCode)},
                        {"receiptNo", text(row.receiptNumber)},
                        {"approvalAmount", total},
                        {"refundAmount", refundAmount},
                        {"approvalDate", text(row.approvalDatePrimaryPattern)},
                        {"isCanceled", isCanceledPayment(row)},
                        {"isRefund", isRefund},
                        {"isOriginalSale", isOriginalSale(row)}});
  }

  Json items = Json::array();
  for (const SaleBL::SaleLine& line : sale->getSaleItems()) {
    const std::string itemId = line.itemId.value_or("");
    // An item that cannot be found fails the whole detail request with 500.
    std::optional<entity::Item> item = ItemBL::instance().getItemById(itemId);
    if (!item) throw ApiException(500, "Item not found: " + itemId);
    auto found = refundedQty.find(itemId);
    const double refundQty = found == refundedQty.end() ? 0.0 : found->second;
    const std::int64_t cancelSerial = line.cancelSerialNumber.value_or(0);
    bool fullRefund = false;
    // For a line with cancel serial 1 or more, full refund holds when the refunded count reaches
    // its quantity. Otherwise the item's count is zeroed, so later lines of the same item see no
    // refunded quantity; this line keeps the count it already read.
    if (cancelSerial >= 1) {
      if (line.getQuantity() <= refundQty) {
        fullRefund = true;
      } else if (found != refundedQty.end()) {
        found->second = 0;
      }
    }
    double writeoff = 0.0;
    // The write-off quantity is the numeric "refund" member of the line's tracking JSON. Anything
    // else leaves 0.
    if (line.trackingInfo && !line.trackingInfo->empty()) {
      const Json info = parsePeerJson(*line.trackingInfo);
      if (info.is_object() && info.contains("refund") && info["refund"].is_number())
        writeoff = info["refund"].get<double>();
    }
    items.push_back({{"salesItemId", text(line.id)},
                     {"itemId", itemId},
                     {"itemName", text(item->itemName)},
                     {"imageUri", text(item->imageUrl)},
                     {"price", MonetaryCalculator::value(line.price)},
                     {"qty", line.getQuantity()},
                     {"refundQty", refundQty},
                     {"writeoffQty", writeoff},
                     {"supplyValue", MonetaryCalculator::value(line.supplyValue)},
                     {"tax", MonetaryCalculator(MonetaryCalculator::value(line.taxAmount0))
                                 .add(MonetaryCalculator::value(line.taxAmount1))
                                 .add(MonetaryCalculator::value(line.taxAmount2))
                                 .getValue()},
                     {"supplyAmount", line.getSupplyAmount()},
                     {"discount", MonetaryCalculator::value(line.discountAmount)},
                     {"isRefund", cancelSerial > 0},
                     {"isFullRefund", fullRefund}});
  }

  // The header totals count only positive payments, as in the sales view.
  const Json summary = _getOriginalAmountInfo(*sale, true);
  Json detail = {{"salesId", text(sale->id)},
                 {"receiptNo", summary["receiptNo"]},
                 {"storeName", text(store->storeName)},
                 {"storeAddress", address},
                 {"iin", text(sale->data8)}};
  addCrm(detail, *sale);
  detail["totalAmount"] = summary["totalAmount"];
  detail["supplyValue"] = summary["supplyValue"];
  detail["tax"] = summary["tax"];
  detail["salesDate"] = salesDate(sale->firstRegistrationDatetime);
  detail["isCanceled"] = isCanceledSale(*sale);
  detail["cancelType"] = text(sale->cancelTypeCode);
  detail["salesAccounts"] = std::move(accounts);
  detail["salesItems"] = std::move(items);
  // Full refund means the signed refunds cancel the positive total exactly. For example, a total
  // of 100 with refunds of -60 and -40 sums to 0.
  detail["isFullRefund"] =
      refundSum.add(summary["totalAmount"].get<double>()).getValue() == 0;
  return bizResponse(200, "success", detail);
}

std::map<std::string, std::string> Tender::_getPaymentMethodNames() {
  std::map<std::string, std::string> names;
  BasBL& bas = BasBL::instance();
  for (const std::string& code : bas.getPaymentList()) {
    std::optional<entity::StoreTerminalBasicDataItem> item = bas.getStoreTerminalPayment(code);
    // A code without terminal data or without a name maps to "", so every listed code has an
    // entry.
    names[code] = item && item->storeTerminalBasicDataItemName
                      ? *item->storeTerminalBasicDataItemName
                      : "";
  }
  return names;
}

Json Tender::listSalesAccounts(const Json& params) {
  const std::optional<std::string> receiptNo = nonBlankOf(params, "receiptNo");
  SaleBL& sales = SaleBL::instance();
  std::vector<SaleBL::Payment> rows;
  if (receiptNo) {
    rows = sales.getSaleAccountHistoryWithReceiptNo(*receiptNo);
  } else {
    const auto [from, to] = searchRange(params);
    rows = sales.getSaleACListBetweenDate(from, to);
  }
  const std::map<std::string, std::string> names = _getPaymentMethodNames();
  Json list = Json::array();
  for (const SaleBL::Payment& row : rows) {
    // The sale may be absent. Its entry then reports an itemCount of 0 and an empty first item
    // name.
    std::optional<SaleBL::Sale> sale = sales.getSaleH(row.commonDate, row.saleSerialNumber);
    Json entry = {{"salesAccountId", text(row.id)},
                  {"salesAccountSno", row.salesAccountSerialNumber.value_or(0)},
                  {"paymentMethodCode", text(row.paymentMethodCode)},
                  {"paymentSectionCode", text(row.paymentSectionCode)},
                  {"receiptNo", text(row.receiptNumber)},
                  {"approvalAmount", row.getTotalAmount()},
                  {"approvalDate", text(row.approvalDatePrimaryPattern)},
                  {"isCanceled", isCanceledPayment(row)},
                  {"isOriginalSale", isOriginalSale(row)}};
    addLines(entry, sale ? linesOf(*sale) : std::vector<SaleBL::SaleLine>());
    // paymentMethodName is added only when the row's code appears in the method table; otherwise
    // the key is missing.
    if (row.paymentMethodCode)
      if (auto found = names.find(*row.paymentMethodCode); found != names.end())
        entry["paymentMethodName"] = found->second;
    entry["cardName"] = text(row.cardName);
    list.push_back(std::move(entry));
  }
  return bizResponse(200, "success", list);
}

Json Tender::listSalesByShift(const Json& params) {
  std::optional<std::string> shiftId = nonBlankOf(params, "shiftId");
  CashierBL& cashier = CashierBL::instance();
  // Without a shiftId the last shift is used. Its id then goes through the same by-id lookup,
  // which must also succeed.
  if (!shiftId) {
    std::optional<CashierBL::Shift> last = cashier.last();
    if (!last) throw ApiException(404, "No shift exists");
    shiftId = last->id;
  }
  std::optional<CashierBL::Shift> shift =
      shiftId ? cashier.getCashierBankById(*shiftId) : std::nullopt;
  if (!shift) throw ApiException(404, "Shift not found");
  const LocalDateTime from = CommonUtil::convertStringToDate(shift->businessStartDatetime.value_or(""));
  // A shift with no end time, or an empty one, reaches up to the current clock time.
  const LocalDateTime to = shift->businessEndDatetime && !shift->businessEndDatetime->empty()
                               ? CommonUtil::convertStringToDate(*shift->businessEndDatetime)
                               : Clock::current().now();
  Json list = Json::array();
  // Unlike listSales there is no sign filter: every sale in the window is listed. A return's
  // totalAmount counts only its positive payments.
  for (const SaleBL::Sale& sale : SaleBL::instance().getSaleHListBetweenDate(from, to)) {
    const Json summary = _getOriginalAmountInfo(sale, true);
    list.push_back({{"salesId", text(sale.id)},
                    {"receiptNo", summary["receiptNo"]},
                    {"totalAmount", summary["totalAmount"]},
                    {"salesDate", salesDate(sale.firstRegistrationDatetime)},
                    {"isCanceled", isCanceledSale(sale)}});
  }
  return bizResponse(200, "success", list);
}

Json Tender::getPartialPayments(const Json& params) {
  const std::optional<std::string> orderId = nonBlankOf(params, "orderId");
  if (!orderId) throw ApiException(400, "Missing orderId");
  std::optional<OrderCheck> check = OrderBL::instance().getOrderByOrderHId(*orderId);
  if (!check) throw ApiException(404, "Order not found");
  const entity::OrderHistory& order = *check->orderHistory;
  const std::vector<SaleBL::Payment> rows =
      SaleBL::instance().getOrderSalesAccountHistoryListIncludeCancel(
          order.commonDate.value_or(""), order.commonSerialNumber.value_or(0));
  // The rows include canceled payments and the total adds every row. The balance comes from the
  // order check, not from this sum.
  MonetaryCalculator total;
  Json list = Json::array();
  for (const SaleBL::Payment& row : rows) {
    total.add(row.getTotalAmount());
    list.push_back({{"salesAccountSno", row.salesAccountSerialNumber.value_or(0)},
                    {"receiptNo", text(row.receiptNumber)},
                    {"approvalNo", text(row.paymentApprovalNumber)},
                    {"approvalDate", text(row.approvalDatePrimaryPattern)},
                    {"amount", row.getTotalAmount()},
                    {"cardName", text(row.cardCompanyName)},
                    {"cardNo", text(row.cashReceiptIdentifyNumber)},
                    {"acquirerName", text(row.cardPurchaseCompanyName)},
                    {"company", ""},
                    {"companyNo", text(row.cardCompanyAffiliateNumber)},
                    {"paymentSectionCode", text(row.paymentSectionCode)},
                    {"paymentMethodCode", text(row.paymentMethodCode)},
                    {"isCanVoid", _isCanVoid(row)},
                    {"isCanceled", isCanceledPayment(row)}});
  }
  return bizResponse(200, "success",
                     Json{{"totalAmount", total.getValue()},
                          {"balance", check->getBalance()},
                          {"list", std::move(list)}});
}

namespace {

Json sumsMap(const SaleBL::Amounts& sums) {
  auto value = [&sums](const char* key) {
    // A key missing from the sums reports 0.
    auto found = sums.find(key);
    return found == sums.end() ? 0.0 : found->second;
  };
  return Json{{"approval", value("approval")}, {"cancel", value("cancel")}, {"sum", value("sum")}};
}

}  // namespace

Json Tender::todaySalesSum() {
  return bizResponse(200, "success",
                     sumsMap(SaleBL::instance().todaySalesSum(paySecCodesToBeChecked())));
}

Json Tender::todaySalesByPaymentCodesSum(const Json& params) {
  Json list = Json::array();
  // Absent or null paymentCodes yields an empty list. Each code is summed by its own query. One
  // non-string entry ends the request with 400, even after earlier codes were summed.
  if (params.contains("paymentCodes") && !params["paymentCodes"].is_null()) {
    if (!params["paymentCodes"].is_array()) throw ApiException(400, "Invalid paymentCodes");
    for (const Json& code : params["paymentCodes"]) {
      if (!code.is_string()) throw ApiException(400, "Invalid paymentCodes");
      Json sums = sumsMap(SaleBL::instance().todaySalesSum({code.get<std::string>()}));
      sums["paymentCode"] = code;
      list.push_back(std::move(sums));
    }
  }
  return bizResponse(200, "success", Json{{"list", std::move(list)}});
}

}  // namespace pelmo::tender
