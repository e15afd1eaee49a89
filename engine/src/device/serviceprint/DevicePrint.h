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

#include "pelmo/Json.h"

namespace pelmo::serviceprint {

class DevicePrint {
 public:
  // {"orderId"}: prints the order's bill; 400 "orderId is missing", 404 "order not found".
  static asio::awaitable<Json> printBill(Json params);
  // {"receiptNo", "simple"?}: reprints the receipts of the payment with exactly that receipt
  // number; 400 "Missing receiptNo", 404 "Receipt not found", 409 when several sales hold
  // the number.
  static asio::awaitable<Json> printReceipt(Json params);

  // The bill and kitchen ticket of an order after its payment, as the settings ask.
  static asio::awaitable<void> printOrder(std::string orderId);
  // Hands the printer settings to the platform ("device.initPrinter").
  static Json printerSettings();
  static void initPrinter();
};

}  // namespace pelmo::serviceprint
