// Sync domain: the login at every start (registration, master-data download, or an offline
// start from the stored data), the culture step and the device models.
#include <exception>
#include <optional>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/Util/CultureManager.h"
#include "Util/BuildConfig.h"
#include "Util/CommonUtil.h"
#include "Util/Log.h"
#include "Util/TLog.h"
#include "device/Device.h"
#include "device/serviceprint/DevicePrint.h"
#include "grpc/GRpcClient.h"
#include "pelmo/Pelmo.h"
#include "sync/Sync.h"

namespace pelmo {
namespace {

constexpr const char* kTag = "Sync";

// Only top-level nulls are dropped; nested ones stay. For example, {"a":1,"b":null} gives {"a":1}.
Json withoutNulls(const Json& map) {
  Json out = Json::object();
  for (auto it = map.begin(); it != map.end(); ++it)
    if (!it->is_null()) out[it.key()] = *it;
  return out;
}

}  // namespace

Sync::PrinterSetUp& Sync::printerSetUp() {
  // The function-local static keeps a test's replacement for the rest of the process, until it is
  // set again.
  static PrinterSetUp setUp = &Sync::initPrinter;
  return setUp;
}

asio::awaitable<void> Sync::initPrinter() {
  co_await serviceprint::DevicePrint::initPrinter();
}

void Sync::initCulture() {
  CultureManager& culture = CultureManager::instance();
  culture.initCulture();
  BaseBL::setLang(culture.getLangMapList());
  BaseBL::setReceiptLang(culture.getReceiptLangMapList());
}

asio::awaitable<void> Sync::_loadDeviceModels() {
  OperationBL& operation = OperationBL::instance();
  operation.loadSignPadModel(operation.getSignPadModel());
  operation.loadReceiptPrinterModel(operation.getReceiptPrinterModel());
  operation.loadKitchenPrinterModel(operation.getKitchenPrinterModel());
  // A copy is awaited, so replacing printerSetUp during the wait does not affect this call.
  const PrinterSetUp setUp = printerSetUp();
  co_await setUp();
}

asio::awaitable<Json> Sync::login() {
  // The client is set up before the credential check, so it is configured even when 550 is
  // answered.
  _initGrpc();
  OperationBL& operation = OperationBL::instance();
  if (operation.getLoginId().empty() || operation.getLoginPassword().empty())
    co_return Utils::bizResponse(550, "No login data");

  // initDatabase's content is the base of the answer; initPosInfo's keys are merged over it, and
  // nulls are removed at the end.
  Json content = Device::initDatabase();

  std::optional<GRpcException> failure;
  try {
    co_await gRpcClient().registerApp(BuildConfig::APP_DISTINCT_KEYWORD(),
                                      BuildConfig::APP_PKG_DISTINCT_KEYWORD,
                                      operation.getDeviceKey(), operation.getStoreId(),
                                      operation.getStoreTerminalId(),
                                      CommonUtil::getVersionName());
    const bool downloaded = co_await gRpcClient().downloadTables();
    // A false download answers 500 directly, without trying the offline start.
    if (!downloaded) co_return Utils::bizResponse(500, "Fail to load data");
    content.update(Device::initPosInfo());
    initCulture();
    co_await _loadDeviceModels();
    co_return Utils::bizResponse(200, "success", withoutNulls(content));
  } catch (const GRpcException& error) {
    failure = error;
  }

  // Only a GRpcException gets here; any other exception from the online steps propagates out of
  // login.
  Log::e(kTag, std::string("login: ") + failure->what() + "\n");
  const std::string& code = failure->code();
  // Codes EC0000, EC0001 and EC4001 answer 500, 551 and 552. Only EC9999 goes on to the offline
  // start, and any other code answers 500 "Internal error".
  if (code == "EC0000") co_return Utils::bizResponse(500, "Fail to load data");
  if (code == "EC0001") co_return Utils::bizResponse(551, "Fail to login");
  if (code == "EC4001") co_return Utils::bizResponse(552, "Fail to register");
  if (code != "EC9999") {
    TLog::e(kTag, failure->what());
    co_return Utils::bizResponse(500, "Internal error");
  }

  // Offline start: the server cannot be reached, so the data of the last download serves.
  std::optional<std::string> offlineFailure;
  try {
    content.update(Device::initPosInfo());
    initCulture();
    co_await _loadDeviceModels();
  } catch (const std::exception& error) {
    offlineFailure = error.what();
  }
  if (offlineFailure) {
    TLog::e(kTag, "Offline start: " + *offlineFailure);
    co_return Utils::bizResponse(500, "Internal error");
  }
  co_return Utils::bizResponse(200, "success", withoutNulls(content));
}

}  // namespace pelmo
