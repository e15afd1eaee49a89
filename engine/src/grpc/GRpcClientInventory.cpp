// The back office's inventory calls of the server client: stock-taking documents, items for
// inventory work, suppliers, write-offs, acceptances and balances.
#include <api/v1/inventory.pb.h>

#include <functional>
#include <utility>

#include "Util/Log.h"
#include "Util/TLog.h"
#include "grpc/GRpcClient.h"
#include "inventory/InventoryService.h"

// g++ 12 reports asio's coroutine frames as freed by a mismatched delete; asio allocates
// and frees them through one pair of its own operators, so the report is false.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace pelmo {
namespace {

using inventory::InventoryService;
using Stub = api::v1::InventoryService::Stub;

// Log tag for every line written in this file, both the "+++ name >>>" opening lines and the
// SUCCESS/FAIL lines from finish.
constexpr std::string_view kTag = "gRPC";
// Package name that createCommon puts into every request header beside the api name, so each call
// in this file addresses the same service package.
constexpr std::string_view kPackage = "g00.inventory.v1";
// Result key for the pick-history id when the document is a write-off. It is passed down as idKey
// so the list, add, update, delete and read helpers label the id by kind.
constexpr const char* kWriteOffId = "writeOffItemsId";
// Acceptance counterpart of kWriteOffId. listPickHistoryByDocId also uses it for both kinds.
constexpr const char* kAcceptanceId = "acceptanceItemsId";

// Sends one inventory request (header for `api`, the given content) through the call
// wrapper and answers the reply, whatever its result code.
template <class Request, class Reply>
asio::awaitable<Reply> send(GRpcClient& client, std::string_view api,
                            grpc::Status (Stub::*method)(grpc::ClientContext*, const Request&,
                                                         Reply*),
                            typename Request::Content content) {
  // The request is finished before the lambda is made, because the lambda copies it. The header
  // comes from createCommon with the package and api (for example "app.listSupplier"), then the
  // caller's content is moved in.
  Request request;
  *request.mutable_common() = client.createCommon(kPackage, api);
  *request.mutable_content() = std::move(content);
  // The lambda captures the method and the request by value and the client by reference. The
  // std::function handed to tryRequest therefore carries a complete call on its own, but the
  // client must outlive the await.
  std::function<asio::awaitable<Reply>()> attempt = [&client, method, request] {
    return client.call(method, request);
  };
  // The reply comes back here unexamined. Judging resCode is left to resultOf and finish in the
  // callers.
  Reply reply = co_await client.tryRequest(attempt);
  co_return reply;
}

// The keys every result starts with.
Json resultOf(const api::v1::Common& header) {
  // Every result is a JSON object whose first two keys mirror the reply header. Callers can test
  // result["resCode"] the same way for every call.
  Json result = Json::object();
  result["resCode"] = header.rescode();
  result["message"] = header.resmessage();
  return result;
}

// A refusal is the caller's to read in the map, so only the log tells it apart.
Json finish(std::string_view logName, Json result) {
  // With logName "listSupplier" the line reads "+++ listSupplier >>> SUCCESS" or "+++ listSupplier
  // >>> FAIL", extending the prefix written by opening().
  const std::string head = "+++ " + std::string(logName) + " >>> ";
  // Only the exact code "00" counts as success. resultOf always sets resCode, so the key is
  // present here. Success is logged through Log, anything else through TLog.
  if (result["resCode"] == "00")
    Log::d(kTag, head + "SUCCESS");
  else
    TLog::d(kTag, head + "FAIL");
  return result;
}

// Writes the "+++ name >>>" line before a call is sent. finish later appends SUCCESS or FAIL to
// the same prefix.
void opening(std::string_view logName) {
  Log::d(kTag, "+++ " + std::string(logName) + " >>>");
}

// Shared body of the three revision detail calls, which differ only in log name, api name and stub
// method. Each sends the request built from one revisionItemsId and reads date, name and items
// from the reply. logName and api are views, so they must point to storage that outlives the
// coroutine; every caller passes literals.
asio::awaitable<Json> revisionDetail(
    GRpcClient& client, std::string_view logName, std::string_view api,
    grpc::Status (Stub::*method)(grpc::ClientContext*, const api::v1::DetailRevisionItemsRequest&,
                                 api::v1::DetailRevisionItemsResponse*),
    std::string revisionItemsId) {
  opening(logName);
  // InventoryService is constructed only to build the request content. Reply items are turned into
  // JSON by its static converters.
  auto content = InventoryService().detailRevisionItemsRequestData(std::move(revisionItemsId));
  const auto reply = co_await send(client, api, method, std::move(content));
  Json result = resultOf(reply.common());
  result["date"] = reply.content().date();
  result["name"] = reply.content().name();
  result["items"] = InventoryService::detailRevisionItemsResponseItemsData(reply.content().items());
  co_return finish(logName, std::move(result));
}

// Lists write-off or acceptance documents. pickingType selects the kind in the request and idKey
// names the id in each returned item, so the two must be passed as a matching pair. The coroutine
// borrows pickingType and idKey and does not own them.
asio::awaitable<Json> listPicks(GRpcClient& client, std::string_view logName, std::string startDate,
                                std::string endDate, std::string pickState,
                                std::string_view pickingType, std::int32_t pageIndex,
                                std::int32_t pageSize, const char* idKey) {
  opening(logName);
  auto content = InventoryService().ListPickHistoryAppRequestData(
      std::move(startDate), std::move(endDate), std::move(pickState), pickingType, pageIndex,
      pageSize);
  // Every kind goes through the same stub method and api name. Only the picking type inside the
  // content separates write-offs from acceptances.
  const auto reply = co_await send(client, "app.listPickHistoryApp", &Stub::ListPickHistoryApp,
                                   std::move(content));
  Json result = resultOf(reply.common());
  result["count"] = reply.content().count();
  result["items"] =
      InventoryService::ListPickHistoryAppResponseItemsData(reply.content().items(), idKey);
  co_return finish(logName, std::move(result));
}

// Creates a document of the given picking type and answers the new pick-history id under idKey.
// lines is taken by value, so the Json lives in this frame while the request is built.
asio::awaitable<Json> addPick(GRpcClient& client, std::string_view logName, std::string pickState,
                              std::string_view pickingType, std::string name,
                              std::string supplierId, std::string storePlaceId, Json lines,
                              const char* idKey) {
  opening(logName);
  auto content = InventoryService().AddPickHistoryAppRequestData(
      std::move(pickState), pickingType, std::move(name), std::move(supplierId),
      std::move(storePlaceId), lines);
  const auto reply =
      co_await send(client, "app.addPickHistoryApp", &Stub::AddPickHistoryApp, std::move(content));
  Json result = resultOf(reply.common());
  // The id is stored under idKey, for example "writeOffItemsId" for a write-off, so callers read
  // it under the name of the kind they asked for.
  result[idKey] = reply.content().pick_history_id();
  co_return finish(logName, std::move(result));
}

// Works like addPick, but names the existing document by documentId. The pick-history id from the
// reply goes under idKey.
asio::awaitable<Json> updatePick(GRpcClient& client, std::string_view logName,
                                 std::string documentId, std::string pickState,
                                 std::string_view pickingType, std::string name,
                                 std::string supplierId, std::string storePlaceId, Json lines,
                                 const char* idKey) {
  opening(logName);
  auto content = InventoryService().UpdatePickHistoryAppRequestData(
      std::move(documentId), std::move(pickState), pickingType, std::move(name),
      std::move(supplierId), std::move(storePlaceId), lines);
  const auto reply = co_await send(client, "app.updatePickHistoryApp", &Stub::UpdatePickHistoryApp,
                                   std::move(content));
  Json result = resultOf(reply.common());
  result[idKey] = reply.content().pick_history_id();
  co_return finish(logName, std::move(result));
}

// Deletes by documentId and answers, under idKey, the id the server reports.
asio::awaitable<Json> deletePick(GRpcClient& client, std::string_view logName,
                                 std::string documentId, const char* idKey) {
  opening(logName);
  auto content = InventoryService().DeletePickHistoryAppRequestData(std::move(documentId));
  const auto reply = co_await send(client, "app.deletePickHistoryApp", &Stub::DeletePickHistoryApp,
                                   std::move(content));
  Json result = resultOf(reply.common());
  result[idKey] = reply.content().pick_history_id();
  co_return finish(logName, std::move(result));
}

// Reads one document with its header fields and lines. InventoryService::typeOf maps the picking
// state to a type value before it goes into the result.
asio::awaitable<Json> readPick(GRpcClient& client, std::string_view logName, std::string documentId,
                               const char* idKey) {
  opening(logName);
  auto content = InventoryService().ReadPickHistoryItemAppRequestData(std::move(documentId));
  const auto reply = co_await send(client, "app.readPickHistoryItemApp",
                                   &Stub::ReadPickHistoryItemApp, std::move(content));
  Json result = resultOf(reply.common());
  // Binding the content by reference avoids copying the message for each field read below.
  const auto& body = reply.content();
  result[idKey] = body.pick_history_id();
  result["date"] = body.date();
  result["name"] = body.name();
  result["type"] = InventoryService::typeOf(body.pick_state());
  result["supplierId"] = body.supplier_id();
  result["items"] = InventoryService::ReadPickHistoryItemAppResponseItemsData(body.items());
  co_return finish(logName, std::move(result));
}

}  // namespace

