// Test peers of the item domain's outside world: a back office that records every call and
// refuses the ones it is told to, and an object store of pictures held in memory that
// answers by ETag as a real one does. Both run on the engine thread.
#pragma once

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Util/Security.h"
#include "grpc/GRpcException.h"
#include "item/ItemServices.h"

namespace pelmo::testing {

// g++ 12 falsely reports asio's coroutine frames as freed by a mismatched delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

class BackOfficePeer : public item::CatalogServer {
 public:
  // "saveItem <id> <unit> <imageUrl>", "deleteItem <id>", "saveItemGroup <id> <name>",
  // "deleteItemGroup <id>", "uploadImage <key> <size>", "deleteImage <key>".
  std::vector<std::string> calls;
  // Methods that answer with a server refusal.
  std::set<std::string> refuse;

  asio::awaitable<std::string> saveItem(entity::Item item, std::string storeId) override {
    record("saveItem", item.itemId.value_or("-") + " " + item.itemUnit.value_or("-") + " " +
                           item.imageUrl.value_or("-") + " @" + storeId);
    co_return item.itemId ? *item.itemId : "SRV" + std::to_string(calls.size());
  }
  asio::awaitable<void> deleteItem(entity::Item item, std::string) override {
    record("deleteItem", item.itemId.value_or("-"));
    co_return;
  }
  asio::awaitable<std::string> saveItemGroup(entity::ItemGroup group, std::string) override {
    record("saveItemGroup",
           group.itemGroupId.value_or("-") + " " + group.itemGroupName.value_or("-"));
    co_return group.itemGroupId ? *group.itemGroupId : "GSRV" + std::to_string(calls.size());
  }
  asio::awaitable<void> deleteItemGroup(entity::ItemGroup group, std::string) override {
    record("deleteItemGroup", group.itemGroupId.value_or("-"));
    co_return;
  }
  asio::awaitable<void> uploadImage(std::string key, std::string, std::string bytes) override {
    record("uploadImage", key + " " + std::to_string(bytes.size()));
    co_return;
  }
  asio::awaitable<void> deleteImage(std::string key) override {
    record("deleteImage", key);
    co_return;
  }

 private:
  void record(const std::string& method, const std::string& what) {
    calls.push_back(method + " " + what);
    if (refuse.count(method)) throw GRpcException("EC0500", method + " refused");
  }
};

#pragma GCC diagnostic pop

class ObjectStorePeer : public item::ImageStore {
 public:
  explicit ObjectStorePeer(std::string scratchFile) : scratch_(std::move(scratchFile)) {}

  std::map<std::string, std::string> objects;
  int requests = 0;

  asio::awaitable<std::optional<std::string>> downloadImage(
      std::string key, std::optional<std::string> md5) override {
    ++requests;
    auto found = objects.find(key);
    if (found == objects.end()) co_return std::nullopt;  // the store's own "no such key"
    if (md5 && *md5 == etagOf(found->second)) co_return std::nullopt;
    co_return found->second;
  }

 private:
  // The ETag of a single-part object is the MD5 of its bytes in lower-case hex.
  std::string etagOf(const std::string& bytes) {
    std::ofstream(scratch_, std::ios::binary | std::ios::trunc) << bytes;
    return Security::md5File(scratch_).value_or("");
  }
  std::string scratch_;
};

}  // namespace pelmo::testing
