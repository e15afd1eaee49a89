/*
 * Serves the JSON order commands that invoke dispatches by method name. saveOrder and
 * calculateTotal both build an OrderCheck in getOrderCheckFromJson inside one SQLite transaction.
 * That step loads the order by id or creates one, applies the cart lines through applyCart and
 * addOrderHistoryItem, saves, and recalculates. The commands then push recorded deletions and
 * orders, and saveOrder also prints changed lines through submitOrder. Printing binds a copy of
 * the check in createBindOrderData before asking OrderPrinting::current() for bills and kitchen
 * tickets. Answers come from getOrderMap and getOrderItemMap, which read stored headers and lines.
 */
#include "order/Order.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "Database/BusinessLogic/BaseBL_OPR_TP_CD.h"
#include "Database/BusinessLogic/ItemBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/OrderBL.h"
#include "Database/BusinessLogic/SaleBL.h"
#include "Database/Dao/OrderHistoryItemDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Transaction.h"
#include "Database/Util/Decimal.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Database/Util/TaxCalculator.h"
#include "Util/BuildConfig.h"
#include "Util/CommonUtil.h"
#include "Util/Log.h"
#include "Util/ProcessValues.h"
#include "Util/TLog.h"
#include "order/OrderPrinting.h"
#include "pelmo/ApiException.h"
#include "pelmo/PeerJson.h"

namespace pelmo::order {
namespace {

constexpr std::string_view kTag = "Order";
// Table id used when a request names none; businessSection also tests for it.
constexpr const char* kSelfServiceTable = "9000";
// Discount section code set on user-entered order and line discounts.
constexpr const char* kUserDiscount = "DT100";

std::optional<entity::Item> getItemById(const std::string& itemId) {
  return ItemBL::instance().getItemById(itemId);
}
std::optional<entity::Item> getCatItem(const BaseBL_OPR_TP_CD& operationType) {
  return ItemBL::instance().getCatItem(operationType);
}

// ---- reading the request
Json paramsMap(const Json& params) {
  // A null params value counts as an empty map, so every key then reads as missing.
  if (params.is_null()) return Json::object();
  if (!params.is_object()) throw ApiException(400, "The order params must be a map");
  return params;
}

const Json& valueOf(const Json& params, const char* key) {
  // A static null stands in for a missing key, so callers treat missing and explicit null alike
  // and the returned reference stays valid.
  static const Json none;
  auto found = params.find(key);
  return found == params.end() ? none : *found;
}

std::optional<std::string> textOf(const Json& params, const char* key) {
  const Json& value = valueOf(params, key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_string())
    throw ApiException(400, std::string("The order value \"") + key + "\" must be a text");
  return value.get<std::string>();
}

// Integers, reals and numeric texts; missing or unreadable counts 0.
double numberOf(const Json& params, const char* key) {
  const Json& value = valueOf(params, key);
  if (value.is_null()) return 0;
  if (value.is_number()) return value.get<double>();
  // Numeric texts such as "12.5" are accepted alongside JSON numbers.
  if (value.is_string()) return CommonUtil::toDouble(value.get<std::string>());
  throw ApiException(400, std::string("The order value \"") + key + "\" must be a number");
}

// A real number with at least one decimal: 12000.0, 0.5.
std::string realText(double value) {
  char buffer[64];
  // to_chars writes the shortest text that reads back to the same double, e.g. 12000 gives
  // "12000", which becomes "12000.0". If to_chars fails, the text is empty and the result is ".0".
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, error == std::errc() ? end : buffer);
  // Texts with a point, an exponent such as "1e+20", or an 'n' as in "inf" and "nan" are left as
  // they are.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

// The cat table always gets "BS106". The self-service table gets "BS102" only when the cart has
// lines, and every other case gets "BS101".
std::string businessSection(const std::string& tableId, bool hasLines) {
  if (tableId == OrderCheck::kCatTableId) return "BS106";
  if (hasLines && tableId == kSelfServiceTable) return "BS102";
  return "BS101";
}

// x is markup minus discount, stored negated as the discount amount: markup 0 and discount 3 give
// x = -3 and an amount of 3. When x is 0, the amount stays unset.
OrderCheck::DiscountPtr userDiscount(double x) {
  auto discount = std::make_shared<entity::OrderHistoryDiscount>();
  discount->discountSectionCode = kUserDiscount;
  discount->discountRate = 0.0;
  if (x != 0) discount->discountAmount = -x;
  return discount;
}

Json orNull(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json();
}
template <class T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json();
}

// Returns "" for empty or unreadable tracking info, a non-object, or a missing or null mark. A
// non-string mark comes back as its JSON text, e.g. 42 gives "42".
std::string markOf(const std::optional<std::string>& trackingInfo) {
  if (!trackingInfo || trackingInfo->empty()) return "";
  Json info = parsePeerJson(*trackingInfo);
  if (!info.is_object()) return "";
  auto mark = info.find("mark");
  if (mark == info.end() || mark->is_null()) return "";
  return mark->is_string() ? mark->get<std::string>() : mark->dump();
}

// Sends the error to both the local log and TLog.
void reportError(std::string_view what, const std::string& text) {
  Log::e(kTag, std::string(what) + ": " + text + "\n");
  TLog::e(kTag, std::string(what), text);
}

}  // namespace

