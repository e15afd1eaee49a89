#include "item/ItemServices.h"

#include <stdexcept>

namespace pelmo::item {
namespace {

[[noreturn]] void notConnected(const char* what) {
  throw std::logic_error(std::string(what) + " is not connected in this engine build");
}

class UnconnectedServer final : public CatalogServer {
 public:
  // The co_return after the throw keeps each body a coroutine, so the error is raised when the
  // call is awaited and not when the awaitable is created.
  asio::awaitable<std::string> saveItem(entity::Item, std::string) override {
    notConnected("The back office's item service");
    co_return std::string();
  }
  asio::awaitable<void> deleteItem(entity::Item, std::string) override {
    notConnected("The back office's item service");
    co_return;
  }
  asio::awaitable<std::string> saveItemGroup(entity::ItemGroup, std::string) override {
    notConnected("The back office's item service");
    co_return std::string();
  }
  asio::awaitable<void> deleteItemGroup(entity::ItemGroup, std::string) override {
    notConnected("The back office's item service");
    co_return;
  }
  asio::awaitable<void> uploadImage(std::string, std::string, std::string) override {
    notConnected("The back office's picture service");
    co_return;
  }
  asio::awaitable<void> deleteImage(std::string) override {
    notConnected("The back office's picture service");
    co_return;
  }
};

class UnconnectedStore final : public ImageStore {
 public:
  asio::awaitable<std::optional<std::string>> downloadImage(std::string,
                                                            std::optional<std::string>) override {
    notConnected("The object store");
    co_return std::nullopt;
  }
};

// A function-local static is built on first use, so a caller in another translation unit never
// sees an unconstructed slot.
std::shared_ptr<CatalogServer>& serverSlot() {
  static std::shared_ptr<CatalogServer> slot = std::make_shared<UnconnectedServer>();
  return slot;
}

std::shared_ptr<ImageStore>& storeSlot() {
  static std::shared_ptr<ImageStore> slot = std::make_shared<UnconnectedStore>();
  return slot;
}

}  // namespace

std::shared_ptr<CatalogServer> catalogServer() {
  return serverSlot();
}

void setCatalogServer(std::shared_ptr<CatalogServer> server) {
  serverSlot() = server ? std::move(server) : std::make_shared<UnconnectedServer>();
}

std::shared_ptr<ImageStore> imageStore() {
  return storeSlot();
}

void setImageStore(std::shared_ptr<ImageStore> store) {
  storeSlot() = store ? std::move(store) : std::make_shared<UnconnectedStore>();
}

}  // namespace pelmo::item
