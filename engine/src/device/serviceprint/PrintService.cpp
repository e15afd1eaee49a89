/*
 * Turns print maps into printer markup and sends it to the platform, one document after another
 * for each printer. render reads the map's START group, picks the template ids for it (by
 * PAY_METHOD_CD for "Receipt", otherwise through groupItems and the operation settings), and
 * parses each template into a Page with its cut mode. printPages chains each document on the Reply
 * of the previous one for the same printer, and sendPages makes one "device.print" call per page.
 * The row builders and the receipt, bill and kitchen builders copy PrintMapData's map, set START
 * and add item rows. Printer follows a running job through platform events 3000 and 3001, with a
 * timeout timer, and asks for the next page while pages remain.
 */
#include "device/serviceprint/PrintService.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/ItemBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/Util/CultureManager.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Engine.h"
#include "Util/BuildConfig.h"
#include "Util/Clock.h"
#include "Util/CommonUtil.h"
#include "Util/Log.h"
#include "Util/TLog.h"
#include "device/serviceprint/PrintMapData.h"
#include "device/serviceprint/template/GeneratePrintData.h"
#include "pelmo/ApiException.h"
#include "pelmo/Pelmo.h"
#include "pelmo/Reply.h"

namespace pelmo::serviceprint {
namespace {

constexpr std::string_view kTag = "PrintService";
// Lines with this option code are skipped by every row builder.
constexpr std::string_view kOptionLine = "002";
// A kitchen memo with this id carries a changed quantity; memoRows holds it back and prints it
// after the other memos.
constexpr std::string_view kQuantityChangeMemoId = "9999999";

// Looks up a receipt-language term by number, giving nullopt when it is absent; termValue turns
// that absence into a JSON null.
std::optional<std::string> term(std::int64_t number) {
  const auto& terms = BaseBL::receiptLang();
  auto found = terms.find(number);
  if (found == terms.end()) return std::nullopt;
  return found->second;
}

Json termValue(std::int64_t number) {
  std::optional<std::string> text = term(number);
  return text ? Json(*text) : Json();
}

// The currency format, with a leading "-" for a negative amount.
std::string money(double amount) {
  const CultureManager& culture = CultureManager::instance();
  if (amount < 0) return "-" + culture.currencyFormat(-amount);
  return culture.currencyFormat(amount);
}

std::string wholeNumber(double value) {
  // Truncates toward zero: 2.9 gives "2" and -1.5 gives "-1".
  return std::to_string(static_cast<std::int64_t>(std::trunc(value)));
}

// The amount and kitchen keys are written only when given, so kitchen rows and memo rows carry no
// ITEM_AMOUNT key at all.
Json row(std::string name, std::string quantity, std::optional<std::string> amount,
         std::optional<bool> kitchen = std::nullopt) {
  Json r = Json::object();
  r["ITEM_PRODUCT_NAME"] = std::move(name);
  r["ITEM_QTY"] = std::move(quantity);
  if (amount) r["ITEM_AMOUNT"] = std::move(*amount);
  if (kitchen) r["ITEM_KITCHEN_PRINT_YN"] = *kitchen ? "true" : "false";
  return r;
}

void headings(Json& map, bool withAmount) {
  map["ITEM_PRODUCT_NAME_SUBJECT"] = termValue(1700);
  map["ITEM_QTY_SUBJECT"] = termValue(1344);
  // Kitchen slips pass false and get no amount heading.
  if (withAmount) map["ITEM_AMOUNT_SUBJECT"] = termValue(1148);
}

entity::Item itemOf(const std::optional<std::string>& itemId) {
  std::optional<entity::Item> item =
      itemId ? ItemBL::instance().getItemById(*itemId) : std::nullopt;
  // An absent id or an id the catalog lacks throws, which aborts the whole row list being built.
  if (!item) throw std::runtime_error("item not found: " + itemId.value_or(""));
  return *item;
}

std::string withSubLinePrefix(std::string name, std::optional<std::int64_t> upper) {
  // A line with a non-zero upper serial number is a sub-line and gets the "- " prefix; an absent
  // or zero value marks a top-level line.
  if (upper.value_or(0) != 0) return "- " + name;
  return name;
}

// A line held back from the kitchen until its hold time: "(<minutes><5286> <5532>)" while
// at least one whole minute is left; nothing once the time is near or past, or unset.
std::string heldSuffix(const entity::OrderHistoryItem& line) {
  if (!line.orderHoldingTime || line.orderHoldingTime->empty()) return "";
  const LocalDateTime until = CommonUtil::convertStringToDate(*line.orderHoldingTime);
  // duration_cast truncates, so 90 seconds left gives 1 minute and a suffix, while 59 seconds
  // gives 0 and no suffix.
  const auto minutes =
      std::chrono::duration_cast<std::chrono::minutes>(until - Clock::current().now()).count();
  if (minutes < 1) return "";
  return "(" + std::to_string(minutes) + term(5286).value_or("") + " " + term(5532).value_or("") +
         ")";
}

// A discount d (the negated line discount) on a line of this supply amount.
std::optional<Json> discountRow(double d, double supply) {
  // A zero discount adds no row.
  if (d == 0) return std::nullopt;
  // The label depends on whether d's sign is opposite to the supply's: supply 3000 with d = -500
  // takes term 1612, and supply -3000 with d = 500 takes it too; same signs take 9398.
  const bool reduces = (d < 0 && supply >= 0) || (d > 0 && supply < 0);
  return row("- " + term(reduces ? 1612 : 9398).value_or(""), " ", money(d));
}

void memoRows(Json& rows, const entity::OrderHistoryItem& line) {
  if (!line.orderHistoryKitchenMemoList) return;
  std::optional<std::string> changedQuantity;
  // If several quantity-change memos are present, only the last one is kept; it is appended after
  // the loop and only when its text is non-empty.
  for (const auto& memo : *line.orderHistoryKitchenMemoList) {
    if (memo.kitchenMemoId == kQuantityChangeMemoId) {
      changedQuantity = memo.kitchenMemo;
      continue;
    }
    rows.push_back(row("  " + memo.kitchenMemo.value_or(""), " ", std::nullopt));
  }
  if (changedQuantity && !changedQuantity->empty())
    rows.push_back(row("  " + *changedQuantity, " ", std::nullopt));
}

std::optional<std::int64_t> cutMode(const std::optional<std::string>& cut) {
  if (!cut) return std::nullopt;
  try {
    std::size_t used = 0;
    // The whole text must be an integer: "1" gives 1, "1x" stops after one character and gives
    // nullopt, and "" makes stoll throw, which also gives nullopt.
    const long long value = std::stoll(*cut, &used);
    if (used != cut->size()) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Maps a START group to the settings key whose templates print it; "TicketReceipt" and "REWARD_QR"
// share one key, and "Receipt" is absent because templateIds handles it by payment method.
const std::map<std::string, std::string>& groupItems() {
  static const std::map<std::string, std::string> items = {
      {"OrderBill", "TEMPLATE_ORDER_BILL"},
      {"OrderKitchen", "TEMPLATE_ORDER_KITCHEN"},
      {"PaymentReceipt", "TEMPLATE_RECEIPT"},
      {"KazReceipt", "TEMPLATE_KAZ_RECEIPT"},
      {"CashReceipt", "TEMPLATE_CASH_RECEIPT"},
      {"NormalString", "TEMPLATE_NORMAL_STRING"},
      {"FinishBusinessMsg", "TEMPLATE_REPORT1"},
      {"TicketReceipt", "TEMPLATE_REPORT2"},
      {"REWARD_QR", "TEMPLATE_REPORT2"},
      {"TEMPLATE_REPORT_XZ", "TEMPLATE_REPORT_XZ"},
      {"TEMPLATE_REPORT_SECTION", "TEMPLATE_REPORT_SECTION"},
      {"TEMPLATE_REPORT_CASHIER", "TEMPLATE_REPORT_CASHIER"},
      {"TEMPLATE_KAZ_RECEIPT_CASH", "TEMPLATE_KAZ_RECEIPT_CASH"},
      {"TEMPLATE_KAZ_RECEIPT_CARD", "TEMPLATE_KAZ_RECEIPT_CARD"},
      {"TEMPLATE_PAY_IN_OUT", "TEMPLATE_PAY_IN_OUT"},
  };
  return items;
}

}  // namespace

// Holds the Reply of the last document sent to one printer, so the next document on that printer
// can wait for it.
struct PrintService::Queue {
  std::optional<Reply> tail;
};

PrintService& PrintService::instance() {
  static PrintService service;
  return service;
}

std::vector<std::string> PrintService::templateIds(const std::string& group,
                                                   const Json& map) const {
  OperationBL& operation = OperationBL::instance();
  if (group == "Receipt") {
    auto method = map.find("PAY_METHOD_CD");
    // A receipt map without a string PAY_METHOD_CD has no template and so prints nothing.
    if (method == map.end() || !method->is_string()) return {};
    return operation.getReceiptPrintTemplate(method->get<std::string>());
  }
  auto item = groupItems().find(group);
  if (item == groupItems().end()) return {};
  return operation.getPrintTemplate(item->second);
}

// Gives an empty list for a null or non-object map, a missing START, or a group with no templates;
// a template id the catalog lacks is skipped. An empty parse result stops the remaining templates
// when immediate and skips just that one otherwise. A cut mode that is not a number throws only
// when printing is not immediate; immediate printing uses cut mode 0 instead.
std::vector<PrintService::Page> PrintService::render(const std::string& printer,
                                                     const std::optional<Json>& map,
                                                     bool immediate) const {
  TLog::d(kTag, immediate ? "[PRINT IMMEDIATELY][PrintService][receipt]start"
                          : "[PRINT][PrintService][" + printer + "] addJob");
  std::vector<Page> pages;
  if (!map || !map->is_object()) {
    TLog::w(kTag, "print map null");
    return pages;
  }
  auto start = map->find("START");
  if (start == map->end() || !start->is_string()) {
    TLog::w(kTag, "missing template filename");
    return pages;
  }
  const std::string group = start->get<std::string>();
  const std::vector<std::string> ids = templateIds(group, *map);
  if (ids.empty()) {
    TLog::w(kTag, "no print template for: " + group);
    return pages;
  }
  for (const std::string& id : ids) {
    std::optional<entity::TemplateItem> item = ItemBL::instance().getTemplateItem(id);
    if (!item) {
      TLog::w(kTag, "template is null id is " + id);
      continue;
    }
    const std::string name = item->name.value_or("");
    TLog::d(kTag, "template " + id + " : " + name);
    std::string markup = GeneratePrintData::instance().parser(name, *map);
    if (markup.empty()) {
      TLog::w(kTag, "html file empty");
      if (immediate) break;
      continue;
    }
    std::optional<std::int64_t> cut = cutMode(item->cut);
    if (!cut && !immediate)
      throw std::runtime_error("template " + id + " has a cut mode that is not a number: " +
                               item->cut.value_or(""));
    pages.push_back(Page{std::move(markup), cut.value_or(0)});
  }
  return pages;
}

// Sends the pages in order, one "device.print" call each; the first failure throws ApiException
// 500 and the remaining pages are not sent.
asio::awaitable<void> PrintService::sendPages(const std::string& printer,
                                              const std::vector<Page>& pages,
                                              bool immediate) {
  for (const Page& page : pages) {
    Json params = {{"printerName", printer},
                   {"data", page.markup},
                   {"cutMode", page.cutMode},
                   {"immediate", immediate}};
    Reply reply = Pelmo::platformInvoke("device.print", params);
    Json answer;
    try {
      answer = co_await reply.get();
    } catch (...) {
      ApiException error = ApiException::from(std::current_exception());
      TLog::e(kTag, "device.print failed", error.message().value_or(error.what()));
      throw ApiException(500, error.message().value_or(error.what()));
    }
    // Without a platform (a test run) nothing is sent and nothing can fail.
    if (answer.is_null() && Pelmo::isTestRun()) continue;
    // The code starts at 500, so a reply whose code cannot be read counts as a failure; the
    // message then comes from the exception that was raised.
    std::int64_t code = 500;
    std::string message;
    try {
      code = Pelmo::resCode(answer);
      message = Pelmo::resMessage(answer);
    } catch (const std::exception& error) {
      message = error.what();
    }
    if (code != 200) {
      if (message.empty()) message = "Printing failed";
      TLog::e(kTag, "device.print answered " + std::to_string(code), message);
      throw ApiException(500, message);
    }
  }
}

// Returns at once for no pages, without touching the queue. The printer's queue entry is made on
// first use. This document's Reply becomes the queue tail before it is awaited, so a later call
// for the same printer waits for this one even while this one is still running.
asio::awaitable<void> PrintService::printPages(std::string printer, std::vector<Page> pages,
                                               bool immediate) {
  if (pages.empty()) co_return;
  std::shared_ptr<Queue>& queue = queues_[printer];
  if (!queue) queue = std::make_shared<Queue>();
  std::optional<Reply> before = queue->tail;
  // The lambda takes all it needs as parameters, which a coroutine copies into its own frame,
  // rather than as captures that would stay in a lambda object the spawned work could outlive.
  auto run = [](PrintService* self, std::optional<Reply> earlier, std::string name,
                std::vector<Page> document, bool now) -> asio::awaitable<Json> {
    if (earlier) {
      try {
        // The earlier document's error is swallowed here, so one failed document does not stop the
        // next; its own caller still gets that error from its own Reply.
        co_await earlier->get();
      } catch (...) {
        // The earlier document's failure belongs to its own caller.
      }
    }
    co_await self->sendPages(name, document, now);
    co_return Json();
  };
  asio::awaitable<Json> work = run(this, std::move(before), printer, std::move(pages), immediate);
  Reply mine = Reply::spawn(Engine::instance().executor(), std::move(work));
  queue->tail = mine;
  // The caller sees this document's own failure, if any, through this await.
  co_await mine.get();
}

asio::awaitable<void> PrintService::print(std::string printer, std::optional<Json> map,
                                          bool immediate) {
  // Rendering happens right away, before the document waits its turn in the printer's queue.
  std::vector<Page> pages = render(printer, map, immediate);
  co_await printPages(std::move(printer), std::move(pages), immediate);
}

namespace {
// Runs the print without waiting for it; a failure is only logged with the printer's name, and an
// empty page list starts no work at all.
void printInBackground(PrintService& service, const std::string& printer,
                       std::vector<PrintService::Page> pages, bool immediate) {
  if (pages.empty()) return;
  asio::awaitable<void> work = service.printPages(printer, std::move(pages), immediate);
  asio::co_spawn(Engine::instance().executor(), std::move(work),
                 [printer](std::exception_ptr error) {
                   if (!error) return;
                   ApiException failure = ApiException::from(error);
                   TLog::e(kTag, "[" + printer + "] print failed",
                           failure.message().value_or(failure.what()));
                 });
}
}  // namespace

void PrintService::receiptPrint(const std::optional<Json>& map, std::optional<bool> immediate) {
  // When the caller does not say, the immediate mode follows the build flag BuildConfig::IS_ZUVRA;
  // kitchen printing is always immediate, which in render skips the cut-mode check and stops at
  // the first empty template.
  const bool now = immediate.value_or(BuildConfig::IS_ZUVRA);
  printInBackground(*this, kReceipt, render(kReceipt, map, now), now);
}

void PrintService::kitchenPrint(const std::optional<Json>& map) {
  printInBackground(*this, kKitchen, render(kKitchen, map, true), true);
}

asio::awaitable<Json> PrintService::getPrintJobStatus() {
  Reply reply = Pelmo::platformInvoke("device.printerJobStatus");
  Json answer = co_await reply.get();
  Json content = Pelmo::result(answer);
  // A non-object result becomes an empty object, so countOf reads 0 for both counts.
  co_return content.is_object() ? content : Json::object();
}

void PrintService::openDrawer() {
  // The platform's reply is not awaited, so a failure to open the drawer goes unseen here.
  Pelmo::platformInvoke("device.openDrawer");
}

namespace {
std::int64_t countOf(const Json& map, const char* key) {
  auto found = map.find(key);
  // A missing or non-numeric count reads as 0.
  if (found == map.end() || !found->is_number()) return 0;
  return found->get<std::int64_t>();
}
}  // namespace

void PrintService::nextPrint(bool next, bool popup) {
  // Does nothing while Printer is tracking a running job.
  if (Printer::instance().isBusy()) return;
  if (!popup) {
    Json params = {{"next", next}};
    Pelmo::platformInvoke("device.nextPrint", params);
    return;
  }
  // With a popup, the job status is fetched first; for total 3 and remain 2 the popup shows page 3
  // - 2 + 1 = 2.
  asio::awaitable<void> work = [](PrintService* self) -> asio::awaitable<void> {
    Json status = co_await self->getPrintJobStatus();
    const std::int64_t remain = countOf(status, "remain");
    if (remain > 0) {
      const std::int64_t total = countOf(status, "total");
      Printer::instance().showNextPrintPopup(total, total - remain + 1);
    }
  }(this);
  asio::co_spawn(Engine::instance().executor(), std::move(work), [](std::exception_ptr error) {
    if (error) TLog::e(kTag, "nextPrint failed", ApiException::from(error).what());
  });
}

bool PrintService::isOrderPrintingPoint() const {
  return OperationBL::instance().isOrderPrintingPoint();
}

// ---- item rows

void PrintService::addSaleLineRows(Json& map, const std::vector<entity::SalesHistoryItem>& lines) {
  if (lines.empty()) {
    TLog::d(kTag, "ITEM_LIST is null");
    return;
  }
  headings(map, true);
  Json rows = Json::array();
  for (const entity::SalesHistoryItem& line : lines) {
    // The sale amount sums supply, order discount and line discount: supply 3000, order discount 0
    // and discount -500 give 2500, and the discount row then gets d = 500 against supply 3000, so
    // it takes term 9398.
    if (line.orderOptionCode == kOptionLine) continue;
    const entity::Item item = itemOf(line.itemId);
    const std::string name =
        withSubLinePrefix(item.itemName.value_or(""), line.upperItemSerialNumber);
    const double supply = MonetaryCalculator::value(line.supplyAmount.value_or(0));
    const double discount = MonetaryCalculator::value(line.discountAmount.value_or(0));
    const double amount = supply + line.orderDiscountAmount.value_or(0) + discount;
    rows.push_back(row(name, wholeNumber(MonetaryCalculator::value(line.quantity.value_or(0))),
                       money(amount), item.kitchenPrinterOutputYn.value_or(true)));
    if (auto d = discountRow(-discount, supply)) rows.push_back(std::move(*d));
    // Lines with option code "001" get one extra indented row with term 9461.
    if (line.orderOptionCode == "001")
      rows.push_back(row("  " + term(9461).value_or(""), " ", std::nullopt));
  }
  map["ORDER_ITEM_LIST"] = std::move(rows);
}

bool PrintService::addOrderLineRows(Json& map,
                                    const std::vector<entity::OrderHistoryItem>& lines) {
  // Returns true for any non-empty list, even if every line is skipped, which leaves
  // ORDER_ITEM_LIST an empty array.
  if (lines.empty()) return false;
  headings(map, true);
  Json rows = Json::array();
  for (const entity::OrderHistoryItem& line : lines) {
    if (line.orderOptionCode == kOptionLine) continue;
    const entity::Item item = itemOf(line.itemId);
    // The held-time suffix is added to the catalog name before the sub-line prefix, so a held
    // sub-line reads "- name(...)".
    const std::string name = withSubLinePrefix(item.itemName.value_or("") + heldSuffix(line),
                                               line.upperItemSerialNumber);
    const double supply = line.supplyAmount.value_or(0);
    const double menuDiscount = line.menuDiscountAmount.value_or(0);
    const double amount = supply + line.orderDiscountAmount.value_or(0) + menuDiscount;
    rows.push_back(row(name, wholeNumber(line.quantity.value_or(0)), money(amount),
                       item.kitchenPrinterOutputYn.value_or(true)));
    if (auto d = discountRow(-menuDiscount, supply)) rows.push_back(std::move(*d));
    memoRows(rows, line);
  }
  map["ORDER_ITEM_LIST"] = std::move(rows);
  return true;
}

bool PrintService::addKitchenRows(Json& map, const std::vector<entity::OrderHistoryItem>& lines) {
  if (lines.empty()) {
    TLog::d(kTag, "ITEM_LIST is null");
    return false;
  }
  headings(map, false);
  Json rows = Json::array();
  for (const entity::OrderHistoryItem& line : lines) {
    if (line.orderOptionCode == kOptionLine) continue;
    const entity::Item item = itemOf(line.itemId);
    // An item without the flag goes to the kitchen.
    if (!item.kitchenPrinterOutputYn.value_or(true)) continue;
    const std::string name = withSubLinePrefix(
        line.itemName.value_or(item.itemName.value_or("")) + heldSuffix(line),
        line.upperItemSerialNumber);
    rows.push_back(row(name, wholeNumber(line.quantity.value_or(0)), std::nullopt));
    // For a set item ("S") each component follows as a numbered row, for example "1) Rice(2)"; a
    // component whose item cannot be found prints with an empty name.
    if (item.saleTypeCode == "S") {
      int n = 0;
      for (const entity::SetEntity& component : ItemBL::instance().getSetEntity(*item.itemId)) {
        std::optional<entity::Item> part =
            component.entityItemId ? ItemBL::instance().getItemById(*component.entityItemId)
                                   : std::nullopt;
        const std::string partName = part ? part->itemName.value_or("") : "";
        rows.push_back(row(std::to_string(++n) + ") " + partName + "(" +
                               wholeNumber(component.quantity.value_or(0)) + ")",
                           " ", std::nullopt));
      }
    }
    memoRows(rows, line);
  }
  // Returns false when every line was filtered out, so no kitchen slip is made.
  if (rows.empty()) return false;
  map["KITCHEN_ORDER_ITEM_LIST"] = std::move(rows);
  return true;
}

namespace {
// Copies the builder's live map, so what is added after the copy stays out of PrintMapData;
// setRewardQR runs on the builder before the copy, so its effect is in both. The rows come from
// the builder's order lines or sale lines, depending on the flag.
Json receiptOf(const char* paymentType, bool orderLines = false, bool reward = false) {
  PrintMapData& builder = PrintMapData::instance();
  Json& live = builder.getMap();
  if (reward) builder.setRewardQR();
  Json map = live;
  map["START"] = "Receipt";
  map["PAYMENT_TYPE"] = paymentType;
  if (orderLines) {
    PrintService::addOrderLineRows(map, builder.orderLines());
  } else {
    PrintService::addSaleLineRows(map, builder.saleLines());
  }
  map["CUT"] = "";
  map["END"] = "";
  return map;
}
}  // namespace

Json PrintService::cardReceipt(Copy copy, bool orderLines) {
  struct Kind {
    std::int64_t subTitle, sign;
    const char* flag;
  };
  static const Kind kinds[] = {{9323, 9816, "IS_STORE_CARD_RECEIPT"},
                               {9325, 5830, "IS_CUSTOMER_CARD_RECEIPT"},
                               {9324, 9815, "IS_COMPANY_CARD_RECEIPT"}};
  // The Copy value indexes kinds directly, in the order store, customer, company, and only the
  // customer copy asks for the reward QR.
  const Kind& kind = kinds[static_cast<int>(copy)];
  // The sub-title is set on the builder before receiptOf copies its map.
  PrintMapData::instance().setReceiptSubTitle(term(kind.subTitle));
  Json map = receiptOf("PAYMENT_TYPE_CARD", orderLines, copy == Copy::kCustomer);
  map["SIGN_INFO"] = termValue(kind.sign);
  map[kind.flag] = "true";
  return map;
}

Json PrintService::cashReceipt(bool) {
  return receiptOf("PAYMENT_TYPE_CASH");
}

std::optional<Json> PrintService::paymentReceipt() {
  PrintMapData& builder = PrintMapData::instance();
  Json map = builder.getPaymentMap();
  // An empty payment map means there is no receipt to print.
  if (map.empty()) return std::nullopt;
  map["START"] = "PaymentReceipt";
  map["PAYMENT_TYPE"] = "PAYMENT_TYPE_CASH";
  addSaleLineRows(map, builder.saleLines());
  map["CUT"] = "";
  map["END"] = "";
  return map;
}

Json PrintService::finishBusinessMsg() {
  Json map = PrintMapData::instance().getMap();
  map["START"] = "FinishBusinessMsg";
  map["END"] = "";
  return map;
}

std::optional<Json> PrintService::orderBill(Json map,
                                            const std::vector<entity::OrderHistoryItem>& lines) {
  map["START"] = "OrderBill";
  // A bill needs at least one line; with none, no map is returned.
  if (!addOrderLineRows(map, lines)) {
    TLog::d(kTag, "printItems is null");
    return std::nullopt;
  }
  map["CUT"] = "";
  map["END"] = "";
  return map;
}

std::optional<Json> PrintService::orderSummary(
    Json map, const std::vector<entity::OrderHistoryItem>& lines) {
  map["START"] = "OrderKitchen";
  if (!addKitchenRows(map, lines)) {
    TLog::d(kTag, "printKitchenItems is null");
    return std::nullopt;
  }
  map["CUT"] = "";
  map["END"] = "";
  return map;
}

// ---- job watcher

PrinterError printerError(std::int64_t code) {
  // Maps a platform error code to a numbered message; several codes share a message, and any
  // unlisted code counts as 6, "Not responding".
  switch (code) {
    case -4099:
      return {1, "Busy"};
    case -4:
    case -4101:
    case -4103:
      return {2, "Overheated"};
    case -2:
    case -4104:
      return {3, "Out of paper"};
    case -4115:
      return {4, "Low power"};
    case -3:
      return {5, "Cover opened"};
    default:
      return {6, "Not responding"};
  }
}

Printer& Printer::instance() {
  static Printer printer;
  return printer;
}

// Replaces any running timer. If the timeout passes without a matching end event, the job counts
// as lost: the time and busy state are cleared and the platform is told not to go on to a next
// page.
void Printer::startTimer() {
  stopTimer();
  timer_ = std::make_shared<asio::steady_timer>(Engine::instance().executor(), timeout_);
  std::weak_ptr<asio::steady_timer> mine = timer_;
  timer_->async_wait([this, mine](const std::error_code& error) {
    // A cancelled wait arrives with an error, and a wait from a timer that has since been replaced
    // fails the weak_ptr check, so only the current timer's expiry acts.
    if (error || mine.lock() != timer_) return;
    timer_.reset();
    Log::logPrint("[printer]Not responding");
    time_.reset();
    busy_ = false;
    PrintService::instance().nextPrint(false);
  });
}

void Printer::stopTimer() {
  if (timer_) timer_->cancel();
  timer_.reset();
}

// Event 3000 starts or restarts a job and records its time; event 3001 ends the job only when its
// time matches the recorded one, and logs any error code. Every 3001 event, matched or not, may
// still ask for the next page while pages remain. Other codes are ignored.
void Printer::handleEvent(std::int64_t code, const Json& content) {
  auto field = [&](const char* key) -> Json {
    if (!content.is_object()) return Json();
    auto found = content.find(key);
    return found == content.end() ? Json() : *found;
  };
  if (code == 3000) {
    // Busy is set only when no job is tracked; a further start event just replaces the recorded
    // time and restarts the timer.
    if (!time_) busy_ = true;
    time_ = field("time");
    startTimer();
    return;
  }
  if (code != 3001) return;
  if (time_ && field("time") == *time_) {
    stopTimer();
    const Json err = field("errCode");
    const std::int64_t errCode = err.is_number_integer() ? err.get<std::int64_t>() : 0;
    if (errCode != 0) {
      PrinterError error = printerError(errCode);
      Log::logPrint("[printer]Error: " + error.text + " (" + std::to_string(error.number) + ")");
    }
    time_.reset();
    busy_ = false;
  }
  const Json remain = field("remain");
  const Json total = field("total");
  const std::int64_t left = remain.is_number_integer() ? remain.get<std::int64_t>() : 0;
  if (left > 0) {
    const std::int64_t all = total.is_number_integer() ? total.get<std::int64_t>() : 0;
    showNextPrintPopup(all, all - left + 1);
  }
}

// Logs the page count and then asks the platform to go on to the next page.
void Printer::showNextPrintPopup(std::int64_t total, std::int64_t page) {
  Log::logPrint("[printer]Print next page (" + std::to_string(page) + "/" +
                std::to_string(total) + ")");
  PrintService::instance().nextPrint(true);
}

}  // namespace pelmo::serviceprint
