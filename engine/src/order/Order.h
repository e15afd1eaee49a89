// The engine's "order" domain: turns the app's cart into a stored open order, prints the
// bill and the kitchen ticket of what changed, and answers single orders, a table's orders
// and deletions.
//
// One command's writes form one SQLite transaction (older card-terminal orders removed,
// number, header, lines, memos, discount, table state, cancelled lines, pager advance): a
// failure rolls all of them back and is the answer. Pushes to the order sync and printing
// run after the commit; a failed push is logged and left to the next one, a failed print
// never fails "saveOrder". Created once by the domain registry; keeps no state between
// commands. Engine thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Database/Entity/Item.h"
#include "Database/Entity/OrderHistory.h"
#include "Database/Model/CartOrderHistoryItem.h"
#include "Database/Model/OrderCheck.h"
#include "pelmo/Domain.h"
#include "pelmo/Utils.h"

namespace pelmo::order {

class Order : public Domain, public Utils {
 public:
  Answer invoke(const std::string& method, const Json& params) override;

  // The stored and recalculated order of a cart request; an existing order is loaded and,
  // when `updatable`, changed and saved. Throws ApiException 400 for a malformed request
  // or an unknown operation type of a new order. `deletionsRecorded` (optional) tells
  // whether replaced card-terminal orders were recorded for the order sync.
  std::optional<OrderCheck> getOrderCheckFromJson(const Json& params, bool updatable = true,
                                                  bool* deletionsRecorded = nullptr);
  // The added or updated line of cart line `cart`; none when its item is unknown.
  OrderCheck::LinePtr addOrderHistoryItem(OrderCheck& check, OrderCheck::LinePtr line,
                                          const CartOrderHistoryItem& cart,
                                          std::int64_t upper = -1);
  void createBindOrderData(const OrderCheck& check, bool cancel, bool changedOnly,
                           bool kitchen);
  Json getOrderItemMap(const entity::OrderHistory& header);
  Json getOrderMap(const entity::OrderHistory& header);

 private:
  asio::awaitable<Json> saveOrder(Json params);
  asio::awaitable<Json> calculateTotal(Json params);
  Json getOrder(const Json& params);
  asio::awaitable<Json> deleteOrder(Json params);
  Json listOrders(const Json& params);

  void applyCart(OrderCheck& check, const std::vector<CartOrderHistoryItem>& lines, double x);
  void removeCatOrders(bool* deletionsRecorded);
  void submitOrder(OrderCheck& check);
  void _printOrderCheck(OrderCheck& check);
  void _printOrderCancel(OrderCheck& check);
};

}  // namespace pelmo::order
