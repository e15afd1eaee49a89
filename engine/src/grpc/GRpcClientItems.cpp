// The back office's catalogue edits and picture calls of the server client.
#include <api/v1/items.pb.h>
#include <api/v1/sync_messages.pb.h>

#include <functional>
#include <stdexcept>
#include <utility>

#include "Util/Log.h"
#include "grpc/GRpcClient.h"

// g++ 12 reports asio's coroutine frames as freed by a mismatched delete; asio allocates
// and frees them through one pair of its own operators, so the report is false.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace pelmo {
namespace {

// Log tag for the "+++" lines of every catalogue call.
constexpr std::string_view kTag = "gRPC";
// Package for item and item group edits; kCommon below serves the picture calls.
constexpr std::string_view kItems = "g00.items.v1";
constexpr std::string_view kCommon = "g00.common.v1";

// The fallback is taken by value so a temporary such as std::string(20, '0') can be moved out.
// Callers name T explicitly for strings, because a bare "" would deduce const char* against the
// optional's std::string and the deduction would fail.
template <class T>
T orDefault(const std::optional<T>& value, T fallback) {
  return value ? *value : std::move(fallback);
}

// Turns a local item into the server row, filling each unset optional with a fixed default. The
// store id comes from the argument, not from the item.
api::v1::table::Item itemRow(const entity::Item& item, const std::string& storeId) {
  api::v1::table::Item row;
  row.set_itemid(orDefault<std::string>(item.itemId, ""));
  row.set_itemgroupid(orDefault<std::string>(item.itemGroupId, ""));
  row.set_itemname(orDefault<std::string>(item.itemName, ""));
  row.set_saletypecode(orDefault<std::string>(item.saleTypeCode, "X"));
  row.set_cost(orDefault(item.cost, 0.0));
  row.set_sellingprice(orDefault(item.sellingPrice, 0.0));
  // Comparing the optional with "O" yields false when priceTypeCode is unset. An item with no
  // price type is therefore sent as not open-priced, while pricetypecode below falls back to "L".
  row.set_openpriceyn(item.priceTypeCode == "O");
  row.set_barcode(orDefault<std::string>(item.barcode, ""));
  row.set_applytax0yn(orDefault<std::string>(item.applyTax0Yn, "0"));
  row.set_applytax1yn(orDefault<std::string>(item.applyTax1Yn, "0"));
  row.set_applytax2yn(orDefault<std::string>(item.applyTax2Yn, "0"));
  row.set_applydiscountyn(orDefault(item.applyDiscountYn, false));
  row.set_hidingyn(orDefault(item.hidingYn, false));
  row.set_firstregistrantid(orDefault<std::string>(item.firstRegistrantId, ""));
  row.set_firstregistrationdatetime(orDefault<std::string>(item.firstRegistrationDatetime, ""));
  row.set_lastreviserid(orDefault<std::string>(item.lastReviserId, ""));
  row.set_lastrevisiondatetime(orDefault<std::string>(item.lastRevisionDatetime, ""));
  row.set_statecode(orDefault<std::string>(item.stateCode, "00"));
  // The only flag in this row that defaults to true when unset.
  row.set_kitchenprinteroutputyn(orDefault(item.kitchenPrinterOutputYn, true));
  row.set_pricetypecode(orDefault<std::string>(item.priceTypeCode, "L"));
  row.set_optionusetypecode(orDefault<std::string>(item.optionUseTypeCode, "N"));
  row.set_recommendeditemyn(orDefault(item.recommendedItemYn, false));
  row.set_packingpossibleyn(orDefault(item.packingPossibleYn, false));
  row.set_onlinesaleyn(orDefault(item.onlineSaleYn, false));
  row.set_soldoutyn(orDefault(item.soldOutYn, false));
  row.set_imageurl(orDefault<std::string>(item.imageUrl, ""));
  row.set_operationtypecode(orDefault<std::string>(item.operationTypeCode, "0"));
  // An unset link code becomes a string of twenty '0' characters.
  row.set_linkcode(orDefault(item.linkCode, std::string(20, '0')));
  row.set_storeid(storeId);
  row.set_itemunit(orDefault<std::string>(item.itemUnit, "796"));
  row.set_marginpercent(orDefault(item.marginPercent, 0.0));
  return row;
}

// Same pattern as itemRow, for a group: an unset group type is sent as "S" and an unset state as
// "00".
api::v1::table::ItemGroup groupRow(const entity::ItemGroup& group, const std::string& storeId) {
  api::v1::table::ItemGroup row;
  row.set_itemgroupid(orDefault<std::string>(group.itemGroupId, ""));
  row.set_itemgroupname(orDefault<std::string>(group.itemGroupName, ""));
  row.set_itemgrouptypecode(orDefault<std::string>(group.itemGroupTypeCode, "S"));
  row.set_hidingyn(orDefault(group.hidingYn, false));
  row.set_firstregistrantid(orDefault<std::string>(group.firstRegistrantId, ""));
  row.set_firstregistrationdatetime(orDefault<std::string>(group.firstRegistrationDatetime, ""));
  row.set_lastreviserid(orDefault<std::string>(group.lastReviserId, ""));
  row.set_lastrevisiondatetime(orDefault<std::string>(group.lastRevisionDatetime, ""));
  row.set_statecode(orDefault<std::string>(group.stateCode, "00"));
  row.set_operationtypecode(orDefault<std::string>(group.operationTypeCode, "0"));
  row.set_storeid(storeId);
  return row;
}

// One catalogue call: the "+++" lines, the call through the wrapper, and a refusal (or a
// reply without header) thrown as GRpcException with the reply's code and message.
template <class Stub, class Request, class Reply>
asio::awaitable<Reply> catalogCall(GRpcClient& client, std::string label,
                                   grpc::Status (Stub::*method)(grpc::ClientContext*,
                                                                const Request&, Reply*),
                                   Request request) {
  // Logged before the call, so a call that never returns leaves a "+++ label >>>" line with no
  // outcome after it.
  Log::d(kTag, "+++ " + label + " >>>");
  // The request is captured by value, so the std::function owns it. The client is captured by
  // reference and must outlive the await.
  std::function<asio::awaitable<Reply>()> attempt = [&client, method, request] {
    return client.call(method, request);
  };
  Reply reply = co_await client.tryRequest(attempt);
  // Unlike the inventory calls, a refusal here does not come back as data. Only a header with code
  // "00" returns a reply; everything else throws.
  if (reply.has_common() && reply.common().rescode() == "00") {
    Log::d(kTag, "+++ " + label + " >>> SUCCESS");
    co_return reply;
  }
  Log::d(kTag, "+++ " + label + " >>> FAIL");
  // When the header is missing, protobuf's common() gives the default message, so the exception
  // carries an empty code and message.
  throw GRpcException(reply.common().rescode(), reply.common().resmessage());
}

}  // namespace

