// The login and pairing calls of the server client: login domains, terminal registration,
// and the store, terminal and terms queries of the store and terminal choice.
#include <functional>

#include "Util/TLog.h"
#include "grpc/GRpcClient.h"

namespace pelmo {
namespace {

// The log tag, and the package name given to createCommon for every call in this file.
constexpr const char* kTag = "gRPC";
constexpr const char* kPackage = "g00.business.v1";

// A refused reply: its header's code and message, kept as the server sent them.
template <class Reply>
void requireSuccess(const Reply& reply) {
  // A succeeded header returns at once. Otherwise the server's own code and message are thrown
  // unchanged through the verbatim constructor.
  if (CommonHeader::succeeded(reply)) return;
  throw GRpcException(GRpcException::verbatim, reply.common().rescode(),
                      reply.common().resmessage());
}

}  // namespace

asio::awaitable<std::vector<std::string>> GRpcClient::getLoginDomains() {
  api::v1::Empty request;
  *request.mutable_common() = createCommon(kPackage, "business.getLoginDomains");
  std::optional<GrpcStatusError> failure;
  api::v1::LoginDomain reply;
  // This uses call directly, without the tryRequest wrapper, so a failed call is tried once only.
  try {
    reply = co_await call(&api::v1::BusinessService::Stub::GetLoginDomains, request);
  } catch (const GrpcStatusError& error) {
    failure = error;
  }
  // A caught status error becomes a GRpcException whose code is the numeric status code written as
  // a string, thrown after the catch block.
  if (failure) throw GRpcException(std::to_string(failure->code()), failure->message());
  const auto& domains = reply.content().domain();
  // The repeated field is copied into a vector, and an empty reply gives an empty vector.
  co_return std::vector<std::string>(domains.begin(), domains.end());
}

asio::awaitable<void> GRpcClient::registerApp(std::string appKey, std::string appPkgKey,
                                              std::string deviceId, std::string storeId,
                                              std::string storeTerminalId, std::string version) {
  api::v1::AppRegistration request;
  *request.mutable_common() = createCommon(kPackage, "business.registerTerminal");
  auto* content = request.mutable_content();
  content->set_storeterminalid(std::move(storeTerminalId));
  content->set_appkey(std::move(appKey));
  content->set_apppkgkey(std::move(appPkgKey));
  content->set_version(std::move(version));
  content->set_deviceid(std::move(deviceId));
  content->set_storeid(std::move(storeId));
  TLog::d(kTag, "+++ registerApp >>>");
  // The request is captured by value, so each attempt tryRequest makes sends the same request.
  std::function<asio::awaitable<api::v1::AppRegistration>()> send = [this, request] {
    return call(&api::v1::BusinessService::Stub::RegisterApp, request);
  };
  const api::v1::AppRegistration reply = co_await tryRequest(send);
  if (!CommonHeader::succeeded(reply)) {
    TLog::d(kTag, "+++ registerApp >>> FAIL");
    // The mapped constructor: a server code "16" or "14" reads as the link's own codes.
    throw GRpcException(reply.common().rescode(), reply.common().resmessage());
  }
  TLog::d(kTag, "+++ registerApp >>> SUCCESS");
}

asio::awaitable<Json> GRpcClient::getAvailableStores() {
  api::v1::Empty request;
  *request.mutable_common() = createCommon(kPackage, "business.getAvailableStores");
  std::function<asio::awaitable<api::v1::Stores>()> send = [this, request] {
    return call(&api::v1::BusinessService::Stub::GetAvailableStores, request);
  };
  const api::v1::Stores reply = co_await tryRequest(send);
  requireSuccess(reply);
  // Starts as an empty Json array, so a reply with no stores still yields [] and never null. Each
  // store becomes an object with storeId and storeName.
  Json list = Json::array();
  for (const auto& store : reply.content().stores())
    list.push_back({{"storeId", store.storeid()}, {"storeName", store.storename()}});
  co_return list;
}

asio::awaitable<Json> GRpcClient::getAvailableTerminals(std::string storeId,
                                                        std::vector<std::string> deviceTypes) {
  api::v1::StoreId request;
  *request.mutable_common() = createCommon(kPackage, "business.getAvailableTerminals");
  request.mutable_content()->set_storeid(std::move(storeId));
  // deviceTypes is owned by value, so each entry can be moved into the repeated field.
  for (std::string& type : deviceTypes) request.mutable_content()->add_devicetypes(std::move(type));
  std::function<asio::awaitable<api::v1::StoreTerminals>()> send = [this, request] {
    return call(&api::v1::BusinessService::Stub::GetAvailableTerminals, request);
  };
  const api::v1::StoreTerminals reply = co_await tryRequest(send);
  requireSuccess(reply);
  Json list = Json::array();
  // Each terminal becomes an object with storeId, terminalId and terminalName, in reply order.
  for (const auto& terminal : reply.content().terminals())
    list.push_back({{"storeId", terminal.storeid()},
                    {"terminalId", terminal.terminalid()},
                    {"terminalName", terminal.terminalname()}});
  co_return list;
}

asio::awaitable<Json> GRpcClient::getTerms() {
  api::v1::Empty request;
  *request.mutable_common() = createCommon(kPackage, "business.getTerms");
  std::function<asio::awaitable<api::v1::Terms>()> send = [this, request] {
    return call(&api::v1::BusinessService::Stub::GetTerms, request);
  };
  const api::v1::Terms reply = co_await tryRequest(send);
  requireSuccess(reply);
  const auto& terms = reply.content();
  // Always an object with the same four keys, filled from the reply content's four fields.
  Json map = Json::object();
  map["softwareTerms"] = terms.software();
  map["serviceTerms"] = terms.service();
  map["personalInfoAgreement"] = terms.personalinfoagreement();
  map["marketingInfoAgreement"] = terms.marketinginfoagreement();
  co_return map;
}

}  // namespace pelmo
