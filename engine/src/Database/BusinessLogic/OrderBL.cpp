/*
 * Saves, reads, deletes and uploads orders in the POS database: an order header with its lines,
 * kitchen memos, discounts and cancel records, plus the process state of the order's table.
 * saveOrder runs as one transaction. It gives a new order a common id, writes the header,
 * renumbers the lines from 1 and repoints their cancel and upper references, replaces each line's
 * memos, keeps or drops the discounts and opens the table. The deleters remove dependent rows
 * before the header and, when order sync is on, leave a deletion marker. pushOrders and
 * pushDeletions send pending rows through OrderSyncClient, and the sync hooks mark the rows once
 * the server has them.
 */
#include "Database/BusinessLogic/OrderBL.h"

#include <algorithm>
#include <map>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/OrderSyncClient.h"
#include "Database/Dao/CommonIdDao.h"
#include "Database/Dao/OrderHistoryCancelItemDao.h"
#include "Database/Dao/OrderHistoryDao.h"
#include "Database/Dao/OrderHistoryDeletionDao.h"
#include "Database/Dao/OrderHistoryDiscountDao.h"
#include "Database/Dao/OrderHistoryItemDao.h"
#include "Database/Dao/OrderHistoryKitchenMemoDao.h"
#include "Database/Dao/TableDao.h"
#include "Database/Dao/TableProcessDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Model/OrderLookups.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Transaction.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Util/Clock.h"
#include "Util/CommonUtil.h"
#include "Util/ProcessValues.h"
#include "Util/TLog.h"