// --- Items for inventory work and stock-taking documents

asio::awaitable<Json> GRpcClient::itemForInventory(std::string itemId, std::string barcode,
                                                   std::string name, std::string itemGroupId,
                                                   std::string storePlaceId) {
  opening("itemForInventory");
  auto content = InventoryService().itemForInventoryRequestData(
      std::move(itemId), std::move(barcode), std::move(name), std::move(itemGroupId),
      std::move(storePlaceId));
  // The five filters go into the content as given. The reply's count and converted items are
  // copied into the result.
  const auto reply =
      co_await send(*this, "app.itemForInventory", &Stub::ItemForInventory, std::move(content));
  Json result = resultOf(reply.common());
  result["count"] = reply.content().count();
  result["items"] = InventoryService::itemForInventoryResponseItemsData(reply.content().items());
  co_return finish("itemForInventory", std::move(result));
}

// This method is not a coroutine itself. It returns the awaitable of revisionDetail, whose frame
// takes ownership of the moved id and a reference to this client.
asio::awaitable<Json> GRpcClient::detailRevisionItems(std::string revisionItemsId) {
  return revisionDetail(*this, "detailRevisionItems", "app.detailRevisionItems",
                        &Stub::DetailRevisionItems, std::move(revisionItemsId));
}

// Same request shape as detailRevisionItems; only the api name and stub method change.
asio::awaitable<Json> GRpcClient::detailRevisionItemsSum(std::string revisionItemsId) {
  return revisionDetail(*this, "detailRevisionItemsSum", "app.detailRevisionItemsSum",
                        &Stub::DetailRevisionItemsSum, std::move(revisionItemsId));
}

