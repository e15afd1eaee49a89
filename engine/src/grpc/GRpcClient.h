// The one process-wide server client. The server operations of the sync services
// (uploads, downloads, order sync, server messages, registration, back-office items
// and inventory) are added to this class by the sync domain; the link itself, and the
// rules every call follows, are `GRpcBaseClient`'s.
//
// Created on the first `instance()` and kept for the life of the program; engine
// thread only.
#pragma once

#include <api/v1/sync_messages.pb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Database/Entity/Item.h"
#include "Database/Entity/ItemGroup.h"
#include "grpc/GRpcBaseClient.h"
#include "pelmo/Json.h"
#include "sync/DownloadService.h"
#include "sync/OrderSyncService.h"
#include "sync/S3Client.h"
#include "sync/SerialGate.h"
#include "sync/UploadService.h"

namespace pelmo {

class ListenStream;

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
  // --- Table downloads (sync/GRpcClientDownloads.cpp)
  // The master-data snapshot: watermarks up, the object named in the reply fetched,
  // inflated, decoded and stored table by table. False (with a FAIL line) when the
  // server refuses or anything after the reply fails; errors of the watermarks, of the
  // call and of the object-store set-up are thrown. Downloads run one at a time: a
  // second one waits for the first.
  asio::awaitable<bool> downloadTables();
  // The ten menu tables, rows inline in the reply; false when refused, errors thrown.
  asio::awaitable<bool> downloadMenuTables();
  DownloadService& downloadService() { return downloads_; }
  // The largest inflated snapshot accepted; S3Client::kInflatedCap, the bound the object
  // store's size cap is made for, until set.
  void setMaxSnapshotBytes(std::size_t bytes) { maxSnapshotBytes_ = bytes; }

  // --- Server messages (sync/GRpcClientMessages.cpp)
  using MessageHandler = std::function<void(const api::v1::Notification::Content&)>;
  // Starts the listening loop and returns at once. One loop per process: a later start
  // replaces the running one (its stream cancelled, its ping stopped).
  void listenMessage(MessageHandler handler);
  // Ends the running loop, if any.
  void stopListening();
  // Paces the 60-s ping of the stream (the reconnect clock paces the reopening).
  void setPingClock(std::shared_ptr<ReconnectClock> clock) { pingClock_ = std::move(clock); }
  asio::awaitable<bool> updateMessageState(std::string id, std::string code, std::string text);
  struct OutgoingMessage {
    std::string to, title, content, data, startTime, endTime;
    bool urgent = false;
  };
  asio::awaitable<bool> sendMessage(OutgoingMessage message);
  asio::awaitable<void> updateFirebaseToken(std::string token);

  // --- Login and terminal pairing (sync/GRpcClientBusiness.cpp)
  // The login domains the server offers, asked directly on the current stubs: no retry,
  // no re-login; the reply's result code is not looked at. A gRPC status other than OK is
  // thrown as GRpcException (status number as its code, mapped).
  asio::awaitable<std::vector<std::string>> getLoginDomains();
  // Registers this terminal; throws GRpcException (mapped code) unless the reply's result
  // code is "00".
  asio::awaitable<void> registerApp(std::string appKey, std::string appPkgKey,
                                    std::string deviceId, std::string storeId,
                                    std::string storeTerminalId, std::string version);
  // The queries of the store and terminal choice; a refusal throws GRpcException with the
  // server's code unchanged. Lists keep the server's order.
  asio::awaitable<Json> getAvailableStores();
  asio::awaitable<Json> getAvailableTerminals(std::string storeId,
                                              std::vector<std::string> deviceTypes);
  asio::awaitable<Json> getTerms();

  // --- Uploads (sync/GRpcClientUploads.cpp). Each sends the rows not yet uploaded of
  // its family, nothing (no call, no line) when there are none, and marks the rows the
  // server echoes. Uploads of one family run one at a time: a second waits for the first
  // (a log stream holds its family until it has ended), so no row goes up twice.
  // A refusal throws GRpcException "EC0000" with the server's message, a failed call the
  // call wrapper's GRpcException; nothing is marked then.
  asio::awaitable<void> uploadSales();
  asio::awaitable<void> uploadCashierData();
  asio::awaitable<void> uploadReports();
  asio::awaitable<void> uploadSettings();
  // The log streams: each completes once its stream has started; a failure of the
  // stream is only logged. A trace database that is not open fails the trace upload.
  asio::awaitable<void> uploadTraceLog();
  asio::awaitable<void> uploadApprovalMaster();
  asio::awaitable<void> uploadApprovalSrLog();
  // Completes when no log stream started so far is still running.
  asio::awaitable<void> awaitLogStreams();
  // Whether the back office blocks voiding this payment: true exactly for "00". Asked
  // with a 5-s deadline (an expiry throws GRpcException "4").
  asio::awaitable<bool> isVoidBlocked(std::string storeId, std::string storeTerminalId,
                                      std::string paymentCode, std::string approvalDate,
                                      double amount);
  // The daily "alive" report; the reply's code is only logged.
  asio::awaitable<void> updateDeviceState();
  // The sales, cashier and approval history of this terminal, stored in place of the
  // uploaded rows (all tables or none). False when refused or anything after the reply
  // fails; a failed call throws.
  asio::awaitable<bool> downloadSalesAndReportData();
  UploadService& uploadService() { return uploads_; }

  // --- Order sync (sync/OrderSyncService.cpp): {"resCode", "message"}; a refusal is no
  // error. Calls of one kind run one at a time.
  asio::awaitable<Json> putOrder();
  asio::awaitable<Json> deleteOrder();
  OrderSyncService& orderSyncService() { return orderSync_; }

  static constexpr std::chrono::seconds kVoidBlockDeadline{5};
  static constexpr std::chrono::minutes kLogStreamDeadline{10};

  static constexpr std::chrono::seconds kPingInterval{60};

 private:
  GRpcClient() = default;

  asio::awaitable<void> listenLoop(std::uint64_t generation);
  asio::awaitable<int> listenAttempt(std::uint64_t generation);
  void handleMessage(const api::v1::Notification& message);
  asio::awaitable<void> ping(std::shared_ptr<ListenStream> stream, api::v1::Notification opening);
  void closeListenStream();

  DownloadService downloads_;
  SerialGate downloadGate_;
  UploadService uploads_;
  OrderSyncService orderSync_;
  struct Gates {
    SerialGate sales, cashier, reports, settings, trace, approvalMaster, approvalSrLog, putOrder,
        deleteOrder;
  } gates_;
  std::size_t maxSnapshotBytes_ = S3Client::kInflatedCap;

  std::uint64_t listenGeneration_ = 0;
  MessageHandler messageHandler_;
  std::shared_ptr<ListenStream> listenStream_;
  std::shared_ptr<ReconnectClock> pingClock_ = ReconnectClock::steady();
};

// The server client, as the engine's code reads it.
inline GRpcClient& gRpcClient() {
  return GRpcClient::instance();
}

}  // namespace pelmo