namespace pelmo {
namespace {

constexpr std::string_view kTag = "OrderBL";

// Every transaction here opens on the connection of the database held in posDatabaseSlot.
sqlite::Connection& posConnection() {
  return posDatabaseSlot.get().database();
}

// Builds the key "date_serial"; a date D and serial 7 give "D_7". syncOrderHistoryDiscount uses it
// to find the discount row.
std::string orderId(const std::string& commonDate, std::int64_t commonSerialNumber) {
  return commonDate + "_" + std::to_string(commonSerialNumber);
}

// A missing value counts as 0, and the sign flips through MonetaryCalculator: -2 becomes 2.
double negated(const std::optional<double>& value) {
  return MonetaryCalculator(value.value_or(0)).multiply(-1).getValue();
}

}  // namespace

// One OrderBL per process, created on first use.
OrderBL& OrderBL::instance() {
  static OrderBL bl;
  return bl;
}

// ---- saving

OrderCheck OrderBL::createNewOrderCheck(const std::string& tableId,
                                        const std::string& businessSection,
                                        const BaseBL_OPR_TP_CD& operationType) {
  // The check has no id yet, and saveOrder assigns its common id on the first save.
  OrderCheck check;
  check.orderHistory->tableId = tableId;
  check.setOperationTypeCode(operationType.getCode());
  check.setBusiSection(businessSection);
  return check;
}

entity::CommonId OrderBL::_getNewCommonId() {
  // The next serial is one above the highest stored for the common date: 41 gives 42. With no row
  // for that date, getCommonSerialNumber() supplies the serial. The number is inserted at once,
  // inside the caller's transaction.
  const std::string commonDate = BasBL::instance().getCommonDate();
  const std::optional<entity::CommonId> highest = commonIdDao().findHighestByDate(commonDate);
  entity::CommonId number;
  number.commonDate = commonDate;
  number.commonSerialNumber =
      highest ? highest->commonSerialNumber.value_or(0) + 1 : getCommonSerialNumber();
  number.createId();
  commonIdDao().insertOne(number);
  return number;
}

OrderCheck& OrderBL::saveOrder(OrderCheck& check) {
  // Every write below belongs to this transaction. A throw before the commit leaves it
  // uncommitted.
  sqlite::Transaction transaction(posConnection());
  entity::OrderHistory& header = *check.orderHistory;
  // A missing or empty id marks a new order. Only then are the common id attached and the
  // operation type and business section copied from the check to the header.
  if (!header.id || header.id->empty()) {
    check.addCommonIdToOrder(_getNewCommonId());
    header.operationTypeCode = check.operationTypeCode;
    header.businessSectionCode = check.businessSectionCode;
  }
  // The pointer list is copied before addMemoAboutChangedList runs, so the loops below work on the
  // lines as listed at this point.
  const std::vector<OrderCheck::LinePtr> lines = check.currentOrderItemList;
  check.addMemoAboutChangedList();

  header.createId();
  header.updateTime();
  _insertOrReplaceOrderHistory(header);
  const std::string& commonDate = *header.commonDate;
  const std::int64_t commonSerialNumber = header.commonSerialNumber.value_or(0);

  const std::vector<entity::OrderHistoryItem> stored = header.getOrderHistoryItemsForPayment();
  // When there are now fewer lines than stored rows, all stored rows are deleted first, so a
  // dropped line cannot linger under its old number. Otherwise the rewritten lines overwrite the
  // rows by id.
  if (lines.size() < stored.size()) orderHistoryItemDao().deleteAll(stored);

  // Maps each line's old serial number to its new position, counted from 1. Old numbers 3, 5 and 9
  // become 1, 2 and 3, so a line that cancelled 5 now points at 2. A duplicated old number maps to
  // its last position.
  std::map<std::int64_t, std::int64_t> renumbered;
  std::int64_t next = 0;
  for (const OrderCheck::LinePtr& line : lines) {
    ++next;
    if (line->itemSerialNumber) renumbered.insert_or_assign(*line->itemSerialNumber, next);
  }
  // A reference to a line that is no longer in the list becomes empty.
  auto newNumber = [&](std::int64_t old) -> std::optional<std::int64_t> {
    auto found = renumbered.find(old);
    if (found == renumbered.end()) return std::nullopt;
    return found->second;
  };

  std::vector<entity::OrderHistoryItem> cancelling;
  std::int64_t n = 0;
  for (const OrderCheck::LinePtr& linePtr : lines) {
    entity::OrderHistoryItem& line = *linePtr;
    ++n;
    line.commonDate = commonDate;
    line.commonSerialNumber = commonSerialNumber;
    line.itemSerialNumber = n;
    line.createId();
    // A line that cancels another is repointed to the new number and stamped with the current
    // employee as the canceller.
    if (line.cancelSerialNumber) {
      line.cancelSerialNumber = newNumber(*line.cancelSerialNumber);
      line.cancelEmployeeId = currentEmployeeId;
    }
    // Zero or no upper number means a top-level line, which is left as it is.
    if (line.upperItemSerialNumber.value_or(0) != 0)
      line.upperItemSerialNumber = newNumber(*line.upperItemSerialNumber);
    line.storeTerminalId = currentStoreTerminalId;
    line.updateTime();
    _insertOrReplaceOrderHistoryItem(line);
    // A negative line with a cancel reference is copied under the cancelled line's number and
    // queued for a cancel record. A reference emptied by the renumbering falls to the warning.
    if (line.quantity.value_or(0) < 0) {
      if (line.cancelSerialNumber) {
        entity::OrderHistoryItem copy = line;
        copy.itemSerialNumber = line.cancelSerialNumber;
        copy.createId();
        cancelling.push_back(std::move(copy));
      } else {
        // Without the line it cancels there is no key to record the cancel under.
        TLog::w(kTag, "cancelling line " + *line.id + " names no line");
      }
    }

    // Memos are looked up by the line's new number, deleted and rewritten with serials counted
    // from 0, so a memo removed from the line does not survive the save.
    std::vector<entity::OrderHistoryKitchenMemo> oldMemos =
        orderKitchenMemoDao().findAllByOrderItem(commonDate, commonSerialNumber, n);
    orderKitchenMemoDao().deleteAll(oldMemos);
    std::size_t memoCount = 0;
    if (line.orderHistoryKitchenMemoList) {
      std::int64_t memoNumber = 0;
      for (entity::OrderHistoryKitchenMemo& memo : *line.orderHistoryKitchenMemoList) {
        memo.commonDate = commonDate;
        memo.commonSerialNumber = commonSerialNumber;
        memo.itemSerialNumber = n;
        memo.kitchenMemoSerialNumber = memoNumber++;
        memo.createId();
        memo.updateTime();
        _insertOrReplaceOrderHistoryKitchenMemo(memo);
      }
      memoCount = line.orderHistoryKitchenMemoList->size();
    }
    TLog::d(kTag, "orderHistoryKitchenMemoList ::: " + std::to_string(memoCount));
  }

  // The list is copied because the loop erases from check.orderHistoryDiscounts.
  const std::vector<OrderCheck::DiscountPtr> discounts = check.orderHistoryDiscounts;
  for (const OrderCheck::DiscountPtr& discount : discounts) {
    TLog::d(kTag, discount->toString());
    // A discount is kept only if it has an amount and the balance, read again for each discount,
    // is not negative. A kept discount gets serial 0 and the header id. Any other is removed from
    // the check and deleted from the database.
    const double balance = check.getBalance();
    discount->commonDate = commonDate;
    discount->commonSerialNumber = commonSerialNumber;
    discount->id = header.id;
    if (discount->discountAmount && balance >= 0) {
      discount->discountSerialNumber = 0;
      discount->updateTime();
      _insertOrReplaceOrderHistoryDiscount(*discount);
    } else {
      TLog::d(kTag, "orderHistoryDiscount :: " + discount->toString());
      auto& kept = check.orderHistoryDiscounts;
      kept.erase(std::remove(kept.begin(), kept.end(), discount), kept.end());
      orderHistoryDiscountDao().deleteOne(*discount);
    }
  }

  // Only for an existing table: a stored state 2 is left alone, and any other state or no state is
  // written as state 1, not VIP.
  if (header.tableId && header.getTable()) {
    const auto state = tableProcessDao().findById(*header.tableId);
    if (!state || state->tableProcessStateCode != 2) {
      entity::TableProcess open;
      open.tableId = header.tableId;
      open.tableProcessStateCode = 1;
      open.vipYn = false;
      _insertOrReplaceTableProcess(open);
    }
  }

  // Cancel records are written last, from the copies queued in the line loop.
  _insertOrdercancelItem(cancelling);
  transaction.commit();
  return check;
}

// Stamps each line's time and inserts or updates it, all in one transaction.
void OrderBL::updateOrderItem(std::vector<entity::OrderHistoryItem> lines) {
  sqlite::Transaction transaction(posConnection());
  for (entity::OrderHistoryItem& line : lines) {
    line.updateTime();
    _insertOrReplaceOrderHistoryItem(line);
  }
  transaction.commit();
}

std::vector<entity::OrderHistoryItem> OrderBL::_getOrderItemPaidSnoListToInit(
    const std::string& commonDate, std::int64_t commonSerialNumber,
    std::int64_t menuPaymentSerialNumber) {
  return orderHistoryItemDao().findAllPaid(commonDate, commonSerialNumber,
                                           menuPaymentSerialNumber);
}

// Lines paid under the given payment serial get their payment serial and payment flag cleared,
// then are written back.
void OrderBL::initOrderItemPaidSno(const std::string& commonDate, std::int64_t commonSerialNumber,
                                   std::int64_t menuPaymentSerialNumber) {
  std::vector<entity::OrderHistoryItem> lines =
      _getOrderItemPaidSnoListToInit(commonDate, commonSerialNumber, menuPaymentSerialNumber);
  for (entity::OrderHistoryItem& line : lines) {
    line.menuPaymentSerialNumber = 0;
    line.menuPaymentYn = 0;
  }
  updateOrderItem(std::move(lines));
}

void OrderBL::_updatePaymentInitiator(const std::string& commonDate,
                                      std::int64_t commonSerialNumber) {
  // A payment counts as live when its cancel serial is missing or empty. With a live payment, this
  // terminal becomes the initiator only if there is none yet. With none live, including an empty
  // list, the initiator is cleared only if it is this terminal. The header is written only when it
  // changes.
  std::optional<entity::OrderHistory> header =
      orderHistoryDao().findByKey(commonDate, commonSerialNumber);
  if (!header) return;
  const auto payments =
      OrderLookups::standard().getOrderSalesAccountHistoryList(commonDate, commonSerialNumber);
  const bool paying = std::any_of(payments.begin(), payments.end(), [](const auto& payment) {
    return !payment.cancelSerialNumber || payment.cancelSerialNumber->empty();
  });
  if (paying) {
    if (header->paymentInitiatorId) return;
    header->paymentInitiatorId = currentStoreTerminalId;
  } else {
    if (header->paymentInitiatorId != currentStoreTerminalId) return;
    header->paymentInitiatorId.reset();
  }
  header->updateTime();
  orderHistoryDao().updateOne(*header);
}

// The arguments are taken by value because the coroutine can outlive the caller's references. The
// push runs after the local update.
asio::awaitable<void> OrderBL::updatePaymentInitiator(std::string commonDate,
                                                      std::int64_t commonSerialNumber) {
  _updatePaymentInitiator(commonDate, commonSerialNumber);
  co_await pushOrders();
}

// ---- queries

std::optional<OrderCheck> OrderBL::getOrderByOrderHId(const std::string& orderId) {
  std::optional<entity::OrderHistory> header = orderHistoryDao().findById(orderId);
  if (!header) return std::nullopt;
  // The header moves into a shared pointer owned by the check, and its lines are then loaded into
  // it.
  OrderCheck check(std::make_shared<entity::OrderHistory>(std::move(*header)));
  check.setCurrentOrderItemList();
  return check;
}

std::optional<entity::OrderHistory> OrderBL::getOrderHistory(const std::string& orderId) {
  return orderHistoryDao().findById(orderId);
}

std::vector<entity::OrderHistory> OrderBL::getOrderHistoryByTableId(const std::string& tableId) {
  return orderHistoryDao().findAllByTableId(tableId);
}

std::vector<entity::OrderHistory> OrderBL::getOrderHListByCondition(
    const std::string& tableId, const std::string& commonDate) {
  return orderHistoryDao().findAllByDateTableId(commonDate, tableId);
}

// ---- deletion

void OrderBL::deleteOrderRows(const entity::OrderHistory& header) {
  // A missing date reads as "" and a missing serial as 0.
  const std::string commonDate = header.commonDate.value_or("");
  const std::int64_t serial = header.commonSerialNumber.value_or(0);
  orderHistoryItemDao().deleteAll(orderHistoryItemDao().findAllByOrder(commonDate, serial));
  orderHistoryDiscountDao().deleteAll(orderHistoryDiscountDao().findAllByOrder(commonDate, serial));
  orderKitchenMemoDao().deleteAll(orderKitchenMemoDao().findAllByOrder(commonDate, serial));
  orderHistoryCancelItemDao().deleteAll(
      orderHistoryCancelItemDao().findAllByOrder(commonDate, serial));
  // The header is still stored here, so a count of 1 means this is the table's only order. The
  // table state is removed only when both the table and its state row exist.
  if (header.tableId && getOrderHistoryByTableId(*header.tableId).size() == 1) {
    const auto table = tableDao().findById(*header.tableId);
    const auto state = tableProcessDao().findById(*header.tableId);
    if (table && state) tableProcessDao().deleteOne(*state);
  }
}

// An unknown id returns false without committing. Otherwise the result says whether a deletion
// marker was written: none for a deletion that came from sync, and none while order sync is off.
bool OrderBL::deleteOrder(const std::string& orderId, bool bySync) {
  sqlite::Transaction transaction(posConnection());
  const std::optional<entity::OrderHistory> header = orderHistoryDao().findById(orderId);
  if (!header) {
    TLog::e(kTag, "deleteOrder, OrderHistory is null");
    return false;
  }
  deleteOrderRows(*header);
  orderHistoryDao().deleteOne(*header);
  const bool record = !bySync && OperationBL::instance().useOrderSync();
  if (record) insertOrUpdateOrderHistoryDeletion(orderId, false);
  transaction.commit();
  return record;
}

bool OrderBL::deleteOrderCheck(const OrderCheck& check) {
  // A check without an id was never saved, so it returns false before opening a transaction.
  if (!check.orderHistory->id) return false;
  sqlite::Transaction transaction(posConnection());
  const std::optional<entity::OrderHistory> header =
      orderHistoryDao().findById(*check.orderHistory->id);
  if (!header) return false;
  deleteOrderRows(*header);
  // With no sales account history, the common id is released as well. An order with a payment
  // history keeps its number.
  if (header->getSalesAccountHistories().empty() && header->commonDate &&
      header->commonSerialNumber) {
    if (auto number = commonIdDao().findByKey(*header->commonDate, *header->commonSerialNumber))
      commonIdDao().deleteOne(*number);
  }
  orderHistoryDao().deleteOne(*header);
  const bool record = OperationBL::instance().useOrderSync();
  if (record) insertOrUpdateOrderHistoryDeletion(*header->id, false);
  transaction.commit();
  return record;
}

// A new marker is stored unsynchronised with state "00". An existing one only gets its finalized
// flag and time updated.
void OrderBL::insertOrUpdateOrderHistoryDeletion(const std::string& orderId, bool finalized) {
  std::optional<entity::OrderHistoryDeletion> marker = orderHistoryDeletionDao().findById(orderId);
  if (!marker) {
    entity::OrderHistoryDeletion record(orderId);
    record.finalizedYn = finalized;
    record.synchronizedYn = false;
    record.stateCode = "00";
    record.updateTime();
    orderHistoryDeletionDao().insertOne(record);
    return;
  }
  marker->finalizedYn = finalized;
  marker->updateTime();
  orderHistoryDeletionDao().updateOne(*marker);
}

// ---- pushes

asio::awaitable<void> OrderBL::pushOrders() {
  // With order sync off nothing is sent. A failed upload is only logged and is never raised to the
  // caller.
  if (!OperationBL::instance().useOrderSync()) co_return;
  std::optional<std::string> failure;
  try {
    co_await OrderSyncClient::current().putOrder();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  // The orders stay marked as not uploaded, so the next push sends them again.
  if (failure) TLog::e(kTag, "putOrder failed, left for the next push", *failure);
}

asio::awaitable<void> OrderBL::pushDeletions() {
  // With order sync off nothing is sent, and a failure is only logged.
  if (!OperationBL::instance().useOrderSync()) co_return;
  std::optional<std::string> failure;
  try {
    co_await OrderSyncClient::current().deleteOrder();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  // The deletion records stay not uploaded, so the next push sends them again.
  if (failure) TLog::e(kTag, "deleteOrder push failed, left for the next push", *failure);
}

// ---- upload hooks

std::vector<entity::OrderHistory> OrderBL::getOrderHistoriesToUpload() {
  // Returns the unsynchronised headers that the sync client uploads.
  return orderHistoryDao().findAllNotSynced();
}

std::vector<entity::OrderHistoryDeletion> OrderBL::getOrderHistoryDeletionsToUpload() {
  // Returns the unsynchronised deletion markers that the sync client uploads.
  return orderHistoryDeletionDao().findAllNotSynced();
}

bool OrderBL::syncOrderHistory(const std::string& commonDate, std::int64_t commonSerialNumber,
                               const std::string& uploadedRevision,
                               const std::string& serverRevision) {
  std::optional<entity::OrderHistory> header =
      orderHistoryDao().findByKey(commonDate, commonSerialNumber);
  // The row is marked only if its stamp still equals the uploaded one. A change saved during the
  // upload leaves it unsynchronised so the next push sends it again. The server revision then
  // becomes the stored stamp.
  if (!header || header->lastRevisionDatetime.value_or("") != uploadedRevision) return false;
  header->synchronizedYn = true;
  header->lastRevisionDatetime = serverRevision;
  orderHistoryDao().updateOne(*header);
  return true;
}

void OrderBL::syncOrderHistoryItem(const std::string& commonDate, std::int64_t commonSerialNumber,
                                   std::int64_t itemSerialNumber, const std::string& revision) {
  // The id is built from the same three keys that saveOrder uses. A missing row is ignored, and
  // only the revision changes.
  entity::OrderHistoryItem key;
  key.commonDate = commonDate;
  key.commonSerialNumber = commonSerialNumber;
  key.itemSerialNumber = itemSerialNumber;
  key.createId();
  std::optional<entity::OrderHistoryItem> line = orderHistoryItemDao().findById(*key.id);
  if (!line) return;
  line->lastRevisionDatetime = revision;
  orderHistoryItemDao().updateOne(*line);
}

void OrderBL::syncOrderHistoryKitchenMemo(const std::string& commonDate,
                                          std::int64_t commonSerialNumber,
                                          std::int64_t itemSerialNumber,
                                          std::int64_t kitchenMemoSerialNumber,
                                          const std::string& revision) {
  // The memo id comes from the four keys set as in saveOrder. A missing memo is ignored.
  entity::OrderHistoryKitchenMemo key;
  key.commonDate = commonDate;
  key.commonSerialNumber = commonSerialNumber;
  key.itemSerialNumber = itemSerialNumber;
  key.kitchenMemoSerialNumber = kitchenMemoSerialNumber;
  key.createId();
  std::optional<entity::OrderHistoryKitchenMemo> memo = orderKitchenMemoDao().findById(*key.id);
  if (!memo) return;
  memo->lastRevisionDatetime = revision;
  orderKitchenMemoDao().updateOne(*memo);
}

void OrderBL::syncOrderHistoryDiscount(const std::string& commonDate,
                                       std::int64_t commonSerialNumber,
                                       const std::string& revision) {
  // A missing discount row is ignored.
  std::optional<entity::OrderHistoryDiscount> discount =
      orderHistoryDiscountDao().findById(orderId(commonDate, commonSerialNumber));
  if (!discount) return;
  discount->lastRevisionDatetime = revision;
  orderHistoryDiscountDao().updateOne(*discount);
}

void OrderBL::syncOrderHistoryDeletion(const std::string& orderId) {
  // Only the synchronised flag changes, and a missing marker is ignored.
  std::optional<entity::OrderHistoryDeletion> marker = orderHistoryDeletionDao().findById(orderId);
  if (!marker) return;
  marker->synchronizedYn = true;
  orderHistoryDeletionDao().updateOne(*marker);
}

// ---- single writers

void OrderBL::_insertOrReplaceOrderHistory(const entity::OrderHistory& header) {
  // A missing id is looked up as "", and the row is inserted when no row with that id exists.
  if (orderHistoryDao().existsById(header.id.value_or("")))
    orderHistoryDao().updateOne(header);
  else
    orderHistoryDao().insertOne(header);
}

void OrderBL::_insertOrReplaceOrderHistoryItem(const entity::OrderHistoryItem& line) {
  if (orderHistoryItemDao().existsById(line.id.value_or("")))
    orderHistoryItemDao().updateOne(line);
  else
    orderHistoryItemDao().insertOne(line);
}

void OrderBL::_insertOrReplaceOrderHistoryKitchenMemo(const entity::OrderHistoryKitchenMemo& memo) {
  if (orderKitchenMemoDao().existsById(memo.id.value_or("")))
    orderKitchenMemoDao().updateOne(memo);
  else
    orderKitchenMemoDao().insertOne(memo);
}

void OrderBL::_insertOrReplaceOrderHistoryDiscount(const entity::OrderHistoryDiscount& discount) {
  if (orderHistoryDiscountDao().existsById(discount.id.value_or("")))
    orderHistoryDiscountDao().updateOne(discount);
  else
    orderHistoryDiscountDao().insertOne(discount);
}

void OrderBL::_insertOrReplaceTableProcess(const entity::TableProcess& state) {
  // The table process row is keyed by the table id.
  if (tableProcessDao().findById(state.tableId.value_or("")))
    tableProcessDao().updateOne(state);
  else
    tableProcessDao().insertOne(state);
}

// Writes one record per negative line, with quantity and supply amounts negated to positive:
// quantity -2 is recorded as 2. A missing menu discount is stored as 0. The order date is parsed
// from the line's revision stamp and the cancel date is now. The key is the cancelled line's
// number, and an existing record with the same id is never overwritten, so saving again adds no
// duplicate.
void OrderBL::_insertOrdercancelItem(const std::vector<entity::OrderHistoryItem>& lines) {
  for (const entity::OrderHistoryItem& line : lines) {
    if (line.quantity.value_or(0) >= 0) continue;
    entity::OrderHistoryCancelItem cancelled;
    cancelled.commonDate = line.commonDate;
    cancelled.commonSerialNumber = line.commonSerialNumber;
    cancelled.itemSerialNumber = line.itemSerialNumber;
    cancelled.storeTerminalId = line.storeTerminalId;
    cancelled.itemId = line.itemId;
    cancelled.price = line.price;
    cancelled.discountSectionCode = line.discountSectionCode;
    cancelled.quantity = negated(line.quantity);
    cancelled.supplyValue = negated(line.supplyValue);
    cancelled.supplyAmount = negated(line.supplyAmount);
    cancelled.menuDiscountAmount = line.menuDiscountAmount.value_or(0);
    cancelled.cancelReason = line.cancelReason;
    cancelled.cancelEmployeeId = line.cancelEmployeeId;
    cancelled.cancelDate = Clock::current().now();
    cancelled.orderDate = CommonUtil::convertStringToDate(line.lastRevisionDatetime);
    cancelled.createId();
    const auto found = orderHistoryCancelItemDao().findById(*cancelled.id);
    TLog::d(kTag, std::string("orderHistoryCancelItemDao.getKey(orderHistoryCancelItem); ::: ") +
                      (found ? *found->id : "null"));
    if (!found) orderHistoryCancelItemDao().insertOne(cancelled);
  }
}

}  // namespace pelmo
