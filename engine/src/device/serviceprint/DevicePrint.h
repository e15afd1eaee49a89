// The device domain's printing: the engine commands "printBill", "printReceipt" and
// "printPaymentReceipt", and the operations other domains call after an order is paid.
//
// Each one builds its documents in one step (the builder's source, its map and the rendered
// pages, with no wait in between), then waits for the printer: a page the printer refuses
// ends the command with 500 and the printer's message, and the operations called by other
// domains throw it to their caller. Engine thread only.
#pragma once

#include <asio.hpp>
#include <string>

#include <optional>
#include <vector>

#include "Database/BusinessLogic/us/ResVan.h"
#include "Database/Entity/SalesAccountHistory.h"
#include "Database/Entity/SalesHistory.h"
#include "Database/Model/OrderCheck.h"
#include "Database/Entity/SalesHistoryItem.h"
#include "pelmo/Domain.h"
#include "pelmo/Json.h"

namespace pelmo::serviceprint {

class DevicePrint {
 public:
  // The device domain's print commands by method name ("printBill", "printReceipt",
  // "printPaymentReceipt"); none for any other method.
  static std::optional<Domain::Answer> invoke(const std::string& method, const Json& params);

  // {"orderId"}: prints the order's bill; 400 "orderId is missing", 404 "order not found".
  static asio::awaitable<Json> printBill(Json params);
  // {"receiptNo", "simple"?}: reprints the receipts of the payment with exactly that receipt
  // number; 400 "Missing receiptNo", 404 "Receipt not found", 409 when several sales hold
  // the number.
  static asio::awaitable<Json> printReceipt(Json params);

  // {"receiptNo"}: the payment receipt of a sale paid in several parts; nothing for a single
  // payment; a payment not yet in a sale reprints its receipts. Errors as printReceipt.
  static asio::awaitable<Json> printPaymentReceipt(Json params);
  // The payment receipt of one part of a split payment; warns and prints nothing without a
  // sale or for a single payment.
  static asio::awaitable<void> printPaymentReceiptBySalesHistory(
      std::optional<entity::SalesHistory> sale, std::vector<entity::SalesHistoryItem> lines);

  // The card receipts after an approval: the store copy (setting, not for the own pay
  // service), the customer copy, the company copy (setting), with the order's lines.
  static asio::awaitable<void> printCardReceipt(OrderCheck check,
                                                entity::SalesAccountHistory payment);
  // The receipts of a cancellation: a cash receipt for cash and QR payments, else the card
  // copies, with the given sale lines the payment covered.
  static asio::awaitable<void> printReceiptCardCancel(entity::SalesAccountHistory payment,
                                                      std::string paymentSectionCode,
                                                      std::vector<entity::SalesHistoryItem> lines);
  // The card-failure receipt of a terminal result that failed approval or cancellation.
  static asio::awaitable<void> printCardFailReceipt(ResVan result, std::string errorText);
  // A card receipt's map for the payment method: open-way methods show the user text of
  // the terminal result instead of its raw message.
  static Json transformPrintMap(Json map, const std::string& paymentMethod);

  // The bill and kitchen ticket of an order after its payment, as the settings ask.
  static asio::awaitable<void> printOrder(std::string orderId);
  // The printer settings with their defaults, as the platform's printer set-up takes them.
  static Json printerSettings();
  // Hands the printer settings to the platform ("device.initPrinter") and completes with
  // its answer; an answer other than 200 is logged.
  static asio::awaitable<void> initPrinter();
  // The same without waiting: for a printer setting the app has just changed.
  static void startInitPrinter();
};

}  // namespace pelmo::serviceprint