// Sends the item as the only row of an update request and answers the item id from the first row
// the server echoes back.
asio::awaitable<std::string> GRpcClient::saveItem(entity::Item item, std::string storeId) {
  api::v1::ItemsUpdateItemRequest request;
  *request.mutable_common() = createCommon(kItems, "updateItem");
  *request.mutable_content()->add_item() = itemRow(item, storeId);
  // The store id is set twice: inside the row by itemRow, and on the content wrapper.
  request.mutable_content()->mutable_store_id()->set_value(storeId);
  const auto reply = co_await catalogCall(
      *this, "Save item", &api::v1::ItemsService::Stub::ItemsUpdateItem, std::move(request));
  // Without the saved row there is no id to store the item under locally.
  if (reply.content().item_size() == 0)
    throw std::runtime_error("Save item: the server accepted the item but answered no item");
  co_return reply.content().item(0).itemid();
}

asio::awaitable<void> GRpcClient::deleteItem(entity::Item item, std::string storeId) {
  api::v1::ItemsDeleteItemRequest request;
  *request.mutable_common() = createCommon(kItems, "deleteItem");
  // An item with no id is sent with an empty id string.
  request.mutable_content()->add_item_id(item.itemId.value_or(""));
  request.mutable_content()->mutable_store_id()->set_value(storeId);
  co_await catalogCall(*this, "Delete item", &api::v1::ItemsService::Stub::ItemsDeleteItem,
                       std::move(request));
}

asio::awaitable<std::string> GRpcClient::saveItemGroup(entity::ItemGroup group,
                                                       std::string storeId) {
  api::v1::ItemsUpdateItemGroupRequest request;
  *request.mutable_common() = createCommon(kItems, "updateItemGroup");
  *request.mutable_content()->mutable_itemgroup() = groupRow(group, storeId);
  request.mutable_content()->mutable_store_id()->set_value(storeId);
  // Answers the id from the group the server echoes in the reply content.
  const auto reply =
      co_await catalogCall(*this, "Save itemGroup",
                           &api::v1::ItemsService::Stub::ItemsUpdateItemGroup, std::move(request));
  co_return reply.content().itemgroup().itemgroupid();
}

asio::awaitable<void> GRpcClient::deleteItemGroup(entity::ItemGroup group, std::string storeId) {
  api::v1::ItemsDeleteItemGroupRequest request;
  *request.mutable_common() = createCommon(kItems, "deleteItemGroup");
  // An unset group id is sent as an empty string.
  request.mutable_content()->mutable_item_group_id()->set_value(group.itemGroupId.value_or(""));
  request.mutable_content()->mutable_store_id()->set_value(storeId);
  co_await catalogCall(*this, "Delete itemGroup",
                       &api::v1::ItemsService::Stub::ItemsDeleteItemGroup, std::move(request));
}

// Uploads raw bytes under key with the fixed content type application/octet-stream. The caller's
// file name is sent as given.
asio::awaitable<void> GRpcClient::uploadImage(std::string key, std::string fileName,
                                              std::string bytes) {
  api::v1::S3Upload request;
  *request.mutable_common() = createCommon(kCommon, "uploadImage");
  auto& content = *request.mutable_content();
  content.set_contenttype("application/octet-stream");
  // key is copied rather than moved, because the log label below still needs it.
  content.set_key(key);
  content.set_filename(std::move(fileName));
  content.set_content(std::move(bytes));
  co_await catalogCall(*this, "Upload image (" + key + ")",
                       &api::v1::CommonService::Stub::UploadImage, std::move(request));
}

// Removes the stored picture under key. The key also goes into the label, so the log shows which
// picture the call was for.
asio::awaitable<void> GRpcClient::deleteImage(std::string key) {
  api::v1::S3File request;
  *request.mutable_common() = createCommon(kCommon, "deleteImage");
  request.mutable_content()->set_key(key);
  co_await catalogCall(*this, "Delete image (" + key + ")",
                       &api::v1::CommonService::Stub::DeleteImage, std::move(request));
}

}  // namespace pelmo
