/*
 * Implements the order domain's printing hooks by building binding maps in the shared map builder
 * and passing finished documents to the print service. The bill and kitchen documents read the
 * builder's current map and its order lines. installPrinting connects this object, the cashier-out
 * printer, the printer set-up hook and the job-event route to their domains.
 */
#include "device/serviceprint/ServiceOrderPrinting.h"

#include "device/Settings.h"
#include "device/serviceprint/CashierOutPrinting.h"
#include "device/serviceprint/DevicePrint.h"
#include "device/serviceprint/PrintMapData.h"
#include "device/serviceprint/PrintService.h"
#include "pelmo/Pelmo.h"

namespace pelmo::serviceprint {
namespace {

// The lines the documents list: none when the map's item list was emptied (a business
// section that prints no items).
std::vector<entity::OrderHistoryItem> linesOf(const Json& map) {
  // The map's ITEM_LIST only decides whether there are any lines; the lines themselves come from
  // the builder, not from the map.
  auto items = map.find("ITEM_LIST");
  if (items == map.end() || !items->is_array() || items->empty()) return {};
  return PrintMapData::instance().orderLines();
}

}  // namespace

void ServiceOrderPrinting::createBindOrderData(const OrderCheck& check,
                                               const std::vector<OrderCheck::LinePtr>& lines,
                                               bool cancel) {
  std::vector<entity::OrderHistoryItem> copies;
  copies.reserve(lines.size());
  // Null line pointers are skipped, and the others are copied so the builder receives plain order
  // lines.
  for (const OrderCheck::LinePtr& line : lines)
    if (line) copies.push_back(*line);
  PrintMapData::instance().createBindOrderData(check, copies, cancel);
}

std::optional<Json> ServiceOrderPrinting::makeOrderBill() {
  const Json& map = PrintMapData::instance().getMap();
  // orderBill takes the map by value, so adding the group and rows does not change the builder's
  // map.
  return PrintService::orderBill(map, linesOf(map));
}

std::optional<Json> ServiceOrderPrinting::makeOrderSummary() {
  const Json& map = PrintMapData::instance().getMap();
  return PrintService::orderSummary(map, linesOf(map));
}

void ServiceOrderPrinting::receiptPrint(const Json& document, std::optional<bool> immediate) {
  PrintService::instance().receiptPrint(document, immediate);
}

void ServiceOrderPrinting::kitchenPrint(const Json& document) {
  PrintService::instance().kitchenPrint(document);
}

void ServiceOrderPrinting::nextPrint(bool next, bool popup) {
  PrintService::instance().nextPrint(next, popup);
}

void installPrinting() {
  // The static object lives as long as the process, and the flag makes later calls return early so
  // nothing is installed twice.
  static ServiceOrderPrinting printing;
  static bool installed = false;
  if (installed) return;
  installed = true;
  OrderPrinting::install(&printing);
  store::setCashierOutPrinter(std::make_shared<CashierOutPrinting>());
  // A printer setting changed through the settings domain reaches the platform at once.
  Settings::neighbours().initPrinter = [] { DevicePrint::startInitPrinter(); };
  Pelmo::setPrintJobHandler([](std::int64_t code, const Json& content) {
    Printer::instance().handleEvent(code, content);
  });
}

}  // namespace pelmo::serviceprint
