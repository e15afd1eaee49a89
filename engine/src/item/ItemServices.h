// What the item domain asks of the outside world: the back office's item, item-group and
// picture calls, and the object store's picture download. Each is a small interface with a
// process-wide slot, so the real clients (over gRPC and S3) and test peers can stand
// behind it.
//
// Until a real client is installed the slots hold stand-ins that fail every call with a
// clear error. Calls are coroutines on the engine thread; arguments are taken by value.
// Server refusals are raised as GRpcException; any other error passes through as it is.
// Slots: engine thread only.
#pragma once

#include <asio.hpp>
#include <memory>
#include <optional>
#include <string>

#include "Database/Entity/Item.h"
#include "Database/Entity/ItemGroup.h"

namespace pelmo::item {

class CatalogServer {
 public:
  virtual ~CatalogServer() = default;

  // Saves the item for the store; answers the item's server id.
  virtual asio::awaitable<std::string> saveItem(entity::Item item, std::string storeId) = 0;
  virtual asio::awaitable<void> deleteItem(entity::Item item, std::string storeId) = 0;
  // Saves the group for the store; answers the group's server id.
  virtual asio::awaitable<std::string> saveItemGroup(entity::ItemGroup group,
                                                     std::string storeId) = 0;
  virtual asio::awaitable<void> deleteItemGroup(entity::ItemGroup group, std::string storeId) = 0;
  // Stores the picture's bytes under the object key.
  virtual asio::awaitable<void> uploadImage(std::string key, std::string fileName,
                                            std::string bytes) = 0;
  virtual asio::awaitable<void> deleteImage(std::string key) = 0;
};

class ImageStore {
 public:
  virtual ~ImageStore() = default;

  // The object's bytes; none when its ETag equals `md5` (lower-case hex of the local copy)
  // and none when the store itself reports an error (no such object among others). Other
  // failures (no connection, a broken reply) are raised.
  virtual asio::awaitable<std::optional<std::string>> downloadImage(
      std::string key, std::optional<std::string> md5) = 0;
};

// The installed implementations, never null; a caller holds its copy for the length of its
// call, so a replacement never pulls one from under a call in flight. nullptr reinstalls
// the failing stand-in.
std::shared_ptr<CatalogServer> catalogServer();
void setCatalogServer(std::shared_ptr<CatalogServer> server);
std::shared_ptr<ImageStore> imageStore();
void setImageStore(std::shared_ptr<ImageStore> store);

}  // namespace pelmo::item
