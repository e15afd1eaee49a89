// The engine's one way to print a document. A caller hands over a binding map whose "START"
// names the template group; the service picks the group's templates from the terminal
// settings, renders each with the map and sends the markup to the platform's "device.print".
//
// Building and rendering a document happen in one synchronous step, so no other print can
// change the binding-map builder in between. The rendered pages then join the printer's
// queue: the documents of one printer print in the order they arrived, each as one
// contiguous run, and the pages of a document stop at the first page the printer refuses.
// `print` lets its caller await that outcome (an ApiException 500 with the printer's
// message); `receiptPrint` / `kitchenPrint` hand the document over and log a failure.
// Engine thread only.
#pragma once

#include <asio.hpp>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Entity/OrderHistoryItem.h"
#include "Database/Entity/SalesHistoryItem.h"
#include "pelmo/Json.h"

namespace pelmo::serviceprint {

class PrintService {
 public:
  static constexpr const char* kReceipt = "receipt";
  static constexpr const char* kKitchen = "kitchen";

  // One rendered template: its markup and the printer's cut mode.
  struct Page {
    std::string markup;
    std::int64_t cutMode = 0;
  };

  static PrintService& instance();

  // The template ids of the map's group, from the terminal settings.
  std::vector<std::string> templateIds(const std::string& group, const Json& map) const;

  // Renders the map's templates. Missing pieces only warn; an empty rendering ends the
  // document in the immediate form and is skipped in the queued form. A render error, or a
  // cut mode that is not a number in the queued form, throws.
  std::vector<Page> render(const std::string& printer, const std::optional<Json>& map,
                           bool immediate) const;

  // Renders the document now and prints it after the printer's earlier documents; fails
  // with ApiException 500 and the printer's message when a page is refused.
  asio::awaitable<void> print(std::string printer, std::optional<Json> map, bool immediate);
  // Prints already rendered pages in the printer's queue.
  asio::awaitable<void> printPages(std::string printer, std::vector<Page> pages,
                                   bool immediate);

  // Renders now (a render error throws) and queues the pages; a print failure is logged.
  // Without a flag the kiosk brand decides whether the receipt printer prints at once.
  void receiptPrint(const std::optional<Json>& map, std::optional<bool> immediate = {});
  void kitchenPrint(const std::optional<Json>& map);

  // The platform's job status ("remain", "total"), empty when it has none.
  asio::awaitable<Json> getPrintJobStatus();
  void openDrawer();
  void nextPrint(bool next = true, bool popup = false);
  bool isOrderPrintingPoint() const;

  // Item rows into "ORDER_ITEM_LIST" from the sale lines in "ITEM_LIST".
  static void addSaleLineRows(Json& map, const std::vector<entity::SalesHistoryItem>& lines);
  // Item rows into "ORDER_ITEM_LIST" from order lines; false when there were no lines.
  static bool addOrderLineRows(Json& map, const std::vector<entity::OrderHistoryItem>& lines);
  // Kitchen rows into "KITCHEN_ORDER_ITEM_LIST"; false when no row resulted.
  static bool addKitchenRows(Json& map, const std::vector<entity::OrderHistoryItem>& lines);

  // Receipt maps of the builder's current payment line, with sale-line rows.
  enum class Copy { kStore, kCustomer, kCompany };
  static Json cardReceipt(Copy copy, bool orderLines = false);
  static Json cashReceipt(bool cancel);
  // The payment receipt of the builder's current sale; none when it has none.
  static std::optional<Json> paymentReceipt();

  // The cashier-out report of the builder's current shift totals.
  static Json finishBusinessMsg();

  // Documents of the order domain: the current builder map with its group and rows.
  static std::optional<Json> orderBill(Json map,
                                       const std::vector<entity::OrderHistoryItem>& lines);
  static std::optional<Json> orderSummary(Json map,
                                          const std::vector<entity::OrderHistoryItem>& lines);

 private:
  struct Queue;
  asio::awaitable<void> sendPages(const std::string& printer, const std::vector<Page>& pages,
                                  bool immediate);
  std::map<std::string, std::shared_ptr<Queue>> queues_;
};

// The printer error table: the number and text of a platform error code.
struct PrinterError {
  int number = 0;
  std::string text;
};
PrinterError printerError(std::int64_t code);

// Follows the printer's job events (3000 started, 3001 finished) and the time-out of a job
// that never finishes. The time-out is injectable for tests.
class Printer {
 public:
  static Printer& instance();

  void handleEvent(std::int64_t code, const Json& content);
  void showNextPrintPopup(std::int64_t total, std::int64_t page);
  bool isBusy() const { return busy_; }
  void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

 private:
  void startTimer();
  void stopTimer();
  std::optional<Json> time_;
  bool busy_ = false;
  std::chrono::milliseconds timeout_{60000};
  std::shared_ptr<asio::steady_timer> timer_;
};

}  // namespace pelmo::serviceprint
