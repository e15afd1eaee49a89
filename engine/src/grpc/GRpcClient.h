// The one process-wide server client. The server operations of the sync services
// (uploads, downloads, order sync, server messages, registration, back-office items
// and inventory) are added to this class by the sync domain; the link itself, and the
// rules every call follows, are `GRpcBaseClient`'s.
//
// Created on the first `instance()` and kept for the life of the program; engine
// thread only.
#pragma once

#include <cstdint>
#include <string>

#include "Database/Entity/Item.h"
#include "Database/Entity/ItemGroup.h"
#include "grpc/GRpcBaseClient.h"
#include "pelmo/Json.h"

namespace pelmo {

class GRpcClient : public GRpcBaseClient {
 public:
  static GRpcClient& instance();

  // --- Back-office catalogue edits and pictures (GRpcClientItems.cpp). A reply whose
  // result code is not "00" (or that has no header) throws GRpcException with the reply's
  // code and message; a gRPC failure throws the call wrapper's GRpcException.

  // Sends the item row for the store; answers the item id the server gives back. A success
  // reply without an item throws std::runtime_error.
  asio::awaitable<std::string> saveItem(entity::Item item, std::string storeId);
  asio::awaitable<void> deleteItem(entity::Item item, std::string storeId);
  // Answers the group id the server gives back, "" when the reply holds no group.
  asio::awaitable<std::string> saveItemGroup(entity::ItemGroup group, std::string storeId);
  asio::awaitable<void> deleteItemGroup(entity::ItemGroup group, std::string storeId);
  asio::awaitable<void> uploadImage(std::string key, std::string fileName, std::string bytes);
  asio::awaitable<void> deleteImage(std::string key);

  // --- Back-office inventory (GRpcClientInventory.cpp). Each answers a map with "resCode"
  // and "message" of the reply header and the call's own keys; a refusal is no error (its
  // code and message with the other keys at their wire defaults). Lines of the wrong kind
  // throw std::invalid_argument before anything is sent; a gRPC failure throws the call
  // wrapper's GRpcException. Types and pick states: see inventory::InventoryService.
  asio::awaitable<Json> itemForInventory(std::string itemId, std::string barcode, std::string name,
                                         std::string itemGroupId, std::string storePlaceId);
  asio::awaitable<Json> detailRevisionItems(std::string revisionItemsId);
  asio::awaitable<Json> detailRevisionItemsSum(std::string revisionItemsId);
  asio::awaitable<Json> detailRevisionItemsCheck(std::string revisionItemsId);
  asio::awaitable<Json> addRevisionItem(std::string date, std::string type, std::string name,
                                        std::string docId, std::string subId,
                                        std::string storePlaceId, std::string upperRevisionItemsId,
                                        Json lines);
  asio::awaitable<Json> updateRevisionItem(std::string date, std::string type, std::string name,
                                           std::string revisionItemsId, std::string docId,
                                           std::string subId, std::string storePlaceId,
                                           std::string upperRevisionItemsId, Json lines);
  asio::awaitable<Json> deleteRevisionItem(std::string revisionItemsId);
  asio::awaitable<Json> listRevisionItems(std::string startDate, std::string endDate,
                                          std::string type, std::int32_t pageIndex,
                                          std::int32_t pageSize);
  asio::awaitable<Json> listRevisionItemsByDocId(std::string type, std::string docId,
                                                 std::int32_t pageIndex, std::int32_t pageSize);
  asio::awaitable<Json> listRevisionItemsBySubId(std::string docId, std::string subId);

  asio::awaitable<Json> listSupplier();
  asio::awaitable<Json> addSupplier(std::string name);
  asio::awaitable<Json> updateSupplier(std::string supplierId, std::string name);
  asio::awaitable<Json> deleteSupplier(std::string supplierId);
  asio::awaitable<Json> listWriteOffItems(std::string startDate, std::string endDate,
                                          std::string pickState, std::int32_t pageIndex,
                                          std::int32_t pageSize);
  asio::awaitable<Json> listAcceptanceItems(std::string startDate, std::string endDate,
                                            std::string pickState, std::int32_t pageIndex,
                                            std::int32_t pageSize);
  asio::awaitable<Json> listPickHistoryByDocId(std::string startDate, std::string endDate,
                                               std::string pickState, std::string pickingType,
                                               std::int32_t pageIndex, std::int32_t pageSize);
  asio::awaitable<Json> addWriteOffItem(std::string pickState, std::string name,
                                        std::string supplierId, std::string storePlaceId,
                                        Json lines);
  asio::awaitable<Json> addAcceptanceItem(std::string pickState, std::string name,
                                          std::string supplierId, std::string storePlaceId,
                                          Json lines);
  asio::awaitable<Json> updateWriteOffItem(std::string documentId, std::string pickState,
                                           std::string name, std::string supplierId,
                                           std::string storePlaceId, Json lines);
  asio::awaitable<Json> updateAcceptanceItem(std::string documentId, std::string pickState,
                                             std::string name, std::string supplierId,
                                             std::string storePlaceId, Json lines);
  asio::awaitable<Json> deleteWriteOffItem(std::string documentId);
  asio::awaitable<Json> deleteAcceptanceItem(std::string documentId);
  asio::awaitable<Json> detailWriteOffItem(std::string documentId);
  asio::awaitable<Json> detailAcceptanceItem(std::string documentId);
  asio::awaitable<Json> balanceItems(std::string itemId, std::string itemGroupId, std::string name,
                                     std::string barcode, std::string storePlaceId,
                                     std::int32_t pageIndex, std::int32_t pageSize);

 private:
  GRpcClient() = default;
};

// The server client, as the engine's code reads it.
inline GRpcClient& gRpcClient() {
  return GRpcClient::instance();
}

}  // namespace pelmo