// ---- commands

Domain::Answer Order::invoke(const std::string& method, const Json& params) {
  // Each command gets its params through paramsMap, so a non-map is refused with 400 before any
  // work; an unknown method gets 501.
  if (method == "saveOrder") return saveOrder(paramsMap(params));
  if (method == "calculateTotal") return calculateTotal(paramsMap(params));
  if (method == "getOrder") return getOrder(paramsMap(params));
  if (method == "deleteOrder") return deleteOrder(paramsMap(params));
  if (method == "listOrders") return listOrders(paramsMap(params));
  throw ApiException(501, "Not implemented");
}

asio::awaitable<Json> Order::saveOrder(Json params) {
  bool deletionsRecorded = false;
  // This stores the cart and the order before the total below is compared, so a mismatch throws
  // after the save has been committed and pushed.
  std::optional<OrderCheck> check = getOrderCheckFromJson(params, true, &deletionsRecorded);
  if (!check) {
    TLog::w(kTag, "OrderCheck cannot be created");
    throw ApiException(400, "OrderCheck cannot be created");
  }
  if (deletionsRecorded) co_await OrderBL::instance().pushDeletions();
  co_await OrderBL::instance().pushOrders();

  // A missing or zero totalDue skips the check; otherwise it must equal the computed total
  // exactly.
  const double requested = numberOf(params, "totalDue");
  const double totalDue = check->getTotalDue();
  if (requested != 0 && requested != totalDue)
    throw ApiException(500, "totalDue should be [" + realText(totalDue) + "}] but is [" +
                                realText(requested) + "]");
  // Printing comes last, and submitOrder swallows its failures, so the success answer still
  // follows.
  submitOrder(*check);
  co_return bizResponse(200, "success", getOrderMap(*check->orderHistory));
}

// Stores the cart just as saveOrder does, but it neither compares totalDue nor prints, and it
// answers with only the three totals.
asio::awaitable<Json> Order::calculateTotal(Json params) {
  bool deletionsRecorded = false;
  std::optional<OrderCheck> check = getOrderCheckFromJson(params, true, &deletionsRecorded);
  if (!check) {
    TLog::w(kTag, "OrderCheck cannot be created");
    throw ApiException(400, "OrderCheck cannot be created");
  }
  if (deletionsRecorded) co_await OrderBL::instance().pushDeletions();
  co_await OrderBL::instance().pushOrders();
  Json totals = {{"totalDue", check->getTotalDue()},
                 {"totalTax", check->getTotalTax()},
                 {"totalDiscount", check->getTotalDiscount()}};
  co_return bizResponse(200, "success", std::move(totals));
}

Json Order::getOrder(const Json& params) {
  const std::optional<std::string> id = textOf(params, "orderId");
  if (!id || id->empty()) throw ApiException(400, "no order id");
  // Reads the stored header only; unlike the cart commands it never creates an order.
  std::optional<entity::OrderHistory> header = OrderBL::instance().getOrderHistory(*id);
  if (!header) throw ApiException(404, "No order found");
  return bizResponse(200, "success", getOrderMap(*header));
}

