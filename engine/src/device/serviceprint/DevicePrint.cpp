/*
 * Carries out the device domain's printing. Engine commands read a receipt number or order id from
 * their params, load the payment, sale and order rows, fill the process-wide PrintMapData builder,
 * turn its maps into pages with PrintService::render, and only then await printPages. Because the
 * builder is shared, every page is rendered before the first co_await. Card receipts go through
 * cardCopies, which chooses the store, customer and company copies from OperationBL settings and
 * passes each map through transformPrintMap. The print operations end with nextPrint, except the
 * payment-receipt path through printPaymentReceiptBySalesHistory.
 */
#include "device/serviceprint/DevicePrint.h"

#include <optional>
#include <set>
#include <vector>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/OrderBL.h"
#include "Database/BusinessLogic/SaleBL.h"
#include "Util/BuildConfig.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/Dao/SalesHistoryItemDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Model/TenderConstants.h"
#include "Database/PosDatabase.h"
#include "Engine.h"
#include "Util/Log.h"
#include "Util/TLog.h"
#include "device/serviceprint/PrintMapData.h"
#include "device/serviceprint/PrintService.h"
#include "pelmo/ApiException.h"
#include "pelmo/Pelmo.h"
#include "pelmo/Reply.h"
#include "pelmo/Utils.h"