// Third variant of the same detail request, sent to the check endpoint.
asio::awaitable<Json> GRpcClient::detailRevisionItemsCheck(std::string revisionItemsId) {
  return revisionDetail(*this, "detailRevisionItemsCheck", "app.detailRevisionItemsCheck",
                        &Stub::DetailRevisionItemsCheck, std::move(revisionItemsId));
}

// Creates a stock-taking document. lines holds the rows passed to the request builder, and the
// server's id for the new document comes back as revisionItemsId.
asio::awaitable<Json> GRpcClient::addRevisionItem(std::string date, std::string type,
                                                  std::string name, std::string docId,
                                                  std::string subId, std::string storePlaceId,
                                                  std::string upperRevisionItemsId, Json lines) {
  // The log name and api name here are "addRevisionItems", while the stub method is
  // AddRevisionItem. Search the log by the plural form.
  opening("addRevisionItems");
  auto content = InventoryService().addRevisionItemRequestData(
      std::move(date), std::move(type), std::move(name), std::move(docId), std::move(subId),
      std::move(storePlaceId), std::move(upperRevisionItemsId), lines);
  const auto reply =
      co_await send(*this, "app.addRevisionItems", &Stub::AddRevisionItem, std::move(content));
  Json result = resultOf(reply.common());
  result["revisionItemsId"] = reply.content().revision_items_id();
  co_return finish("addRevisionItems", std::move(result));
}