asio::awaitable<Json> Order::deleteOrder(Json params) {
  const std::optional<std::string> id = textOf(params, "orderId");
  if (!id || id->empty()) throw ApiException(400, "No order id");
  bool recorded = false;
  std::optional<std::string> failure;
  try {
    // The cancellation is printed from the check loaded before the delete. A check that is missing
    // or has no id is only logged, and the delete is still attempted.
    std::optional<OrderCheck> check = OrderBL::instance().getOrderByOrderHId(*id);
    if (!check || !check->orderHistory->id)
      TLog::e(kTag, "deleteOrder, orderCheck is null");
    else
      _printOrderCancel(*check);
    recorded = OrderBL::instance().deleteOrder(*id);
  } catch (...) {
    // Any failure in the lookup, the printing or the delete is logged and then answered with 500.
    failure = errorText(std::current_exception());
  }
  if (failure) {
    reportError("deleteOrder", *failure);
    throw ApiException(500, *failure);
  }
  // Deletions are pushed only when deleteOrder reports that it recorded one.
  if (recorded) co_await OrderBL::instance().pushDeletions();
  co_return bizResponse(200, "success");
}

Json Order::listOrders(const Json& params) {
  const std::string tableId = textOf(params, "tableId").value_or(kSelfServiceTable);
  Json summaries = Json::array();
  for (const entity::OrderHistory& header : OrderBL::instance().getOrderHistoryByTableId(tableId)) {
    // Only ordinary lines count toward the quantity, so storno lines are left out. Decimal keeps
    // sums such as 0.1 + 0.2 exact.
    Decimal quantity(0);
    for (const entity::OrderHistoryItem& line : BaseBL::orderHistoryItemDao().findAllByOrder(
             header.commonDate.value_or(""), header.commonSerialNumber.value_or(0))) {
      if (line.orderOptionCode == entity::OrderHistoryItem::kOrdinaryLine)
        quantity = quantity + Decimal::fromDouble(line.quantity.value_or(0));
    }
    const std::string revision = header.lastRevisionDatetime.value_or("");
    // One header with a revision time shorter than 14 characters fails the whole list; longer
    // times are cut to their first 14 characters.
    if (revision.size() < 14)
      throw std::runtime_error("The order " + header.id.value_or("") +
                               " has no whole revision time");
    summaries.push_back({{"orderId", orNull(header.id)},
                         {"orderSno", orNull(header.commonSerialNumber)},
                         {"tableId", orNull(header.tableId)},
                         {"totalQty", quantity.toDouble()},
                         {"totalAmount", MonetaryCalculator::value(header.orderTotalAmount.value_or(0))},
                         {"lastRevisionDatetime", revision.substr(0, 14)}});
  }
  return bizResponse(200, "success", std::move(summaries));
}

// ---- cart requests

std::optional<OrderCheck> Order::getOrderCheckFromJson(const Json& request, bool updatable,
                                                       bool* deletionsRecorded) {
  // Normalized again because callers may pass the raw request.
  const Json params = paramsMap(request);
  const std::optional<std::string> orderId = textOf(params, "orderId");
  const std::vector<CartOrderHistoryItem> lines =
      CartOrderHistoryItem::listFromJson(valueOf(params, "items"));
  const double discount = numberOf(params, "discount");
  const double markup = numberOf(params, "markup");
  const std::string tableId = textOf(params, "tableId").value_or(kSelfServiceTable);
  const std::string operationType = textOf(params, "operationType").value_or("0");
  const std::optional<std::string> memo = textOf(params, "memo");
  const double amount = numberOf(params, "amount");
  const double taxExempt = numberOf(params, "taxExempt");
  numberOf(params, "totalDue");  // refuses a total of the wrong kind before anything is stored
  // Markup 2 and discount 5 give x = -3, computed through MonetaryCalculator's decimal arithmetic.
  const double x = MonetaryCalculator(markup).subtract(discount).decimal().toDouble();
  // The type may be null; it is only checked when a new order is created, so an unknown type with
  // an existing orderId passes.
  const BaseBL_OPR_TP_CD* type = BaseBL_OPR_TP_CD::getType(operationType);

  OrderBL& orderBL = OrderBL::instance();
  // Loading, saving and recalculating all run in this one transaction, which is committed only
  // after recalcOrder.
  sqlite::Transaction transaction(posDatabaseSlot.get().database());
  std::optional<OrderCheck> check;
  // An orderId that is not found leads to a new order with a new id, just as a missing orderId
  // does.
  if (orderId) check = orderBL.getOrderByOrderHId(*orderId);
  if (check) {
    // The memo goes in before the save so that this save stores it.
    if (memo) check->setMemo(*memo);
    // With updatable false, an existing check only has its memo set in memory and is not saved.
    if (updatable) {
      applyCart(*check, lines, x);
      orderBL.saveOrder(*check);
    }
  } else {
    if (!type) throw ApiException(400, "Unknown operation type \"" + operationType + "\"");
    // Creating a cat-table order first deletes the cat-table orders already stored, and flags any
    // deletions that need pushing.
    if (tableId == OrderCheck::kCatTableId) removeCatOrders(deletionsRecorded);
    check = orderBL.createNewOrderCheck(tableId, businessSection(tableId, !lines.empty()), *type);
    if (memo) check->setMemo(*memo);
    // Without cart lines, the order becomes one cat item for the amount. Its order discount is set
    // only when x is nonzero, whereas applyCart always sets one.
    if (!lines.empty()) {
      applyCart(*check, lines, x);
    } else {
      check->addCatItem(getCatItem(*type), amount, taxExempt);
      if (x != 0) check->setOrderDiscount(userDiscount(x));
    }
    orderBL.saveOrder(*check);
    OperationBL& operation = OperationBL::instance();
    if (operation.usePager()) {
      // The kiosk brand advances after payment instead; either way the number lies in the
      // configured range.
      if (!BuildConfig::IS_ZUVRA) operation.increasePagerNumber();
      // The check is saved again because the pager number is taken only after the first save.
      check->setPagerNumber(operation.takePagerNumber());
      orderBL.saveOrder(*check);
    }
  }
  check->recalcOrder();
  transaction.commit();
  return check;
}

