/*
 * Builds the order upload and order deletion payloads from the local order tables, and applies the
 * server's echoed content once a call succeeds. `GRpcClient::putOrder` and `deleteOrder` each
 * enter their gate, ask this service for content, and send it through `tryRequest`. The reply
 * content is handed back only when resCode is "00". When nothing is queued, they return an "00"
 * answer without contacting the server. An accepted deletion can print the finished order's check
 * or the cancel tickets before the deletion is marked locally, and each batch ends with an "order"
 * event.
 */
#include "sync/OrderSyncService.h"

#include <charconv>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/OrderBL.h"
#include "Database/Dao/OrderHistoryDiscountDao.h"
#include "Database/Dao/OrderHistoryKitchenMemoDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Transaction.h"
#include "Util/BuildConfig.h"
#include "Util/TLog.h"
#include "grpc/GRpcClient.h"
#include "order/Order.h"
#include "order/OrderPrinting.h"
#include "pelmo/Pelmo.h"
#include "sync/RowWire.h"

namespace pelmo {
namespace {

namespace table = api::v1::table;
using rowwire::Pairing;
using rowwire::Rules;

constexpr const char* kTag = "gRPC";

// The part after the first "_" as a whole number; 0 when it is not one.
std::int64_t serialOf(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must parse as one integer with nothing left over. For example, "0042" gives 42,
  // while "12a" and "" give 0.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

Json answerMap(const api::v1::Common& common) {
  Json map = Json::object();
  map["resCode"] = common.rescode();
  map["message"] = common.resmessage();
  return map;
}

// The answer used when nothing is queued. It reports success ("00") even though no call was made.
Json nothingTo(const char* message) {
  Json map = Json::object();
  map["resCode"] = "00";
  map["message"] = message;
  return map;
}

// An order with no section is never treated as finished; only these four codes count.
bool finishedSection(const std::optional<std::string>& section) {
  if (!section) return false;
  return *section == "BS200" || *section == "BS201" || *section == "BS202" || *section == "BS203";
}

}  // namespace

api::v1::OrderData::Content OrderSyncService::envelope(bool isDelete) const {
  // Read at every call: a terminal paired again sends under its new ids.
  OperationBL& operation = OperationBL::instance();
  const std::string storeId = operation.getStoreId();
  api::v1::OrderData::Content content;
  content.set_clienttype(BuildConfig::CLIENT_TYPE);
  content.set_storeid(storeId);
  content.set_storeterminalid(operation.getStoreTerminalId());
  content.set_storeterminalgroupid(storeId);
  content.set_isdelete(isDelete);
  return content;
}

std::optional<api::v1::OrderData::Content> OrderSyncService::updatingOrderData() {
  const auto headers = OrderBL::instance().getOrderHistoriesToUpload();
  if (headers.empty()) return std::nullopt;
  // These pairings are built once, on the first call. For the header, isFinalized and
  // serverLastRevisionDatetime are left unset, and orderDiscountTotalAmount travels as
  // discountTotalAmount.
  static const Pairing<entity::OrderHistory, table::OrderHistory> header(
      Rules{.unset = {"isFinalized", "serverLastRevisionDatetime"},
            .renames = {{"orderDiscountTotalAmount", "discountTotalAmount"}}});
  static const Pairing<entity::OrderHistoryItem, table::OrderHistoryItem> line(Rules{});
  static const Pairing<entity::OrderHistoryKitchenMemo, table::OrderHistoryKitchenMemo> memo(
      Rules{});
  static const Pairing<entity::OrderHistoryDiscount, table::OrderHistoryDiscount> discount(Rules{});
  api::v1::OrderData::Content content = envelope(false);
  for (const auto& record : headers) {
    auto* order = content.add_orders();
    header.toWire(record, *order->mutable_orderhistory());
    for (const auto& l : record.getOrderHistoryItems())
      line.toWire(l, *order->add_orderhistoryitem());
    // Memos and discounts are not carried on the header record. They are looked up by the order's
    // date and serial, falling back to "" and 0 when the header lacks them.
    const std::string day = record.commonDate.value_or("");
    const std::int64_t serial = record.commonSerialNumber.value_or(0);
    for (const auto& m : BaseBL::orderKitchenMemoDao().findAllByOrder(day, serial))
      memo.toWire(m, *order->add_orderhistorykitchenmemo());
    for (const auto& d : BaseBL::orderHistoryDiscountDao().findAllByOrder(day, serial))
      discount.toWire(d, *order->add_orderhistorydiscount());
  }
  return content;
}

void OrderSyncService::uploadOrderDataDone(const api::v1::OrderData::Content& echo) {
  OrderBL& orders = OrderBL::instance();
  // All sync marks from this echo are committed together at the end.
  sqlite::Transaction transaction(posDatabaseSlot.get().database());
  for (const auto& order : echo.orders()) {
    const auto& h = order.orderhistory();
    // When the header's sync returns false, that order's lines, memos and discounts are skipped.
    if (!orders.syncOrderHistory(h.commondate(), h.commonserialnumber(), h.lastrevisiondatetime(),
                                 h.serverlastrevisiondatetime()))
      continue;
    for (const auto& l : order.orderhistoryitem())
      orders.syncOrderHistoryItem(h.commondate(), h.commonserialnumber(), l.itemserialnumber(),
                                  l.lastrevisiondatetime());
    for (const auto& m : order.orderhistorykitchenmemo())
      orders.syncOrderHistoryKitchenMemo(h.commondate(), h.commonserialnumber(),
                                         m.itemserialnumber(), m.kitchenmemoserialnumber(),
                                         m.lastrevisiondatetime());
    for (const auto& d : order.orderhistorydiscount())
      orders.syncOrderHistoryDiscount(h.commondate(), h.commonserialnumber(),
                                      d.lastrevisiondatetime());
  }
  transaction.commit();
}

std::optional<api::v1::OrderData::Content> OrderSyncService::deletingOrderData() {
  const auto deletions = OrderBL::instance().getOrderHistoryDeletionsToUpload();
  if (deletions.empty()) return std::nullopt;
  api::v1::OrderData::Content content = envelope(true);
  for (const auto& deletion : deletions) {
    // The id is split at its underscores. For example, "D_17_3" gives commondate "D" and serial
    // 17. An id without "_" sends the whole id as the date and leaves the serial at 0, and a
    // non-numeric second part also gives 0.
    const std::string_view id = deletion.id;
    const auto cut = id.find('_');
    auto* header = content.add_orders()->mutable_orderhistory();
    header->set_commondate(std::string(id.substr(0, cut)));
    if (cut != std::string_view::npos) {
      std::string_view rest = id.substr(cut + 1);
      rest = rest.substr(0, rest.find('_'));  // the second part
      header->set_commonserialnumber(static_cast<std::int32_t>(serialOf(rest)));
    }
    header->set_isfinalized(deletion.finalizedYn);
  }
  return content;
}

void OrderSyncService::deleteOrderDataDone(const api::v1::OrderData::Content& echo) {
  OrderBL& orders = OrderBL::instance();
  std::string deleted;
  // One transaction for the marks; a printing failure keeps those made before it.
  sqlite::Transaction transaction(posDatabaseSlot.get().database());
  try {
    for (const auto& order : echo.orders()) {
      const auto& h = order.orderhistory();
      // The date and serial are rejoined, so "D" and 17 become "D_17". The key is used for the
      // lookup, for the deletion mark, and for the event text.
      const std::string key = h.commondate() + "_" + std::to_string(h.commonserialnumber());
      deleted += key + " ";
      std::optional<OrderCheck> check = orders.getOrderByOrderHId(key);
      // A finalized order prints its check only at a printing point and only outside the four
      // finished sections. An unfinalized order prints cancel tickets whenever the order is found.
      if (h.isfinalized()) {
        if (OperationBL::instance().isOrderPrintingPoint() && check &&
            !finishedSection(check->businessSectionCode)) {
          // Every line counts as new.
          check->oldOrderHistoryItems.clear();
          _printOrderCheck(*check);
        }
      } else if (check) {
        _printOrderCancel(*check);
      }
      // Each echoed order is marked deleted whether or not anything was printed.
      orders.syncOrderHistoryDeletion(key);
    }
  } catch (...) {
    transaction.commit();
    // The error is passed on after the commit, so the event below is not sent for this batch.
    throw;
  }
  transaction.commit();
  // Lists the keys with spaces between them, for example "Order deleted: D_17 D_18 ".
  Pelmo::sendEvent("order", Json("Order deleted: " + deleted));
}

void OrderSyncService::_printOrderCheck(OrderCheck& check) {
  OperationBL& operation = OperationBL::instance();
  OrderPrinting& printing = OrderPrinting::current();
  order::Order binder;
  // The changed-only setting is read at most once and shared by the bill and the kitchen ticket.
  // The bill binds with the last flag false; the kitchen ticket binds with it true.
  std::optional<bool> changedOnly;
  if (operation.isPrintBill()) {
    changedOnly = operation.printBillChangedItem();
    binder.createBindOrderData(check, false, *changedOnly, false);
    if (std::optional<Json> bill = printing.makeOrderBill()) printing.receiptPrint(*bill, true);
  }
  if (operation.isPrintOrder()) {
    if (!changedOnly) changedOnly = operation.printBillChangedItem();
    binder.createBindOrderData(check, false, *changedOnly, true);
    if (std::optional<Json> ticket = printing.makeOrderSummary()) printing.kitchenPrint(*ticket);
  }
  // Runs even when neither the bill nor the kitchen ticket was enabled.
  printing.nextPrint();
}

void OrderSyncService::_printOrderCancel(OrderCheck& check) {
  OperationBL& operation = OperationBL::instance();
  OrderPrinting& printing = OrderPrinting::current();
  order::Order binder;
  if (operation.isPrintBill()) {
    // The second argument `true` binds the data as a cancellation, and the changed-only setting is
    // not used for it.
    binder.createBindOrderData(check, true, false, false);
    if (std::optional<Json> bill = printing.makeOrderBill()) printing.receiptPrint(*bill, true);
  }
  if (operation.isPrintOrder()) {
    binder.createBindOrderData(check, true, false, false);
    if (std::optional<Json> ticket = printing.makeOrderSummary()) printing.kitchenPrint(*ticket);
  }
  printing.nextPrint();
}

asio::awaitable<void> OrderSyncService::putOrder() {
  // The answer map returned by the client is discarded.
  co_await gRpcClient().putOrder();
}

asio::awaitable<void> OrderSyncService::deleteOrder() {
  co_await gRpcClient().deleteOrder();
}

// ---- the server client's calls

asio::awaitable<Json> GRpcClient::putOrder() {
  // The pass is held for the whole call, including the database update after the reply.
  auto pass = co_await gates_.putOrder.enter();
  std::optional<api::v1::OrderData::Content> content = orderSync_.updatingOrderData();
  if (!content) co_return nothingTo("No orders to put");
  TLog::d(kTag, "+++ Put order >>>");
  api::v1::OrderData request;
  *request.mutable_common() = createCommon("g00.order.v1", "order.putOrder");
  *request.mutable_content() = std::move(*content);
  // `send` carries its own copy of the request, so every call made through it sends the same
  // message.
  std::function<asio::awaitable<api::v1::OrderData>()> send = [this, request] {
    return call(&api::v1::OrderService::Stub::PutOrder, request);
  };
  const api::v1::OrderData reply = co_await tryRequest(send);
  Json answer = answerMap(reply.common());
  // Any other code leaves the local rows without their sync marks.
  if (reply.common().rescode() == "00") {
    orderSync_.uploadOrderDataDone(reply.content());
    TLog::d(kTag, "+++ Put order >>> SUCCESS");
  } else {
    TLog::e(kTag, "+++ Put order >>> FAIL");
  }
  co_return answer;
}

asio::awaitable<Json> GRpcClient::deleteOrder() {
  // Same flow as `putOrder`, but with its own gate and the deletion payload.
  auto pass = co_await gates_.deleteOrder.enter();
  std::optional<api::v1::OrderData::Content> content = orderSync_.deletingOrderData();
  if (!content) co_return nothingTo("No orders to delete");
  TLog::d(kTag, "+++ Delete order >>>");
  api::v1::OrderData request;
  *request.mutable_common() = createCommon("g00.order.v1", "order.deleteOrder");
  *request.mutable_content() = std::move(*content);
  std::function<asio::awaitable<api::v1::OrderData>()> send = [this, request] {
    return call(&api::v1::OrderService::Stub::DeleteOrder, request);
  };
  const api::v1::OrderData reply = co_await tryRequest(send);
  Json answer = answerMap(reply.common());
  if (reply.common().rescode() == "00") {
    // Printing and the deletion marks happen only after the server accepts the batch.
    orderSync_.deleteOrderDataDone(reply.content());
    TLog::d(kTag, "+++ Delete order >>> SUCCESS");
  } else {
    TLog::e(kTag, "+++ Delete order >>> FAIL");
  }
  co_return answer;
}

}  // namespace pelmo