asio::awaitable<Json> GRpcClient::updateRevisionItem(std::string date, std::string type,
                                                     std::string name, std::string revisionItemsId,
                                                     std::string docId, std::string subId,
                                                     std::string storePlaceId,
                                                     std::string upperRevisionItemsId, Json lines) {
  // Works like addRevisionItem, with the document's revisionItemsId added. The reply echoes the id
  // of the updated document.
  opening("updateRevisionItem");
  auto content = InventoryService().updateRevisionItemRequestData(
      std::move(date), std::move(type), std::move(name), std::move(revisionItemsId),
      std::move(docId), std::move(subId), std::move(storePlaceId), std::move(upperRevisionItemsId),
      lines);
  const auto reply =
      co_await send(*this, "app.updateRevisionItem", &Stub::UpdateRevisionItem, std::move(content));
  Json result = resultOf(reply.common());
  result["revisionItemsId"] = reply.content().revision_items_id();
  co_return finish("updateRevisionItem", std::move(result));
}

// Answers the id the server reports for the deleted document under revisionItemsId.
asio::awaitable<Json> GRpcClient::deleteRevisionItem(std::string revisionItemsId) {
  opening("deleteRevisionItem");
  auto content = InventoryService().deleteRevisionItemRequestData(std::move(revisionItemsId));
  const auto reply =
      co_await send(*this, "app.deleteRevisionItem", &Stub::DeleteRevisionItem, std::move(content));
  Json result = resultOf(reply.common());
  result["revisionItemsId"] = reply.content().revision_items_id();
  co_return finish("deleteRevisionItem", std::move(result));
}

// Paged list filtered by date range and type. pageIndex and pageSize are passed to the request
// builder as given, and the result carries the count with the page's items.
asio::awaitable<Json> GRpcClient::listRevisionItems(std::string startDate, std::string endDate,
                                                    std::string type, std::int32_t pageIndex,
                                                    std::int32_t pageSize) {
  opening("listRevisionItems");
  auto content = InventoryService().listRevisionItemsRequestData(
      std::move(startDate), std::move(endDate), std::move(type), pageIndex, pageSize);
  const auto reply =
      co_await send(*this, "app.listRevisionItems", &Stub::ListRevisionItems, std::move(content));
  Json result = resultOf(reply.common());
  result["count"] = reply.content().count();
  result["items"] = InventoryService::listRevisionItemsResponseItemsData(reply.content().items());
  co_return finish("listRevisionItems", std::move(result));
}

// Paged list filtered by docId. Its items go through the same converter as listRevisionItems, so
// both results share one item shape.
asio::awaitable<Json> GRpcClient::listRevisionItemsByDocId(std::string type, std::string docId,
                                                           std::int32_t pageIndex,
                                                           std::int32_t pageSize) {
  opening("listRevisionItemsByDocId");
  auto content = InventoryService().ListRevisionItemsByDocIdRequestData(
      std::move(type), std::move(docId), pageIndex, pageSize);
  const auto reply = co_await send(*this, "app.listRevisionItemsByDocId",
                                   &Stub::ListRevisionItemsByDocId, std::move(content));
  Json result = resultOf(reply.common());
  result["count"] = reply.content().count();
  result["items"] = InventoryService::listRevisionItemsResponseItemsData(reply.content().items());
  co_return finish("listRevisionItemsByDocId", std::move(result));
}

// Besides the matching items, this reply answers the revisionItemsId that holds them and
// availableSubId, each copied under its own key.
asio::awaitable<Json> GRpcClient::listRevisionItemsBySubId(std::string docId, std::string subId) {
  opening("listRevisionItemsBySubId");
  auto content =
      InventoryService().listRevisionItemsBySubIdRequestData(std::move(docId), std::move(subId));
  const auto reply = co_await send(*this, "app.listRevisionItemsBySubId",
                                   &Stub::ListRevisionItemsBySubId, std::move(content));
  Json result = resultOf(reply.common());
  const auto& body = reply.content();
  result["count"] = body.count();
  result["revisionItemsId"] = body.revision_items_id();
  result["availableSubId"] = body.available_sub_id();
  result["items"] = InventoryService::listRevisionItemsResponseItemsData(body.items());
  co_return finish("listRevisionItemsBySubId", std::move(result));
}

