#include "Database/BusinessLogic/OrderSyncClient.h"

#include "grpc/GRpcClient.h"

namespace pelmo {
namespace {

OrderSyncClient* installed = nullptr;

}  // namespace

OrderSyncClient& OrderSyncClient::current() {
  // By default the pushes go to the back office through the server client.
  return installed ? *installed : gRpcClient().orderSyncService();
}

OrderSyncClient* OrderSyncClient::install(OrderSyncClient* client) {
  OrderSyncClient* previous = installed;
  installed = client;
  return previous;
}

}  // namespace pelmo