void Order::removeCatOrders(bool* deletionsRecorded) {
  OrderBL& orderBL = OrderBL::instance();
  for (const entity::OrderHistory& header :
       orderBL.getOrderHistoryByTableId(std::string(OrderCheck::kCatTableId))) {
    // Headers without an id, or whose check does not load, are skipped. The flag is only ever set
    // to true, and only when the caller passed one.
    if (!header.id) continue;
    std::optional<OrderCheck> old = orderBL.getOrderByOrderHId(*header.id);
    if (!old) continue;
    const bool recorded = orderBL.deleteOrderCheck(*old);
    if (recorded && deletionsRecorded) *deletionsRecorded = true;
  }
}

void Order::applyCart(OrderCheck& check, const std::vector<CartOrderHistoryItem>& lines,
                      double x) {
  // With cart lines, every existing line is first marked storno, and each line found in the cart
  // gets its code back in addOrderHistoryItem. For an order with lines A and B, a cart holding
  // only A leaves B storno. An empty cart leaves the lines alone.
  if (!lines.empty()) {
    for (const OrderCheck::LinePtr& line : check.currentOrderItemList)
      line->orderOptionCode = std::string(entity::OrderHistoryItem::kStornoLine);
  }
  bool adjusted = false;
  for (const CartOrderHistoryItem& cart : lines) {
    OrderCheck::LinePtr found =
        check.getOrderHistoryItem(cart.id, cart.itemSerialNumber, cart.upperItemSerialNumber);
    // Copied so that an itemId the cart omits can be taken from the matching stored line.
    CartOrderHistoryItem c = cart;
    if (found && !c.itemId) c.itemId = found->itemId;
    OrderCheck::LinePtr line = addOrderHistoryItem(check, found, c);
    if (!line) continue;  // its options have no line to stand under
    // Only the first non-storno line that resolves to an item carries the order discount x.
    if (!adjusted && !c.isStorno.value_or(false)) {
      line->orderDiscountAmount = x;
      adjusted = true;
    }
    // Options hang under their parent's serial number; a missing one gives -1, which
    // addOrderHistoryItem turns into 0.
    const std::int64_t upper = line->itemSerialNumber.value_or(-1);
    for (const CartOrderHistoryItem& option : c.option) {
      OrderCheck::LinePtr optionLine = check.getOrderHistoryItem(
          option.id, option.itemSerialNumber, option.upperItemSerialNumber);
      // Option results are ignored; an option whose item is unknown is only logged.
      addOrderHistoryItem(check, optionLine, option, upper);
    }
  }
  check.setOrderDiscount(userDiscount(x));
}