// --- Suppliers

asio::awaitable<Json> GRpcClient::listSupplier() {
  // Takes no filter: the content is whatever listSupplierRequestData builds with no arguments.
  opening("listSupplier");
  auto content = InventoryService().listSupplierRequestData();
  const auto reply =
      co_await send(*this, "app.listSupplier", &Stub::ListSupplier, std::move(content));
  Json result = resultOf(reply.common());
  result["count"] = reply.content().count();
  result["items"] = InventoryService::listSupplierResponseItemsData(reply.content().items());
  co_return finish("listSupplier", std::move(result));
}

// Each supplier edit answers the supplier id echoed by the server under supplierId, so add, update
// and delete read alike for the caller.
asio::awaitable<Json> GRpcClient::addSupplier(std::string name) {
  opening("addSupplier");
  auto content = InventoryService().addSupplierRequestData(std::move(name));
  const auto reply =
      co_await send(*this, "app.addSupplier", &Stub::AddSupplier, std::move(content));
  Json result = resultOf(reply.common());
  result["supplierId"] = reply.content().supplier_id();
  co_return finish("addSupplier", std::move(result));
}

asio::awaitable<Json> GRpcClient::updateSupplier(std::string supplierId, std::string name) {
  opening("updateSupplier");
  auto content =
      InventoryService().updateSupplierRequestData(std::move(supplierId), std::move(name));
  const auto reply =
      co_await send(*this, "app.updateSupplier", &Stub::UpdateSupplier, std::move(content));
  Json result = resultOf(reply.common());
  result["supplierId"] = reply.content().supplier_id();
  co_return finish("updateSupplier", std::move(result));
}

asio::awaitable<Json> GRpcClient::deleteSupplier(std::string supplierId) {
  opening("deleteSupplier");
  auto content = InventoryService().deleteSupplierRequestData(std::move(supplierId));
  const auto reply =
      co_await send(*this, "app.deleteSupplier", &Stub::DeleteSupplier, std::move(content));
  Json result = resultOf(reply.common());
  result["supplierId"] = reply.content().supplier_id();
  co_return finish("deleteSupplier", std::move(result));
}

// --- Write-offs and acceptances: one pick-history document told apart by its picking type

asio::awaitable<Json> GRpcClient::listWriteOffItems(std::string startDate, std::string endDate,
                                                    std::string pickState, std::int32_t pageIndex,
                                                    std::int32_t pageSize) {
  // Forwards to listPicks with the write-off picking type and id key. The returned awaitable owns
  // the moved strings, while kWriteOff and kWriteOffId are borrowed.
  return listPicks(*this, "listWriteOffItems", std::move(startDate), std::move(endDate),
                   std::move(pickState), InventoryService::kWriteOff, pageIndex, pageSize,
                   kWriteOffId);
}

asio::awaitable<Json> GRpcClient::listAcceptanceItems(std::string startDate, std::string endDate,
                                                      std::string pickState, std::int32_t pageIndex,
                                                      std::int32_t pageSize) {
  // Acceptance counterpart of listWriteOffItems, differing only in picking type and id key.
  return listPicks(*this, "listAcceptanceItems", std::move(startDate), std::move(endDate),
                   std::move(pickState), InventoryService::kAcceptance, pageIndex, pageSize,
                   kAcceptanceId);
}

// Unlike its neighbours, this method is a coroutine, because pickingType is its own string and
// listPicks takes only a view of it. Awaiting here keeps the string alive in this frame until
// listPicks finishes.
asio::awaitable<Json> GRpcClient::listPickHistoryByDocId(std::string startDate, std::string endDate,
                                                         std::string pickState,
                                                         std::string pickingType,
                                                         std::int32_t pageIndex,
                                                         std::int32_t pageSize) {
  // The clients of this list read the id under the acceptance key for both kinds.
  Json result =
      co_await listPicks(*this, "listPickHistoryByDocId", std::move(startDate), std::move(endDate),
                         std::move(pickState), pickingType, pageIndex, pageSize, kAcceptanceId);
  co_return result;
}

