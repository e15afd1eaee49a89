#include "grpc/GRpcCatalogServer.h"

#include <utility>

#include "grpc/GRpcClient.h"

// g++ 12 reports asio's coroutine frames as freed by a mismatched delete; asio allocates
// and frees them through one pair of its own operators, so the report is false.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace pelmo {

asio::awaitable<std::string> GRpcCatalogServer::saveItem(entity::Item item, std::string storeId) {
  std::string id = co_await gRpcClient().saveItem(std::move(item), std::move(storeId));
  co_return id;
}

asio::awaitable<void> GRpcCatalogServer::deleteItem(entity::Item item, std::string storeId) {
  co_await gRpcClient().deleteItem(std::move(item), std::move(storeId));
}

asio::awaitable<std::string> GRpcCatalogServer::saveItemGroup(entity::ItemGroup group,
                                                              std::string storeId) {
  std::string id = co_await gRpcClient().saveItemGroup(std::move(group), std::move(storeId));
  co_return id;
}

asio::awaitable<void> GRpcCatalogServer::deleteItemGroup(entity::ItemGroup group,
                                                         std::string storeId) {
  co_await gRpcClient().deleteItemGroup(std::move(group), std::move(storeId));
}

asio::awaitable<void> GRpcCatalogServer::uploadImage(std::string key, std::string fileName,
                                                     std::string bytes) {
  co_await gRpcClient().uploadImage(std::move(key), std::move(fileName), std::move(bytes));
}

asio::awaitable<void> GRpcCatalogServer::deleteImage(std::string key) {
  co_await gRpcClient().deleteImage(std::move(key));
}

}  // namespace pelmo
