// The item domain's back office, served by the process-wide server client: each call goes
// to the same-named operation of GRpcClient, with its errors unchanged. Holds no state;
// engine thread only.
#pragma once

#include "item/ItemServices.h"

namespace pelmo {

class GRpcCatalogServer final : public item::CatalogServer {
 public:
  asio::awaitable<std::string> saveItem(entity::Item item, std::string storeId) override;
  asio::awaitable<void> deleteItem(entity::Item item, std::string storeId) override;
  asio::awaitable<std::string> saveItemGroup(entity::ItemGroup group, std::string storeId) override;
  asio::awaitable<void> deleteItemGroup(entity::ItemGroup group, std::string storeId) override;
  asio::awaitable<void> uploadImage(std::string key, std::string fileName,
                                    std::string bytes) override;
  asio::awaitable<void> deleteImage(std::string key) override;
};

}  // namespace pelmo
