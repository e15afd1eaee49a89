// The order business logic: stores open orders (number, header, lines with their kitchen
// memos, the order discount, the table state and the cancelled lines), loads, lists and
// deletes them, and offers the hooks through which the order sync reads and marks uploads.
//
// Every writer runs its writes in one SQLite transaction (a savepoint inside a caller's
// transaction), so a failure leaves no half-written order; the error reaches the caller.
// Writers never talk to the server: a caller pushes with `pushOrders` / `pushDeletions`
// after its own transaction is committed, and a failed push is logged and left to the
// next push (the rows stay marked as not uploaded). The order check's lookups are the
// engine's standard ones. Engine thread only; DatabaseNotOpen while no POS database is open.
#pragma once

#include <asio.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/BaseBL_OPR_TP_CD.h"
#include "Database/Entity/CommonId.h"
#include "Database/Entity/OrderHistory.h"
#include "Database/Entity/OrderHistoryDeletion.h"
#include "Database/Entity/OrderHistoryDiscount.h"
#include "Database/Entity/OrderHistoryItem.h"
#include "Database/Entity/OrderHistoryKitchenMemo.h"
#include "Database/Entity/TableProcess.h"
#include "Database/Model/OrderCheck.h"

namespace pelmo {

class OrderBL : public BaseBL {
 public:
  static OrderBL& instance();

  // ---- saving
  // Writes the check: a new order first draws its number. Returns the same check.
  OrderCheck& saveOrder(OrderCheck& check);
  OrderCheck createNewOrderCheck(const std::string& tableId, const std::string& businessSection,
                                 const BaseBL_OPR_TP_CD& operationType);
  // The business day's next order number, stored at once.
  entity::CommonId _getNewCommonId();
  void updateOrderItem(std::vector<entity::OrderHistoryItem> lines);
  void initOrderItemPaidSno(const std::string& commonDate, std::int64_t commonSerialNumber,
                            std::int64_t menuPaymentSerialNumber);
  std::vector<entity::OrderHistoryItem> _getOrderItemPaidSnoListToInit(
      const std::string& commonDate, std::int64_t commonSerialNumber,
      std::int64_t menuPaymentSerialNumber);
  // Marks this terminal as the one paying the order while it has a payment that is not
  // cancelled, clears the mark when it has none; then pushes the orders.
  asio::awaitable<void> updatePaymentInitiator(std::string commonDate,
                                               std::int64_t commonSerialNumber);
  // Records the initiator change without pushing (the write half of the above).
  void _updatePaymentInitiator(const std::string& commonDate, std::int64_t commonSerialNumber);

  // ---- queries
  // The stored order with its payable lines as current lines; none when there is no header.
  std::optional<OrderCheck> getOrderByOrderHId(const std::string& orderId);
  std::optional<entity::OrderHistory> getOrderHistory(const std::string& orderId);
  std::vector<entity::OrderHistory> getOrderHistoryByTableId(const std::string& tableId);
  std::vector<entity::OrderHistory> getOrderHListByCondition(const std::string& tableId,
                                                             const std::string& commonDate);

  // ---- deletion
  // Removes the order's rows (and the table's working state with its last order); with
  // order sync on and not `bySync`, records the deletion. Returns whether a deletion was
  // recorded for the server (then push with `pushDeletions`).
  bool deleteOrder(const std::string& orderId, bool bySync = false);
  // The same for a replaced card-terminal order; an unpaid order's number is released.
  bool deleteOrderCheck(const OrderCheck& check);
  void insertOrUpdateOrderHistoryDeletion(const std::string& orderId, bool finalized);

  // ---- pushes (after commit; order sync only; failures are logged, never thrown)
  asio::awaitable<void> pushOrders();
  asio::awaitable<void> pushDeletions();

  // ---- upload hooks
  std::vector<entity::OrderHistory> getOrderHistoriesToUpload();
  std::vector<entity::OrderHistoryDeletion> getOrderHistoryDeletionsToUpload();
  bool syncOrderHistory(const std::string& commonDate, std::int64_t commonSerialNumber,
                        const std::string& uploadedRevision, const std::string& serverRevision);
  void syncOrderHistoryItem(const std::string& commonDate, std::int64_t commonSerialNumber,
                            std::int64_t itemSerialNumber, const std::string& revision);
  void syncOrderHistoryKitchenMemo(const std::string& commonDate,
                                   std::int64_t commonSerialNumber,
                                   std::int64_t itemSerialNumber,
                                   std::int64_t kitchenMemoSerialNumber,
                                   const std::string& revision);
  void syncOrderHistoryDiscount(const std::string& commonDate, std::int64_t commonSerialNumber,
                                const std::string& revision);
  void syncOrderHistoryDeletion(const std::string& orderId);

  // ---- single writers: insert when the key is new, else update (no stamping)
  void _insertOrReplaceOrderHistory(const entity::OrderHistory& header);
  void _insertOrReplaceOrderHistoryItem(const entity::OrderHistoryItem& line);
  void _insertOrReplaceOrderHistoryKitchenMemo(const entity::OrderHistoryKitchenMemo& memo);
  void _insertOrReplaceOrderHistoryDiscount(const entity::OrderHistoryDiscount& discount);
  void _insertOrReplaceTableProcess(const entity::TableProcess& state);
  // One cancelled-line row per line of negative quantity, only the first time.
  void _insertOrdercancelItem(const std::vector<entity::OrderHistoryItem>& lines);

 private:
  OrderBL() = default;
  // The rows of an order besides its header, and the table state with its last order.
  void deleteOrderRows(const entity::OrderHistory& header);
};

}  // namespace pelmo
