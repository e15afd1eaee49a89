#include "Database/BusinessLogic/OrderSyncClient.h"

#include <stdexcept>

namespace pelmo {
namespace {

class MissingOrderSync final : public OrderSyncClient {
 public:
  asio::awaitable<void> putOrder() override {
    throw std::runtime_error("The order sync link is not available");
    co_return;
  }
  asio::awaitable<void> deleteOrder() override {
    throw std::runtime_error("The order sync link is not available");
    co_return;
  }
};

MissingOrderSync missing;
OrderSyncClient* installed = nullptr;

}  // namespace

OrderSyncClient& OrderSyncClient::current() {
  return installed ? *installed : missing;
}

OrderSyncClient* OrderSyncClient::install(OrderSyncClient* client) {
  OrderSyncClient* previous = installed;
  installed = client;
  return previous;
}

}  // namespace pelmo