namespace pelmo::serviceprint {
namespace {

// The log tag for the card and payment receipt messages of this file.
constexpr std::string_view kTag = "Device";

// Gives none for params that are not an object, for a missing key and for a null value; callers
// then also treat an empty text as missing.
std::optional<std::string> textParam(const Json& params, const char* key) {
  if (!params.is_object()) return std::nullopt;
  auto found = params.find(key);
  if (found == params.end() || found->is_null()) return std::nullopt;
  // A value of another kind fails here with its type error (answered 500).
  return found->get<std::string>();
}

// Copies the order's lines in their order, skipping empty entries.
std::vector<entity::OrderHistoryItem> linesOf(const OrderCheck& check) {
  std::vector<entity::OrderHistoryItem> lines;
  for (const auto& line : check.currentOrderItemList)
    if (line) lines.push_back(*line);
  return lines;
}

// The order's lines are passed to the bill or summary only when the bound map has a non-empty
// ITEM_LIST array; otherwise the list is empty.
std::vector<entity::OrderHistoryItem> printedLines(const Json& map, const OrderCheck& check) {
  auto items = map.find("ITEM_LIST");
  if (items == map.end() || !items->is_array() || items->empty()) return {};
  return linesOf(check);
}

// For example, an empty max-char setting becomes "32".
std::string orDefault(const std::string& value, const char* fallback) {
  return value.empty() ? std::string(fallback) : value;
}

// The payments of exactly this receipt number; a number that several sales hold is refused,
// since printing another sale's receipt is worse than printing none.
std::vector<entity::SalesAccountHistory> paymentsOf(const std::string& receiptNo) {
  // An empty result answers 404, and the DAO's AmbiguousReceiptNumber answers 409 with its
  // message.
  try {
    std::vector<entity::SalesAccountHistory> payments =
        posDatabaseSlot.get().salesAccountHistoryDao().findAllByExactReceiptNo(receiptNo);
    if (payments.empty()) throw ApiException(404, "Receipt not found");
    return payments;
  } catch (const dao::AmbiguousReceiptNumber& error) {
    throw ApiException(409, error.what());
  }
}

bool isOpenWay(const std::string& paymentMethod) {
  // A method with no payment type gives an empty text, which matches none of the three types.
  const std::string type = BasBL::instance().getPaymentType(paymentMethod).value_or("");
  return type == "400" || type == "KZB402" || type == "KZB403";
}

// Renders the card copies the settings ask for; the store copy is left out when `store` is
// false. The payment method is required.
std::vector<PrintService::Page> cardCopies(const entity::SalesAccountHistory& payment,
                                           bool orderLines, bool store, const char* verb) {
  if (!payment.paymentMethodCode)
    throw std::runtime_error("The card payment has no payment method");
  const std::string method = *payment.paymentMethodCode;
  OperationBL& operation = OperationBL::instance();
  PrintService& service = PrintService::instance();
  // Whether pages are rendered and printed immediately follows the build's IS_ZUVRA flag.
  const bool immediate = BuildConfig::IS_ZUVRA;
  std::vector<PrintService::Page> pages;
  // Logs the verb with the copy's line (e.g. "Reprint card receipt to customer"), builds the
  // copy's map, applies the method's transform, renders it and appends the pages, so the pages
  // follow the order of the calls: store, customer, company.
  auto add = [&](PrintService::Copy copy, const std::string& line) {
    TLog::d(kTag, std::string(verb) + line);
    Json map = DevicePrint::transformPrintMap(PrintService::cardReceipt(copy, orderLines), method);
    std::vector<PrintService::Page> more = service.render(PrintService::kReceipt, map, immediate);
    pages.insert(pages.end(), more.begin(), more.end());
  };
  if (store && operation.isPrintCardReceiptToStore())
    add(PrintService::Copy::kStore, " card receipt to store");
  // The customer copy is printed every time; the other two depend on settings.
  add(PrintService::Copy::kCustomer, " card receipt to customer");
  if (operation.isPrintCardReceiptToCompany())
    add(PrintService::Copy::kCompany, " card receipt to company");
  return pages;
}

// Option "03" keeps every line. Option "01" keeps only the lines whose menuPaymentSerialNumber
// equals the payment's salesAccountSerialNumber, with a missing value counting as 0. Any other
// option keeps none. For example, payment serial 2 keeps only lines with menu serial 2.
std::vector<entity::SalesHistoryItem> linesPaidBy(const entity::SalesAccountHistory& payment,
                                                  std::vector<entity::SalesHistoryItem> lines) {
  if (payment.paymentOption == "03") return lines;
  std::vector<entity::SalesHistoryItem> kept;
  if (payment.paymentOption != "01") return kept;
  for (entity::SalesHistoryItem& line : lines)
    if (line.menuPaymentSerialNumber.value_or(0) == payment.salesAccountSerialNumber.value_or(0))
      kept.push_back(std::move(line));
  return kept;
}

}  // namespace

Json DevicePrint::transformPrintMap(Json map, const std::string& paymentMethod) {
  // A map that is not an object is replaced by an empty object before any transform.
  if (!map.is_object()) return Json::object();
  if (isOpenWay(paymentMethod)) PrintMapData::transformForOpenWay(map);
  return map;
}

asio::awaitable<void> DevicePrint::printCardReceipt(OrderCheck check,
                                                    entity::SalesAccountHistory payment) {
  std::vector<entity::OrderHistoryItem> lines;
  // Applies the same selection as linesPaidBy, but to the order's lines and skipping empty
  // entries.
  if (payment.paymentOption == "01" || payment.paymentOption == "03") {
    for (const auto& line : check.currentOrderItemList) {
      if (!line) continue;
      if (payment.paymentOption == "03" ||
          line->menuPaymentSerialNumber.value_or(0) == payment.salesAccountSerialNumber.value_or(0))
        lines.push_back(*line);
    }
  }
  // The builder must hold this payment before cardCopies renders, since every copy is built from
  // it.
  PrintMapData::instance().createReceiptData(payment, lines);
  // The store copy is skipped for the BrimsoPay section codes.
  const bool store = !TenderConstants::isBrimsoPay(payment.paymentSectionCode.value_or(""));
  std::vector<PrintService::Page> pages = cardCopies(payment, true, store, "Print");
  PrintService& service = PrintService::instance();
  co_await service.printPages(PrintService::kReceipt, std::move(pages), BuildConfig::IS_ZUVRA);
  service.nextPrint(true, true);
}

asio::awaitable<void> DevicePrint::printReceiptCardCancel(
    entity::SalesAccountHistory payment, std::string paymentSectionCode,
    std::vector<entity::SalesHistoryItem> lines) {
  PrintMapData::instance().createReceiptData(payment, linesPaidBy(payment, std::move(lines)));
  PrintService& service = PrintService::instance();
  std::vector<PrintService::Page> pages;
  // Cash sections and QR methods print a cash receipt marked as cancelled; every other payment
  // prints the card copies without order lines.
  if (TenderConstants::isCash(paymentSectionCode) ||
      TenderConstants::isQRPay(payment.paymentMethodCode.value_or(""))) {
    TLog::d(kTag, "Print cash receipt");
    pages = service.render(PrintService::kReceipt, PrintService::cashReceipt(true),
                           BuildConfig::IS_ZUVRA);
  } else {
    pages = cardCopies(payment, false, true, "Print");
  }
  co_await service.printPages(PrintService::kReceipt, std::move(pages), BuildConfig::IS_ZUVRA);
  service.nextPrint();
}

// Returns the command's coroutine wrapped as an answer; none lets other handlers take methods not
// named here.
std::optional<Domain::Answer> DevicePrint::invoke(const std::string& method,
                                                  const Json& params) {
  if (method == "printBill") return Domain::Answer(printBill(params));
  if (method == "printReceipt") return Domain::Answer(printReceipt(params));
  if (method == "printPaymentReceipt") return Domain::Answer(printPaymentReceipt(params));
  return std::nullopt;
}

asio::awaitable<void> DevicePrint::printCardFailReceipt(ResVan result, std::string errorText) {
  PrintMapData& builder = PrintMapData::instance();
  // Resets the builder to no payment and no lines, so the failure map holds nothing of an earlier
  // receipt.
  builder.createReceiptData(std::nullopt, std::vector<entity::SalesHistoryItem>());
  Json map = builder.getReceiptMap(errorText, result);
  PrintService& service = PrintService::instance();
  const bool immediate = BuildConfig::IS_ZUVRA;
  std::vector<PrintService::Page> pages = service.render(PrintService::kReceipt, map, immediate);
  co_await service.printPages(PrintService::kReceipt, std::move(pages), immediate);
  service.nextPrint();
}

asio::awaitable<Json> DevicePrint::printBill(Json params) {
  const std::optional<std::string> orderId = textParam(params, "orderId");
  // A missing, null or empty orderId answers 400.
  if (!orderId || orderId->empty()) throw ApiException(400, "orderId is missing");
  std::optional<OrderCheck> check = OrderBL::instance().getOrderByOrderHId(*orderId);
  if (!check) throw ApiException(404, "order not found");
  PrintService& service = PrintService::instance();
  PrintMapData& builder = PrintMapData::instance();
  builder.createBindOrderData(*check, linesOf(*check), false);
  const Json& map = builder.getMap();
  // The bill is built from the freshly bound map and the lines that map lists.
  std::optional<Json> bill = PrintService::orderBill(map, printedLines(map, *check));
  const bool immediate = BuildConfig::IS_ZUVRA;
  std::vector<PrintService::Page> pages = service.render(PrintService::kReceipt, bill, immediate);
  co_await service.printPages(PrintService::kReceipt, std::move(pages), immediate);
  service.nextPrint();
  co_return Utils::bizResponse(200, "success");
}

asio::awaitable<Json> DevicePrint::printReceipt(Json params) {
  const std::optional<std::string> receiptNo = textParam(params, "receiptNo");
  if (!receiptNo || receiptNo->empty()) throw ApiException(400, "Missing receiptNo");
  // Only the first matching payment row is reprinted.
  const entity::SalesAccountHistory payment = paymentsOf(*receiptNo).front();
  const bool cancel = TenderConstants::isCanceled(payment.approvalTypeCode.value_or(""));

  std::vector<entity::SalesHistoryItem> lines;
  const std::string date = payment.commonDate.value_or("");
  const std::int64_t serial = payment.saleSerialNumber.value_or(0);
  // Lines are read only for finalized accounts. Option "01" matches by payment serial. Option "03"
  // keeps lines with negative supply for a cancellation and positive supply otherwise, so a zero
  // supply is never kept; e.g. when cancelling, −900 is kept and 900 is dropped.
  if (SaleBL::isFinalizeSalesAccount(payment)) {
    for (entity::SalesHistoryItem& line :
         posDatabaseSlot.get().salesHistoryItemDao().findAllBySale(date, serial)) {
      const double supply = line.supplyAmount.value_or(0);
      const bool keep =
          payment.paymentOption == "01"
              ? line.menuPaymentSerialNumber.value_or(0) == payment.salesAccountSerialNumber.value_or(0)
          : payment.paymentOption == "03" ? (cancel ? supply < 0 : supply > 0)
                                          : false;
      if (keep) lines.push_back(std::move(line));
    }
  }

  PrintMapData& builder = PrintMapData::instance();
  builder.createReceiptData(payment, lines);
  // Marks the reprint as a copy. A "simple" that is present and not null must be a boolean, or get
  // throws.
  builder.setCopy();
  if (params.contains("simple") && !params["simple"].is_null())
    builder.setSimple(params["simple"].get<bool>());

  PrintService& service = PrintService::instance();
  const bool immediate = BuildConfig::IS_ZUVRA;
  std::vector<PrintService::Page> pages;
  auto add = [&](const Json& map) {
    std::vector<PrintService::Page> more = service.render(PrintService::kReceipt, map, immediate);
    pages.insert(pages.end(), more.begin(), more.end());
  };
  if (TenderConstants::isCash(payment.paymentSectionCode.value_or(""))) {
    Log::logPrint("Reprint cash receipt");
    // Cash reprints restore the taken and change amounts before the cash receipt map is built.
    builder.setReceivedAmount(payment.takenAmount.value_or(0));
    builder.setChangeAmount(payment.changeAmount.value_or(0));
    add(PrintService::cashReceipt(cancel));
  } else {
    // Non-cash payments replace the page list with the card copies, store copy included.
    pages = cardCopies(payment, false, true, "Reprint");
  }
  co_await service.printPages(PrintService::kReceipt, std::move(pages), immediate);
  service.nextPrint();
  co_return Utils::bizResponse(200, "success");
}

asio::awaitable<Json> DevicePrint::printPaymentReceipt(Json params) {
  const std::optional<std::string> receiptNo = textParam(params, "receiptNo");
  if (!receiptNo || receiptNo->empty()) throw ApiException(400, "Missing receiptNo");
  const entity::SalesAccountHistory payment = paymentsOf(*receiptNo).front();
  // A payment not yet in a finalized sale is reprinted through printReceipt with only its receipt
  // number, so no "simple" flag is passed on.
  if (!SaleBL::isFinalizeSalesAccount(payment)) {
    Json again = {{"receiptNo", *receiptNo}};
    co_return co_await printReceipt(std::move(again));
  }
  const std::string date = payment.commonDate.value_or("");
  const std::int64_t serial = payment.saleSerialNumber.value_or(0);
  std::optional<entity::SalesHistory> sale =
      posDatabaseSlot.get().salesHistoryDao().findByKey(date, serial);
  std::vector<entity::SalesHistoryItem> lines;
  // Lines are loaded only when the sale exists; without it the callee warns and prints nothing.
  if (sale) lines = posDatabaseSlot.get().salesHistoryItemDao().findAllBySale(date, serial);
  co_await printPaymentReceiptBySalesHistory(std::move(sale), std::move(lines));
  co_return Utils::bizResponse(200, "success");
}

asio::awaitable<void> DevicePrint::printPaymentReceiptBySalesHistory(
    std::optional<entity::SalesHistory> sale, std::vector<entity::SalesHistoryItem> lines) {
  if (!sale) {
    TLog::w(kTag, "[printPaymentReceiptBySalesHistory] SalesHistory is null");
    co_return;
  }
  // A sale with exactly one account history is a single payment and gets no payment receipt.
  if (SaleBL::instance().getSaleAccountHistoryList(sale->commonDate, sale->saleSerialNumber).size() == 1) {
    TLog::w(kTag, "[printPaymentReceiptBySalesHistory] is Single Payment");
    co_return;
  }
  PrintMapData::instance().createPaymentReceiptData(std::move(*sale), std::move(lines));
  TLog::d(kTag, "Print payment receipt");
  PrintService& service = PrintService::instance();
  std::vector<PrintService::Page> pages =
      service.render(PrintService::kReceipt, PrintService::paymentReceipt(), true);
  co_await service.printPages(PrintService::kReceipt, std::move(pages), true);
}

asio::awaitable<void> DevicePrint::printOrder(std::string orderId) {
  std::optional<OrderCheck> check = OrderBL::instance().getOrderByOrderHId(orderId);
  PrintService& service = PrintService::instance();
  // Returns quietly when the order is missing, when isNotCatOrder is false, or when this device is
  // not the order printing point.
  if (!check || !check->isNotCatOrder() || !service.isOrderPrintingPoint()) co_return;
  OperationBL& operation = OperationBL::instance();
  PrintMapData& builder = PrintMapData::instance();
  builder.createBindOrderData(*check, linesOf(*check), false);
  std::vector<PrintService::Page> bill, ticket;
  // Both documents are rendered from the same bound map before any printing starts; the receipt
  // printer then runs before the kitchen printer.
  if (operation.isPrintBill()) {
    const Json& map = builder.getMap();
    bill = service.render(PrintService::kReceipt,
                          PrintService::orderBill(map, printedLines(map, *check)), true);
  }
  if (operation.isPrintOrder()) {
    const Json& map = builder.getMap();
    ticket = service.render(PrintService::kKitchen,
                            PrintService::orderSummary(map, printedLines(map, *check)), true);
  }
  co_await service.printPages(PrintService::kReceipt, std::move(bill), true);
  co_await service.printPages(PrintService::kKitchen, std::move(ticket), true);
  service.nextPrint();
}

Json DevicePrint::printerSettings() {
  OperationBL& operation = OperationBL::instance();
  // The Bluetooth addresses are passed without a default, even when empty.
  return Json{
      {"language", orDefault(operation.getLanguage(), "KOR")},
      {"receiptPrinterModel", orDefault(operation.getReceiptPrinterModel(), "000")},
      {"receiptPrinterType", orDefault(operation.getReceiptPrinterType(), "03")},
      {"receiptPrinterMaxChar", orDefault(operation.getReceiptPrinterMaxChar(), "32")},
      {"receiptPrinterBtAddress", operation.getReceiptPrinterMacAddress()},
      {"receiptPrinterPort", orDefault(operation.getReceiptPrinterPort(), "COM1")},
      {"receiptPrinterPortSpeed", orDefault(operation.getReceiptPrinterUsbPortSpeed(), "57600")},
      {"kitchenPrinterModel", orDefault(operation.getKitchenPrinterModel(), "000")},
      {"kitchenPrinterType", orDefault(operation.getKitchenPrinterType(), "03")},
      {"kitchenPrinterMaxChar", orDefault(operation.getKitchenPrinterMaxChar(), "32")},
      {"kitchenPrinterBtAddress", operation.getKitchenPrinterMacAddress()},
      {"kitchenPrinterPort", orDefault(operation.getKitchenPrinterPort(), "COM1")},
      {"kitchenPrinterPortSpeed", orDefault(operation.getKitchenPrinterUsbPortSpeed(), "57600")},
  };
}

asio::awaitable<void> DevicePrint::initPrinter() {
  // Sends the current settings and waits for the platform's reply.
  const Reply reply = Pelmo::platformInvoke("device.initPrinter", printerSettings());
  const Json answer = co_await reply.get();
  // No platform answers in a test run.
  if (!answer.is_null() && !Pelmo::successful(answer))
    TLog::e("DevicePrint", "device.initPrinter: " + answer.dump());
}

void DevicePrint::startInitPrinter() {
  // Runs initPrinter on the engine's executor without waiting; an exception it throws is only
  // logged.
  asio::co_spawn(Engine::instance().executor(), initPrinter(), [](std::exception_ptr error) {
    if (error) TLog::e("DevicePrint", "device.initPrinter: " + errorText(error));
  });
}

}  // namespace pelmo::serviceprint