OrderCheck::LinePtr Order::addOrderHistoryItem(OrderCheck& check, OrderCheck::LinePtr line,
                                               const CartOrderHistoryItem& cart,
                                               std::int64_t upper) {
  std::optional<entity::Item> item = getItemById(cart.itemId.value_or(""));
  if (!item) {
    TLog::w(kTag, "item for cart item (" + cart.id.value_or("null") +
                      ") not found: " + cart.itemId.value_or("null"));
    return nullptr;
  }
  // A new line is added only when no stored line matched. An open-price item ("O") then takes the
  // cart price and applyTax0Yn "0" before it is added.
  if (!line) {
    if (item->priceTypeCode == "O") {
      item->sellingPrice = cart.price;
      item->applyTax0Yn = "0";
    }
    item->qty = cart.qty;
    line = check.addOrderItem(*item, upper != -1 ? upper : 0);
  }
  // The mark is always rewritten, and becomes null when the cart has none.
  line->trackingInfo =
      SaleBL::instance().toJsonTrackingInfoMark(cart.mark ? Json(*cart.mark) : Json());
  // For a sale type "C" line, the tax is split from price minus taxExempt, and the tax, supply
  // value and supply amount are multiplied by qty. With price 1000, taxExempt 200 and qty 2, the
  // split is of 800, supplyAmount is 2000 and taxAmount2 is 200, which is not multiplied.
  if (item->saleTypeCode == "C") {
    const double taxed = MonetaryCalculator(cart.price).subtract(cart.taxExempt).decimal().toDouble();
    auto split = TaxCalculator::getIncludeTax(taxed, cart.taxExempt);
    double tax = 0;
    double supplyValue = 0;
    if (split.count("tax")) {
      tax = split["tax"];
    } else {
      TLog::w(kTag, "Calculated tax is null so use 0");
    }
    if (split.count("supplyValue")) {
      supplyValue = split["supplyValue"];
    } else {
      TLog::w(kTag, "Calculated supply value is null so use 0");
    }
    line->taxAmount0 = MonetaryCalculator(cart.qty).multiply(tax).getValue();
    line->supplyValue = MonetaryCalculator(cart.qty).multiply(supplyValue).getValue();
    line->supplyAmount = MonetaryCalculator(cart.qty).multiply(cart.price).getValue();
    line->catItem = true;
    line->taxAmount2 = cart.taxExempt;
  }
  // A zero price keeps the line's stored price.
  if (cart.price != 0) line->price = cart.price;
  line->menuPaymentYn = cart.menuPaymentYn.value_or(0);
  line->quantity = cart.qty;
  // Storno takes precedence over discount storno, and discount storno needs a nonzero discount.
  if (cart.isStorno.value_or(false))
    line->orderOptionCode = std::string(entity::OrderHistoryItem::kStornoLine);
  else if (cart.discount != 0 && cart.isDiscountStorno.value_or(false))
    line->orderOptionCode = std::string(entity::OrderHistoryItem::kDiscountStornoLine);
  else
    line->orderOptionCode = std::string(entity::OrderHistoryItem::kOrdinaryLine);
  if (cart.discount != 0) {
    line->discountSectionCode = kUserDiscount;
    line->discountTypeCode = "1";
    line->discountName = CommonUtil::getUserDefinedDiscountName(false, cart.discount);
    line->discountAmount = cart.discount;
    line->menuDiscountAmount = cart.discount;
    line->discountRate.reset();
  } else {
    line->discountName.reset();
    line->discountTypeCode.reset();
    line->discountSectionCode.reset();
    line->discountRate.reset();
    line->discountAmount.reset();
    line->menuDiscountAmount.reset();
  }
  return line;
}

// ---- printing