asio::awaitable<Json> GRpcClient::addWriteOffItem(std::string pickState, std::string name,
                                                  std::string supplierId, std::string storePlaceId,
                                                  Json lines) {
  // lines is moved into the addPick frame. Only the picking type and id key differ from
  // addAcceptanceItem.
  return addPick(*this, "addWriteOffItem", std::move(pickState), InventoryService::kWriteOff,
                 std::move(name), std::move(supplierId), std::move(storePlaceId), std::move(lines),
                 kWriteOffId);
}

asio::awaitable<Json> GRpcClient::addAcceptanceItem(std::string pickState, std::string name,
                                                    std::string supplierId,
                                                    std::string storePlaceId, Json lines) {
  return addPick(*this, "addAcceptanceItem", std::move(pickState), InventoryService::kAcceptance,
                 std::move(name), std::move(supplierId), std::move(storePlaceId), std::move(lines),
                 kAcceptanceId);
}

asio::awaitable<Json> GRpcClient::updateWriteOffItem(std::string documentId, std::string pickState,
                                                     std::string name, std::string supplierId,
                                                     std::string storePlaceId, Json lines) {
  // documentId names the write-off to rewrite. The remaining arguments match addWriteOffItem.
  return updatePick(*this, "updateWriteOffItem", std::move(documentId), std::move(pickState),
                    InventoryService::kWriteOff, std::move(name), std::move(supplierId),
                    std::move(storePlaceId), std::move(lines), kWriteOffId);
}

asio::awaitable<Json> GRpcClient::updateAcceptanceItem(std::string documentId,
                                                       std::string pickState, std::string name,
                                                       std::string supplierId,
                                                       std::string storePlaceId, Json lines) {
  return updatePick(*this, "updateAcceptanceItem", std::move(documentId), std::move(pickState),
                    InventoryService::kAcceptance, std::move(name), std::move(supplierId),
                    std::move(storePlaceId), std::move(lines), kAcceptanceId);
}

asio::awaitable<Json> GRpcClient::deleteWriteOffItem(std::string documentId) {
  // The id key makes the deleted id come back as writeOffItemsId.
  return deletePick(*this, "deleteWriteOffItem", std::move(documentId), kWriteOffId);
}

asio::awaitable<Json> GRpcClient::deleteAcceptanceItem(std::string documentId) {
  return deletePick(*this, "deleteAcceptanceItem", std::move(documentId), kAcceptanceId);
}

asio::awaitable<Json> GRpcClient::detailWriteOffItem(std::string documentId) {
  // Reads a write-off. The result holds its id under writeOffItemsId and its mapped picking state
  // under "type".
  return readPick(*this, "detailWriteOffItem", std::move(documentId), kWriteOffId);
}

asio::awaitable<Json> GRpcClient::detailAcceptanceItem(std::string documentId) {
  // The same read for an acceptance, with the id under acceptanceItemsId.
  return readPick(*this, "detailAcceptanceItem", std::move(documentId), kAcceptanceId);
}

// --- Balances

asio::awaitable<Json> GRpcClient::balanceItems(std::string itemId, std::string itemGroupId,
                                               std::string name, std::string barcode,
                                               std::string storePlaceId, std::int32_t pageIndex,
                                               std::int32_t pageSize) {
  // Paged stock balances filtered by item, group, name, barcode and store place. The result keeps
  // both count and totalCount from the reply.
  opening("balanceItems");
  auto content = InventoryService().balanceItemsRequestData(
      std::move(itemId), std::move(itemGroupId), std::move(name), std::move(barcode),
      std::move(storePlaceId), pageIndex, pageSize);
  const auto reply =
      co_await send(*this, "app.balanceItems", &Stub::BalanceItems, std::move(content));
  Json result = resultOf(reply.common());
  result["count"] = reply.content().count();
  result["totalCount"] = reply.content().total_count();
  result["items"] = InventoryService::balanceItemsResponseItemsData(reply.content().items());
  co_return finish("balanceItems", std::move(result));
}

}  // namespace pelmo
