// The tender domain's dispatch, its payment method list and the approval of payments.
#include "tender/Tender.h"

#include <random>
#include <set>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/ItemBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/OrderBL.h"
#include "Database/DatabaseSlots.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Connection.h"
#include "Database/Sqlite/Transaction.h"
#include "Database/Util/CultureManager.h"
#include "device/Device.h"
#include "device/serviceprint/DevicePrint.h"
#include "grpc/GRpcException.h"
#include "order/Order.h"
#include "payment/ExtSend.h"
#include "payment/halyk/HalykQr.h"
#include "store/Store.h"
#include "tender/Crm.h"
#include "tender/CrmPrinter.h"
#include "tender/TenderCommon.h"
#include "Util/BuildConfig.h"

namespace pelmo::tender {

using namespace detail;
using payment::ExtSend;
using payment::IntentContentRequest;
using payment::IntentContentResponse;

namespace {

// These are the defaults of the neighbour hooks, which resetNeighbours also restores: uploading
// sales does nothing, the void-block query throws an UNAVAILABLE GRpcException when awaited, and
// draw picks a number from 0 to 99 from std::random_device with equal odds.
Tender::Neighbours standIns() {
  Tender::Neighbours neighbours;
  neighbours.uploadSales = [](bool) {};
  neighbours.isVoidBlocked = [](VoidBlockQuery) -> asio::awaitable<bool> {
    throw GRpcException("UNAVAILABLE", "The back office link is not installed");
    co_return false;
  };
  neighbours.draw = [] {
    std::random_device device;
    return static_cast<int>(std::uniform_int_distribution<int>(0, 99)(device));
  };
  return neighbours;
}

// The fiscal commands print their tickets and reports through the fiscal printer, which
// hands its pages to the print service's receipt printer.
Crm& crm() {
  // Both statics are built on the first fiscal command. The printer is declared first so it is
  // destroyed after the Crm that holds a reference to it.
  static CrmPrinter printer;
  static Crm instance(printer);
  return instance;
}

// These names must match Crm::invoke's; a name listed here that Crm does not know answers 404 from
// there.
bool isCrmCommand(const std::string& method) {
  static const std::set<std::string> names = {"crmCheck", "crmCheckReceiptPrint",
                                              "crmMoneyOperation", "crmShiftHistory",
                                              "crmZreport"};
  return names.count(method) > 0;
}

// A missing, valueless or not wholly numeric property reads as 1: "3" gives 3, while "3x" and ""
// give 1, and a value beyond int's range makes stoi throw and also gives 1. stoi accepts leading
// spaces, and a negative value such as "-2" passes through to the caller.
int ratioOf(const std::map<std::string, std::optional<std::string>>& properties,
            const std::string& key) {
  auto found = properties.find(key);
  if (found == properties.end() || !found->second) return 1;
  const std::string& text = *found->second;
  std::size_t used = 0;
  try {
    const int value = std::stoi(text, &used);
    return used == text.size() ? value : 1;
  } catch (const std::exception&) {
    return 1;
  }
}

// An empty value counts as absent, just like a missing key or a missing value.
std::optional<std::string> propertyOf(const std::map<std::string, std::optional<std::string>>& p,
                                      const std::string& key) {
  auto found = p.find(key);
  if (found == p.end() || !found->second || found->second->empty()) return std::nullopt;
  return found->second;
}

// An amount rounded to the currency's decimals the way the receipts show it.
double currencyRounded(double amount) {
  const CultureManager& culture = CultureManager::instance();
  // Formats the amount as currency text and parses it back, so the result keeps only the decimals
  // the currency format shows.
  return culture.currencyFormatToDouble(culture.currencyFormat(amount));
}

}  // namespace

// One set of hooks is shared by the whole process; tests may replace its members and call
// resetNeighbours to get the defaults back.
Tender::Neighbours& Tender::neighbours() {
  static Neighbours neighbours = standIns();
  return neighbours;
}

void Tender::resetNeighbours() { neighbours() = standIns(); }

std::shared_ptr<Tender> Tender::instance() {
  static std::shared_ptr<Tender> tender(new Tender());
  return tender;
}

const std::vector<std::string>& Tender::paySecCodesToBeChecked() {
  static const std::vector<std::string> codes = {"100",    "400",    "KZB402",
                                                 "KZB201", "KZB203", "KZB202"};
  return codes;
}

// listPaymentMethods, processPayment and the fiscal commands are answered here, and the rest are
// delegated. processPayment answers 200 as soon as ExtSend's call returns, with no result of its
// own, and an unknown method throws 501.
Domain::Answer Tender::invoke(const std::string& method, const Json& params) {
  if (method == "listPaymentMethods") return bizResponse(200, "success", getPaymentMethods());
  if (method == "approvePayment") return approvePayment(params);
  if (method == "getPartialPayments") return getPartialPayments(paramsOf(params));
  if (method == "cancelPayment") return cancelPayment(paramsOf(params));
  if (method == "listSales") return listSales(paramsOf(params));
  if (method == "getSaleDetails") return getSaleDetails(paramsOf(params));
  if (method == "listSalesAccounts") return listSalesAccounts(paramsOf(params));
  if (method == "listSalesByShift") return listSalesByShift(paramsOf(params));
  if (method == "refund") return refund(paramsOf(params));
  if (method == "processPayment") {
    ExtSend::instance().processPayment(paramsOf(params));
    return bizResponse(200, "success");
  }
  if (method == "abortPayment") return abortPayment(paramsOf(params));
  if (isCrmCommand(method)) {
    std::optional<Json> given;
    // JSON null reaches Crm as no parameters, which it answers with 400 for every command except
    // crmZreport. Crm's own answers use 0 for success, not the 200 of this domain.
    if (!params.is_null()) given = params;
    return crm().invoke(method, std::move(given));
  }
  if (method == "abortHalykQr") return halyk::HalykQr::instance().abortHalykQr();
  if (method == "todaySalesSum") return todaySalesSum();
  if (method == "todaySalesSumByPaymentCodes")
    return todaySalesByPaymentCodesSum(paramsOf(params));
  if (method == "refundPreparation") return refundPreparation(paramsOf(params));
  if (method == "refundPreparationCancel") return refundPreparationCancel(paramsOf(params));
  if (method == "cancelPaymentForRefund") return cancelPaymentForRefund(paramsOf(params));
  if (method == "refundWriteOffItem") return refundWriteOffItem(paramsOf(params));
  if (method == "setPaymentUserInfo") return setPaymentUserInfo(paramsOf(params));
  throw ApiException(501, "Not implemented");
}

// Waits for the bridge's abort and answers its result as it comes.
asio::awaitable<Json> Tender::abortPayment(Json params) {
  co_return co_await ExtSend::instance().abortPayment(params).get();
}

// When no code is given, it logs, keeps the current method and returns true; otherwise it records
// the code as the current payment method and returns false. The callers shown here ignore the
// result.
bool Tender::selectVan(const std::optional<std::string>& code) {
  if (!code || code->empty()) {
    TLog::w(kTag, "Payment method not specified");
    return true;
  }
  currentPaymentMethodCode_ = *code;
  return false;
}

// Answers no method when the payment type is missing or empty. The section is looked up from the
// type code, and the Method keeps a pointer to it rather than a copy.
std::optional<Tender::Method> Tender::methodOf(const std::string& code) {
  std::optional<std::string> type = BasBL::instance().getPaymentType(code);
  if (!type || type->empty()) return std::nullopt;
  Method method;
  method.code = code;
  method.paymentType = *type;
  method.section = &TenderConstants_Section::getSection(std::string_view(method.paymentType));
  return method;
}

std::string Tender::_defaultCurrency() { return OperationBL::instance().getCurrency(); }

// Every stored property is listed. TEMPLATE is replaced by the name of its template item and
// becomes null when the value is empty, the item is not found or the item has no name; values
// stored without content become JSON null.
Json Tender::_getPaymentProperties(const std::string& code) {
  Json properties = Json::object();
  for (const auto& [name, value] : BasBL::instance().getPaymentProperties(code)) {
    if (name == "TEMPLATE") {
      std::optional<entity::TemplateItem> item;
      if (value && !value->empty()) item = ItemBL::instance().getTemplateItem(*value);
      properties[name] = item && item->name ? Json(*item->name) : Json(nullptr);
    } else {
      properties[name] = value ? Json(*value) : Json(nullptr);
    }
  }
  return properties;
}

Json Tender::getPaymentMethods() {
  Json list = Json::array();
  BasBL& bas = BasBL::instance();
  for (const std::string& code : bas.getPaymentList()) {
    std::optional<entity::BasicDataItem> store = bas.getStorePayment(code);
    std::optional<entity::StoreTerminalBasicDataItem> terminal = bas.getStoreTerminalPayment(code);
    // A method without a store entry gets an empty section code and a null section name, and is
    // still listed.
    const std::string type = store && store->basicDataItemCodeName
                                 ? *store->basicDataItemCodeName : std::string();
    // The fiscal-register methods ("T" third) are not payment methods of the kiosk; a
    // shorter code is listed rather than read past its end.
    if (type.size() >= 3 && type[2] == 'T') continue;
    Json entry = {{"paymentMethodCode", code}};
    if (terminal && terminal->storeTerminalBasicDataItemName)
      entry["paymentMethodName"] = *terminal->storeTerminalBasicDataItemName;
    entry["paymentSectionCode"] = type;
    entry["paymentSectionName"] =
        store && store->basicDataItemName ? Json(*store->basicDataItemName) : Json(nullptr);
    entry["properties"] = _getPaymentProperties(code);
    list.push_back(std::move(entry));
  }
  return list;
}

// ---- approval

asio::awaitable<Json> Tender::approvePayment(Json given) {
  // The params must be a JSON object; otherwise 400 is answered before anything is read.
  if (!given.is_object()) throw ApiException(400, "No parameters");
  const Json params = std::move(given);
  const std::optional<std::string> code = textOf(params, "paymentMethodCode");
  const double amount = numberOf(params, "amount");
  double received = numberOf(params, "received");
  const double taxExempt = numberOf(params, "taxExempt");
  const std::optional<std::string> currencyParam = nonBlankOf(params, "currency");
  const std::optional<std::string> receiptNo = nonBlankOf(params, "receiptNo");
  const std::optional<std::string> qrCode = nonBlankOf(params, "qrCode");
  const std::optional<std::string> iin = textOf(params, "iin");
  // A received of 0 means the customer handed over exactly the amount.
  if (received == 0) received = amount;

  if (!code || code->empty()) throw ApiException(400, "Invalid paymentMethodCode");
  selectVan(code);
  std::optional<Method> method = methodOf(*code);
  if (!method) throw ApiException(400, "Invalid paymentMethodCode (maybe deleted)");

  // The order check and every refusal after it share one transaction: a refused payment
  // leaves no new order behind.
  std::optional<OrderCheck> check;
  {
    // Every test from here to commit runs inside the transaction, the clock test included; a throw
    // leaves the block before commit.
    sqlite::Transaction transaction(posDatabaseSlot.get().database());
    // An order named must exist: paying an id nobody knows would make a new order of it.
    if (const std::optional<std::string> orderId = nonBlankOf(params, "orderId");
        orderId && !OrderBL::instance().getOrderHistory(*orderId)) {
      TLog::w(kTag, "Order not found: " + *orderId);
      throw ApiException(404, "Order not found");
    }
    order::Order orders;
    check = orders.getOrderCheckFromJson(params, false);
    if (!check) {
      TLog::e(kTag, "OrderCheck cannot be created");
      throw ApiException(400, "OrderCheck cannot be created");
    }
    // The amount is tested after the order check is built, so an invalid amount is refused inside
    // the transaction as well.
    if (amount <= 0) {
      TLog::d(kTag, "Invalid amount");
      throw ApiException(400, "invalid_amount");
    }
    // Cash handed over short of the amount would be stored as negative change.
    if (method->isCash() && received < amount) {
      TLog::d(kTag, "Invalid received");
      throw ApiException(400, "invalid_received: below the amount");
    }
    // A finalised kiosk order keeps its rows: paying it again would charge the card twice.
    // It is paid while any of its sales keeps money; only once every sale of it was voided
    // or refunded in whole can it be paid again.
    const entity::OrderHistory& order = *check->orderHistory;
    // kept is what the order's sales still hold; an order without an id counts as holding nothing.
    const double kept =
        order.id ? SaleBL::instance().keptBySalesOf(*order.id, order.commonDate.value_or(""),
                                                    order.commonSerialNumber.value_or(0))
                 : 0;
    const double balance = check->getBalance();
    // An order is refused when any of its sales keeps money, whatever its balance shows, and also
    // when its balance is 0 or below.
    if (kept > 0 || balance <= 0) {
      TLog::w(kTag, "Order already paid");
      throw ApiException(400, "Order already paid");
    }
    // Only cash may exceed the balance, because the excess becomes change; any other method paying
    // more than the balance answers 500.
    if (!method->isCash() && amount > balance) {
      TLog::d(kTag, "Invalid amount");
      throw ApiException(500, "invalid_amount");
    }
    checkClock();
    transaction.commit();
  }
  // The shift is opened after the commit, so a refused payment never logs the cashier in.
  openShiftIfNeeded();

  const std::string currency = currencyParam ? *currencyParam : _defaultCurrency();
  // Section "206" is a combined method whose parts are paid by _combinePayments. Every other
  // method is paid at once, with requested and amount both set to the given amount.
  if (method->section->paymentSectionCode == "206")
    co_return co_await _combinePayments(*method, std::move(*check), amount, taxExempt, currency);
  co_return co_await _approvePaymentContinue(*method, std::move(*check), amount, amount, received,
                                             taxExempt, currency, receiptNo, qrCode, iin);
}

bool Tender::clockInvalid() { return Device::isSystemTimeInvalid(); }

void Tender::checkClock() {
  if (clockInvalid()) {
    TLog::e(kTag, "System time invalid");
    throw ApiException(500, "System time invalid");
  }
}

// Logs the cashier in when the store has none logged in, and otherwise leaves the store as it is.
void Tender::openShiftIfNeeded() {
  store::Store& store = store::Store::instance();
  if (store.isCashierIn()) return;
  Log::i(kTag, "Now cashier out. So cashier in first.");
  store.cashierIn();
}

asio::awaitable<Json> Tender::_approvePaymentContinue(
    Method method, OrderCheck check, double requested, double amount, double received,
    double taxExempt, std::string currency, std::optional<std::string> receiptNo,
    std::optional<std::string> qrCode, std::optional<std::string> iin) {
  // A received of 0, as _combinePayments passes it, means exactly the amount.
  if (received == 0) received = amount;
  // The breakdown is taken on the amount less its tax-exempt part, so amount 100 with 20 exempt
  // asks calcAmtTaxTipToPay about 80 and 20. A key missing from the breakdown is sent as 0.
  const SaleBL::Amounts breakdown =
      check.calcAmtTaxTipToPay(MonetaryCalculator(amount).subtract(taxExempt).getValue(),
                               taxExempt);
  auto value = [&breakdown](const char* key) {
    auto found = breakdown.find(key);
    return IntentContentRequest::amountText(found == breakdown.end() ? 0 : found->second);
  };
  ResVan van;
  van.requestedAmount = requested;
  van.appType = "1";
  van.taxExempt = taxExempt;
  van.iin = iin;

  const std::string section(method.section->paymentSectionCode);
  IntentContentRequest request;
  request.appr_type = method.code;
  // Section "008" sends transaction type "A", and every other section sends "T".
  request.tran_type = section == "008" ? "A" : "T";
  request.total_amount = value("Tamt");
  request.price = value("amount");
  request.tax = value("tax");
  request.tip = value("tip");
  request.tax_exempt = IntentContentRequest::amountText(taxExempt);
  request.currency = currency;
  const std::string orderId = check.orderHistory->id.value_or("");

  // For section "008", the receipt number must name exactly one payment row; a missing, unknown or
  // ambiguous number answers 400 before anything is sent.
  if (section == "008") {
    if (!receiptNo) co_return bizResponse(400, "no receipt number");
    std::vector<SaleBL::Payment> rows;
    try {
      rows = posDatabaseSlot.get().salesAccountHistoryDao().findAllByExactReceiptNo(*receiptNo);
    } catch (const dao::AmbiguousReceiptNumber&) {
    }
    if (rows.size() != 1) co_return bizResponse(400, "no receipt or ambiguous: " + *receiptNo);
  }

  // Cash methods whose type starts with "KRC" ask the bridge for a cash receipt with a fresh
  // receipt number and the amount received. The reply is copied for _settle, and the recording
  // coroutine built from the original does not run until it is awaited, because an asio awaitable
  // starts suspended.
  if (method.isCash() && method.paymentType.starts_with("KRC")) {
    request.param = Json{{"orderNo", SaleBL::instance().createReceiptNo(check)},
                         {"received", received}};
    Json reply = co_await ExtSend::instance()
                     .sendTransactionIntent("cashReceipt/approve", orderId, request)
                     .get();
    Json settled = reply;
    asio::awaitable<Json> recording = _cashReceiptReply(
        method, std::move(check), std::move(van), amount, received, taxExempt, std::move(reply));
    co_return co_await _settle(std::move(settled), std::move(recording));
  }
  // Plain cash is recorded at once with the amount received and issue type "99", without
  // contacting the bridge.
  if (method.isCash())
    co_return co_await _doCashPayment(method, std::move(van), std::move(check), amount, received,
                                      taxExempt, false, "99");
  // QR-pay methods are recorded like cash, with the amount standing in as the amount received.
  if (TenderConstants::isQRPay(std::string_view(method.paymentType)))
    co_return co_await _doCashPayment(method, std::move(van), std::move(check), amount, amount,
                                      taxExempt, false, "99");
  // On failure, the QR provider's approval answers its own code and result_msg. On success the
  // reply fills van, and device_code is passed on only when it is a string.
  if (TenderConstants::isHalykQR(std::string_view(method.paymentType))) {
    halyk::HalykQr& qr = halyk::HalykQr::instance();
    Json qrRequest = request.toJson();
    Json reply = co_await qr.approve(std::move(qrRequest));
    const std::int64_t qrCodeValue = resultCodeOf(reply);
    if (!isSuccess(qrCodeValue))
      co_return bizResponse(qrCodeValue, reply.value("result_msg", std::string()));
    _convertResVan(van, method.code, reply, qr.transactionId());
    const double approved = van.amount;
    std::optional<std::string> device;
    if (reply.contains("device_code") && reply["device_code"].is_string())
      device = reply["device_code"].get<std::string>();
    co_return co_await _doPayment(method, std::move(van), std::move(check), approved, device,
                                  reply.value("result_msg", std::string()));
  }
  // Any other method is a card payment through the bridge, with qrCode passed as a parameter when
  // it is given.
  if (qrCode) request.param = Json{{"qrCode", *qrCode}};
  Json reply =
      co_await ExtSend::instance().sendTransactionIntent("payment/approve", orderId, request).get();
  Json settled = reply;
  asio::awaitable<Json> recording =
      _cardReply(method, std::move(check), std::move(van), std::move(reply));
  co_return co_await _settle(std::move(settled), std::move(recording));
}

// A busy bridge answers 429. A reply without "response" is settled by fetching the transaction
// data by tranNo, while a reply with one has its content fill van. Success records the payment; a
// failure answers the reply's code, and when van carries a result code a failure receipt is
// printed as well.
asio::awaitable<Json> Tender::_cardReply(Method method, OrderCheck check, ResVan van, Json reply) {
  const std::int64_t code = reply.value("code", std::int64_t{500});
  const std::string message = reply["message"].is_string() ? reply["message"].get<std::string>() : "";
  const std::string tranNo = reply.value("tranNo", std::string());
  if (code == ExtSend::kBusyCode) co_return bizResponse(429, message);

  // Printing runs detached, so the failure answer does not wait for it; builds with this
  // configuration flag set print nothing.
  auto printFailure = [&](const ResVan& result) {
    if (BuildConfig::IS_ZUVRA) return;
    const std::string receipt = SaleBL::instance().createReceiptNo(check);
    startDetached(serviceprint::DevicePrint::printCardFailReceipt(result, receipt),
                  "printCardFailReceipt");
  };

  if (reply["response"].is_null()) {
    Json data;
    try {
      data = co_await _getVanData(tranNo, van);
    } catch (const ApiException& error) {
      co_return bizResponse(error.resCode(), error.message());
    }
    const std::int64_t dataCode = data["code"].get<std::int64_t>();
    if (isSuccess(dataCode)) {
      const double approved = van.amount;
      std::optional<std::string> card = van.cardNo;
      std::optional<std::string> printMessage = van.vanPrintMsg;
      co_return co_await _doPayment(method, std::move(van), std::move(check), approved, card,
                                    printMessage);
    }
    // When the fetched data brings no result code, the data's own code and message are answered;
    // when it does, the answer is 500 with van's print message.
    if (!van.resCode) co_return bizResponse(dataCode, data["message"].get<std::string>());
    printFailure(van);
    co_return bizResponse(500, van.vanPrintMsg.value_or(""));
  }

  const IntentContentResponse content = IntentContentResponse::fromJson(reply["response"]);
  van.vanPrintMsg = message;
  _convertResponseToResVan(van, method.code, content, tranNo, van.taxExempt);
  if (!isSuccess(code)) {
    if (van.resCode) printFailure(van);
    co_return bizResponse(code, message);
  }
  const double approved = van.amount;
  co_return co_await _doPayment(method, std::move(van), std::move(check), approved,
                                content.device_code, content.result_msg);
}

// This is the cash-receipt counterpart of _cardReply, with the same busy, fetch and failure
// handling but no failure receipt. A success records a cash payment marked as a cash receipt, with
// the issue type van came back with ("" when absent).
asio::awaitable<Json> Tender::_cashReceiptReply(Method method, OrderCheck check, ResVan van,
                                                double amount, double received, double taxExempt,
                                                Json reply) {
  const std::int64_t code = reply.value("code", std::int64_t{500});
  const std::string message = reply["message"].is_string() ? reply["message"].get<std::string>() : "";
  const std::string tranNo = reply.value("tranNo", std::string());
  if (code == ExtSend::kBusyCode) co_return bizResponse(429, message);
  if (reply["response"].is_null()) {
    Json data;
    try {
      data = co_await _getVanData(tranNo, van);
    } catch (const ApiException& error) {
      co_return bizResponse(error.resCode(), error.message());
    }
    const std::int64_t dataCode = data["code"].get<std::int64_t>();
    if (!isSuccess(dataCode)) co_return bizResponse(dataCode, data["message"].get<std::string>());
    const std::string issueType = van.issueType.value_or("");
    co_return co_await _doCashPayment(method, std::move(van), std::move(check), amount, received,
                                      taxExempt, true, issueType);
  }
  if (!isSuccess(code)) co_return bizResponse(code, message);
  van.vanPrintMsg = message;
  _convertResponseToResVan(van, method.code, IntentContentResponse::fromJson(reply["response"]),
                           tranNo, taxExempt);
  const std::string issueType = van.issueType.value_or("");
  co_return co_await _doCashPayment(method, std::move(van), std::move(check), amount, received,
                                    taxExempt, true, issueType);
}

// Reads the two part methods, their ratios and the combining type from the combined method's
// properties.
asio::awaitable<Json> Tender::_combinePayments(Method method, OrderCheck check, double amount,
                                               double taxExempt, std::string currency) {
  const auto properties = BasBL::instance().getPaymentProperties(method.code);
  const std::optional<std::string> code1 = propertyOf(properties, "METHOD1");
  const std::optional<std::string> code2 = propertyOf(properties, "METHOD2");
  const int ratio1 = ratioOf(properties, "RATIO1");
  const int ratio2 = ratioOf(properties, "RATIO2");
  const std::optional<std::string> type = propertyOf(properties, "COMBINING_TYPE");

  // For a random choice, draw gives 0 to 99, and the first method wins when draw × (ratio1 +
  // ratio2) / 100 < ratio1. With ratios 1 and 3 that means draw < 25, a quarter of the draws; with
  // both ratios 1 it means draw < 50. When the ratios sum to 0, the second method always wins.
  if (type == "random") {
    const int drawn = neighbours().draw();
    const bool first = ratio1 + ratio2 != 0 &&
                       static_cast<double>(drawn) * (ratio1 + ratio2) / 100.0 < ratio1;
    const std::optional<std::string> chosen = first ? code1 : code2;
    TLog::d(kTag, std::string("first selected? ") + (first ? "true" : "false") +
                      " selected pid: " + chosen.value_or("null"));
    std::optional<Method> part = chosen ? methodOf(*chosen) : std::nullopt;
    if (!part) co_return bizResponse(500, "Fail to select VAN");
    selectVan(chosen);
    // The chosen method pays the whole amount in a single payment.
    co_return co_await _approvePaymentContinue(*part, std::move(check), amount, amount, 0,
                                               taxExempt, currency, std::nullopt, std::nullopt,
                                               std::nullopt);
  }

  // A ratio split. A ratio not above 0 would pay a part of nothing or more than the whole,
  // and a second method that cannot be chosen would strand the first part: both are
  // refused before anything is paid.
  if (ratio1 <= 0 || ratio2 <= 0) co_return bizResponse(500, "Fail to select VAN");
  std::optional<Method> first = code1 ? methodOf(*code1) : std::nullopt;
  if (!first) co_return bizResponse(500, "Fail to select VAN1");
  std::optional<Method> second = code2 ? methodOf(*code2) : std::nullopt;
  if (!second) co_return bizResponse(500, "Fail to select VAN2");

  // The first part is the rounded ratio share and the second is the remainder, so the parts add up
  // to the amount: 100 at ratios 1 and 2 gives 33.33 and 66.67 with a two-decimal currency.
  const double share = static_cast<double>(ratio1) / (ratio1 + ratio2);
  const double part1 = currencyRounded(share * amount);
  const double exempt1 = currencyRounded(share * taxExempt);
  ExtSend& bridge = ExtSend::instance();

  selectVan(first->code);
  // The bridge is told that two requests belong together before the first part is paid, and is
  // told 0 again whenever the split ends, on success or failure.
  bridge.setRequestTotal(2);
  // The first part gets a copy of the check, so the original stays available for the second part
  // if the reload below fails.
  Json answer1 = co_await _approvePaymentContinue(*first, check, amount, part1, 0, exempt1,
                                                  currency, std::nullopt, std::nullopt,
                                                  std::nullopt);
  if (!isSuccess(codeOf(answer1))) {
    bridge.setRequestTotal(0);
    co_return answer1;
  }

  selectVan(second->code);
  std::optional<OrderCheck> reloaded;
  // The order is reloaded after the first part so the second sees it as the first payment left it;
  // without an id or a stored order, the original check is used.
  if (check.orderHistory->id) reloaded = OrderBL::instance().getOrderByOrderHId(*check.orderHistory->id);
  Json answer2 = co_await _approvePaymentContinue(
      *second, reloaded ? std::move(*reloaded) : std::move(check), amount,
      MonetaryCalculator(amount).subtract(part1).getValue(), 0,
      MonetaryCalculator(taxExempt).subtract(exempt1).getValue(), currency, std::nullopt,
      std::nullopt, std::nullopt);
  bridge.setRequestTotal(0);
  // A failed second part answers 554 with its message, and nothing in this method undoes the first
  // part.
  if (!isSuccess(codeOf(answer2))) co_return bizResponse(554, messageOf(answer2));
  // The answer carries the first part's content, with the second part's amount, receiptNo and
  // approvalNo added as amount2, receiptNo2 and approvalNo2, together with the second part's code
  // and message.
  Json content = answer1["content"];
  const Json& second2 = answer2["content"];
  if (second2.contains("amount")) content["amount2"] = second2["amount"];
  if (second2.contains("receiptNo")) content["receiptNo2"] = second2["receiptNo"];
  if (second2.contains("approvalNo")) content["approvalNo2"] = second2["approvalNo"];
  co_return bizResponse(codeOf(answer2), messageOf(answer2), std::move(content));
}

// salesId is required and must name an existing sale. userPhoneNo and isPacking are stored as JSON
// text in data9, null when absent, replacing whatever data9 held, and the sales are then uploaded
// without the cashier.
asio::awaitable<Json> Tender::setPaymentUserInfo(Json params) {
  const std::optional<std::string> salesId = nonBlankOf(params, "salesId");
  if (!salesId) throw ApiException(400, "salesId missing");
  std::optional<SaleBL::Sale> sale = SaleBL::instance().getSaleHById(*salesId);
  if (!sale) throw ApiException(404, "Sale not fond");
  Json data = {{"userPhoneNo", params.contains("userPhoneNo") ? params["userPhoneNo"] : Json()},
               {"isPacking", params.contains("isPacking") ? params["isPacking"] : Json()}};
  sale->data9 = data.dump();
  SaleBL::instance().updateSaleH(*sale);
  _uploadSales(false);
  co_return bizResponse(200, "success");
}

// An absent hook is skipped, and a std::exception from the hook is logged and swallowed, so the
// caller's answer does not depend on the upload.
void Tender::_uploadSales(bool withCashier) {
  try {
    if (neighbours().uploadSales) neighbours().uploadSales(withCashier);
  } catch (const std::exception& error) {
    TLog::e(kTag, std::string("_uploadSales: ") + error.what());
  }
}

}  // namespace pelmo::tender