void Order::submitOrder(OrderCheck& check) {
  TLog::d(kTag, "submitOrder");
  std::optional<std::string> failure;
  try {
    // Nothing is printed or cleared unless the check reports changed lines. Cat orders and the
    // order-printing-point setting skip the printing but not the clearing.
    if (check.checkChangedOrderItemInList()) {
      const bool printingPoint = OperationBL::instance().isOrderPrintingPoint();
      TLog::d(kTag, std::string("isOrderPrintingPoint : ") + (printingPoint ? "true" : "false"));
      if (check.isNotCatOrder() && !printingPoint) _printOrderCheck(check);
      check.clearOrderList();
    }
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  // The order is stored; a printer problem must not turn the save into a failure.
  if (failure) reportError("submitOrder", *failure);
}

void Order::_printOrderCheck(OrderCheck& check) {
  OperationBL& operation = OperationBL::instance();
  OrderPrinting& printing = OrderPrinting::current();
  if (operation.isPrintBill()) {
    // Data is bound again before each print, because each bind replaces the data the previous one
    // bound for kitchen or bill.
    createBindOrderData(check, false, operation.printBillChangedItem(), false);
    if (std::optional<Json> bill = printing.makeOrderBill()) printing.receiptPrint(*bill, true);
  }
  if (operation.isPrintOrder()) {
    createBindOrderData(check, false, operation.printBillChangedItem(), true);
    if (std::optional<Json> ticket = printing.makeOrderSummary()) printing.kitchenPrint(*ticket);
  }
  printing.nextPrint();
}

void Order::_printOrderCancel(OrderCheck& check) {
  // Skips the same cases as submitOrder. The data is bound once with cancel set and then used for
  // both the bill and the kitchen ticket.
  if (!check.isNotCatOrder() || OperationBL::instance().isOrderPrintingPoint()) return;
  OperationBL& operation = OperationBL::instance();
  OrderPrinting& printing = OrderPrinting::current();
  createBindOrderData(check, true, false, false);
  if (operation.isPrintBill()) {
    if (std::optional<Json> bill = printing.makeOrderBill()) printing.receiptPrint(*bill, true);
  }
  if (operation.isPrintOrder()) {
    if (std::optional<Json> ticket = printing.makeOrderSummary()) printing.kitchenPrint(*ticket);
  }
  printing.nextPrint();
}

void Order::createBindOrderData(const OrderCheck& check, bool cancel, bool changedOnly,
                                bool kitchen) {
  OrderCheck source = check.clone();
  // The source gets its own header, so that recalculating the changed lines for printing
  // leaves the order's own totals alone.
  source.orderHistory = std::make_shared<entity::OrderHistory>(*check.orderHistory);
  std::vector<OrderCheck::LinePtr> lines;
  if (cancel) {
    // Cancel lines are copies of the old lines with quantity and amounts negated, e.g. quantity 2
    // and supplyAmount 3000 become -2 and -3000; the price keeps its sign.
    for (const OrderCheck::LinePtr& previous : check.oldOrderHistoryItems) {
      auto copy = std::make_shared<OrderCheck::Line>(*previous);
      copy->quantity = -previous->quantity.value_or(0);
      copy->supplyAmount = -previous->supplyAmount.value_or(0);
      copy->orderDiscountAmount = -previous->orderDiscountAmount.value_or(0);
      copy->menuDiscountAmount = -previous->menuDiscountAmount.value_or(0);
      lines.push_back(std::move(copy));
    }
  } else if (changedOnly) {
    lines = source.getChangedOrderItems();
    // The source's current list is replaced so that its printed totals follow only the changed
    // lines.
    source.setCurrOrderItem(lines);
  } else {
    lines = check.currentOrderItemList;
    if (kitchen) {
      bool anyForKitchen = false;
      for (const OrderCheck::LinePtr& changed : source.getChangedOrderItems()) {
        if (!changed->itemId) continue;
        std::optional<entity::Item> item = getItemById(*changed->itemId);
        // An item without the flag goes to the kitchen like one with it set.
        if (item && item->kitchenPrinterOutputYn.value_or(true)) anyForKitchen = true;
      }
      // If no changed line's item goes to the kitchen, the ticket gets no lines at all.
      if (!anyForKitchen) lines.clear();
    }
  }
  OrderPrinting::current().createBindOrderData(source, lines, cancel);
}

// ---- answers

Json Order::getOrderItemMap(const entity::OrderHistory& header) {
  std::vector<entity::OrderHistoryItem> lines = BaseBL::orderHistoryItemDao().findAllByOrder(
      header.commonDate.value_or(""), header.commonSerialNumber.value_or(0));
  // Lines are sorted by serial number, with a missing number counting as 0; lines whose item
  // cannot be found are left out.
  std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
    return a.itemSerialNumber.value_or(0) < b.itemSerialNumber.value_or(0);
  });
  const bool kazakhstan = serverRegion == "KZ" || serverRegion == "DEV_KZ";
  Json items = Json::array();
  for (const entity::OrderHistoryItem& line : lines) {
    std::optional<entity::Item> item =
        line.itemId ? getItemById(*line.itemId) : std::optional<entity::Item>();
    if (!item) {
      TLog::w(kTag, "item for order item (" + line.id.value_or("null") + ") not found");
      continue;
    }
    const bool catItem = item->saleTypeCode == "C";
    // An open-price line is sold tax-free at the price entered, not at the stored item's.
    const bool openPrice = item->priceTypeCode == "O";
    // Cat lines report their stored tax-exempt amount and open-price lines their whole price.
    // Other lines report the item's selling price when applyTax0Yn is "0", and 0 otherwise.
    Json taxExempt = catItem     ? Json(line.taxAmount2.value_or(0))
                     : openPrice ? Json(line.price.value_or(0))
                                 : Json(item->applyTax0Yn == "0" ? item->sellingPrice.value_or(0) : 0.0);
    // In the KZ regions the store's tax-free setting decides for every line ("0" or "2");
    // elsewhere cat lines get "2", open-price lines get TaxCalculator's flag, and the rest get the
    // item's own flag.
    Json taxApplied = kazakhstan  ? Json(OperationBL::instance().getIsTaxFree() ? "0" : "2")
                      : catItem   ? Json("2")
                      : openPrice ? Json(TaxCalculator::lineTax0Flag(*item))
                                  : orNull(item->applyTax0Yn);
    const bool menuPayment = line.menuPaymentYn.value_or(0) == 1;
    Json map = {{"id", orNull(line.id)},
                {"itemSerialNumber", orNull(line.itemSerialNumber)},
                {"upperItemSerialNumber", orNull(line.upperItemSerialNumber)},
                {"itemId", orNull(item->itemId)},
                {"name", orNull(item->itemName)},
                {"qty", orNull(line.quantity)},
                {"taxExempt", taxExempt},
                {"price", orNull(line.price)},
                {"discount", line.discountAmount.value_or(0)},
                {"orderDiscount", line.orderDiscountAmount.value_or(0)},
                {"isStorno", line.orderOptionCode == entity::OrderHistoryItem::kStornoLine},
                {"isDiscountStorno",
                 line.orderOptionCode == entity::OrderHistoryItem::kDiscountStornoLine},
                {"isMenuPayment", menuPayment}};
    // menuPaymentSno is present only for lines paid by menu payment.
    if (menuPayment) map["menuPaymentSno"] = line.menuPaymentSerialNumber.value_or(0);
    map["imageUri"] = orNull(item->imageUrl);
    map["linkCode"] = orNull(item->linkCode);
    map["taxApplied"] = taxApplied;
    map["mark"] = markOf(line.trackingInfo);
    items.push_back(std::move(map));
  }
  return items;
}

