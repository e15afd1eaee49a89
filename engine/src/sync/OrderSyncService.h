// The client side of the order sync between the terminals of a store: which open orders and
// which order deletions go up, how they are packed, and what an accepted deletion does here
// (print the finished order's tickets or the cancelled order's cancel tickets, and raise the
// "order" event).
//
// The store and terminal ids are read from the settings at every call, so a terminal paired
// with another store sends under its new ids. It is also the order logic's push link
// (`OrderSyncClient`), installed as the default one: a push runs the server client's
// `putOrder` / `deleteOrder`.
//
// Owned by the server client for the life of the program. Engine thread only.
#pragma once

#include <api/v1/sync_messages.pb.h>

#include <optional>

#include "Database/BusinessLogic/OrderSyncClient.h"
#include "Database/Model/OrderCheck.h"

namespace pelmo {

class OrderSyncService final : public OrderSyncClient {
 public:
  std::optional<api::v1::OrderData::Content> updatingOrderData();
  void uploadOrderDataDone(const api::v1::OrderData::Content& echo);
  std::optional<api::v1::OrderData::Content> deletingOrderData();
  void deleteOrderDataDone(const api::v1::OrderData::Content& echo);

  void _printOrderCheck(OrderCheck& check);
  void _printOrderCancel(OrderCheck& check);

  // OrderSyncClient: the server client's calls; the answer map is not looked at.
  asio::awaitable<void> putOrder() override;
  asio::awaitable<void> deleteOrder() override;

 private:
  api::v1::OrderData::Content envelope(bool isDelete) const;
};

}  // namespace pelmo
