// Sync domain: the store and terminal choice, the local pairing, the on-demand master
// download, and the calls that hand work to the platform side.
#include <exception>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Engine.h"
#include "Util/Log.h"
#include "Util/ProcessValues.h"
#include "device/Device.h"
#include "grpc/GRpcClient.h"
#include "pelmo/ApiException.h"
#include "pelmo/Pelmo.h"
#include "sync/Sync.h"
#include "sync/SyncParams.h"

namespace pelmo {
namespace {

constexpr const char* kTag = "Sync";

Json success(Json content = nullptr) {
  return Utils::bizResponse(200, "success", std::move(content));
}

}  // namespace

asio::awaitable<std::vector<std::string>> Sync::deviceTypes() {
  // A test run always gets {"01", "03"} without asking the device domain. Otherwise a successful
  // device.isK9 answer gives the same pair, and any other answer gives {"02"}.
  if (Pelmo::isTestRun()) co_return std::vector<std::string>{"01", "03"};
  const Reply reply = Pelmo::invoke("device.isK9");
  const Json answer = co_await reply.get();
  if (Pelmo::successful(answer)) co_return std::vector<std::string>{"01", "03"};
  co_return std::vector<std::string>{"02"};
}

asio::awaitable<Json> Sync::getAvailableStores() {
  Json stores = co_await gRpcClient().getAvailableStores();
  co_return success(std::move(stores));
}

asio::awaitable<Json> Sync::getAvailableTerminals(Json params) {
  // A missing or null storeId is sent as the empty text.
  std::string storeId = syncparams::optionalText(params, "storeId").value_or("");
  std::vector<std::string> types = co_await deviceTypes();
  Json terminals = co_await gRpcClient().getAvailableTerminals(std::move(storeId), std::move(types));
  co_return success(std::move(terminals));
}

asio::awaitable<Json> Sync::getTerms() {
  Json terms = co_await gRpcClient().getTerms();
  co_return success(std::move(terms));
}

asio::awaitable<Json> Sync::getRegistrationInfo(Json params) {
  // Unlike getAvailableTerminals, this requires storeId.
  std::string storeId = syncparams::requiredText(params, "storeId");
  std::vector<std::string> types = co_await deviceTypes();
  const Json terminals =
      co_await gRpcClient().getAvailableTerminals(std::move(storeId), std::move(types));
  Json terms = co_await gRpcClient().getTerms();
  Json list = Json::array();
  // Each terminal is re-keyed to storeId, id and name and added to the terms map under
  // "storeTerminals".
  for (const Json& terminal : terminals)
    list.push_back({{"storeId", terminal["storeId"]},
                    {"id", terminal["terminalId"]},
                    {"name", terminal["terminalName"]}});
  terms["storeTerminals"] = std::move(list);
  co_return success(std::move(terms));
}

// Both ids are optional, and an empty one leaves its stored value unchanged.
Json Sync::registerApp(const Json& params) {
  const std::string storeId = syncparams::optionalText(params, "storeId").value_or("");
  const std::string terminalId = syncparams::optionalText(params, "storeTerminalId").value_or("");
  // The store id names the store's database file: refuse it before anything changes.
  if (!storeId.empty() && !syncparams::isPlainId(storeId))
    throw ApiException(400, "Invalid storeId");

  OperationBL& operation = OperationBL::instance();
  if (!storeId.empty()) {
    operation.setStoreId(storeId);  // brings back the terminal chosen for it before
    currentStoreId = storeId;
    currentStoreTerminalId = operation.getStoreTerminalId();
    // Not awaited: the login that follows opens the database again in any case.
    asio::post(Engine::instance().executor(), [] {
      try {
        // A failure is only logged, because registerApp has already answered success.
        Device::initPosDatabase();
      } catch (const std::exception& error) {
        Log::e(kTag, std::string("Opening the store's database: ") + error.what());
      }
    });
  }
  if (!terminalId.empty()) {
    // The terminal id is stored after the store id, so a given terminal overrides the one
    // setStoreId brought back.
    operation.setStoreTerminalId(terminalId);
    currentStoreTerminalId = terminalId;
  }
  return success();
}

asio::awaitable<Json> Sync::downloadTables() {
  const bool done = co_await gRpcClient().downloadTables();
  co_return done ? success() : Utils::bizResponse(500, "Fail to load data");
}

asio::awaitable<Json> Sync::startApp(Json params) {
  const std::string package =
      syncparams::optionalText(params, "packageName").value_or(kDefaultPayAppPackage);
  Json call = Json::object();
  call["packageName"] = package;
  const Reply reply = Pelmo::platformInvoke("sync.startApp", call);
  Json answer = co_await reply.get();
  // The platform's answer is passed back unchanged.
  co_return answer;
}

asio::awaitable<Json> Sync::intentSend(Json params) {
  const std::optional<std::string> given = syncparams::optionalText(params, "packageName");
  const std::optional<std::string> methodCode =
      syncparams::optionalText(params, "paymentMethodCode");
  Json package = nullptr;
  // A given packageName wins even when a payment method code is also given. Without it and without
  // a matching method, null is sent as the package name.
  if (given) {
    package = *given;
  } else {
    // The tender domain's payment methods, read from the store's payment settings; the
    // last method with the code and a "PACKAGE" property wins.
    BasBL& bas = BasBL::instance();
    for (const std::string& code : bas.getPaymentList()) {
      // With no paymentMethodCode no method matches, so the loop changes nothing.
      if (!methodCode || code != *methodCode) continue;
      const auto properties = bas.getPaymentProperties(code);
      const auto found = properties.find("PACKAGE");
      // A PACKAGE entry with no value keeps the earlier choice.
      if (found != properties.end() && found->second) package = *found->second;
    }
  }
  Json call = Json::object();
  call["packageName"] = std::move(package);
  const Reply reply = Pelmo::platformInvoke("sync.intentSend", call);
  Json answer = co_await reply.get();
  co_return answer;
}

asio::awaitable<Json> Sync::setEmployee(Json params) {
  const std::optional<std::string> id = syncparams::optionalText(params, "employeeId");
  const std::optional<std::string> name = syncparams::optionalText(params, "employeeName");
  OperationBL& operation = OperationBL::instance();
  if (id) operation.setEmployeeId(*id);
  if (name) operation.setEmployeeName(*name);
  // This runs after the ids are stored, and its result is not part of the answer.
  Device::initPosInfo();
  co_return success();
}

}  // namespace pelmo