Json Order::getOrderMap(const entity::OrderHistory& header) {
  MonetaryCalculator sum;
  // Order discounts are summed with their stored signs: positive amounts are discounts and
  // negative ones markups, as userDiscount stores them. Amounts 3 and -5 give s = -2, so the
  // answer has discount 0 and markup 2.
  for (const entity::OrderHistoryDiscount& discount : header.getOrderHistoryDiscounts())
    sum.add(discount.discountAmount);
  const double s = sum.getValue();
  // The order is payable when no terminal has started its payment or when this terminal did.
  const bool payable =
      !header.paymentInitiatorId || *header.paymentInitiatorId == currentStoreTerminalId;
  Json map = {{"orderId", orNull(header.id)},
              {"orderSno", orNull(header.commonSerialNumber)},
              {"tableId", orNull(header.tableId)},
              {"items", getOrderItemMap(header)},
              {"discount", s > 0 ? s : 0.0},
              {"markup", s < 0 ? -s : 0.0},
              {"payable", payable}};
  // Totals come from the check reloaded from the store, not from the caller's header; with no id,
  // or no stored check, they are all 0.
  std::optional<OrderCheck> reloaded =
      header.id ? OrderBL::instance().getOrderByOrderHId(*header.id) : std::nullopt;
  if (reloaded) {
    map["totalDue"] = reloaded->getTotalDue();
    map["totalReceived"] = reloaded->getTotalReceived();
    map["taxExemptReceived"] = reloaded->getTaxExemptReceived();
    map["balance"] = reloaded->getBalance();
  } else {
    map["totalDue"] = 0.0;
    map["totalReceived"] = 0.0;
    map["taxExemptReceived"] = 0.0;
    map["balance"] = 0.0;
  }
  return map;
}

}  // namespace pelmo::order
