// Sync domain: the server choice, the stored credentials, the server client's set-up, the
// status map and the push-message handler.
#include <exception>
#include <stdexcept>

#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/ServerList.h"
#include "Engine.h"
#include "Util/BuildConfig.h"
#include "Util/CommonUtil.h"
#include "Util/Log.h"
#include "Util/MyPrefs.h"
#include "Util/TLog.h"
#include "grpc/GRpcClient.h"
#include "pelmo/ApiException.h"
#include "pelmo/CallLog.h"
#include "pelmo/Pelmo.h"
#include "sync/Connectivity.h"
#include "sync/Sync.h"
#include "sync/SyncParams.h"

namespace pelmo {
namespace {

constexpr const char* kTag = "Sync";

// Every answer of these commands carries 200 "success", with null content when none is given.
Json success(Json content = nullptr) {
  return Utils::bizResponse(200, "success", std::move(content));
}

// Any non-empty secret gives the fixed mask and an empty one gives empty text, so getAuth shows
// whether a value is set without revealing it.
std::string masked(const std::string& secret) {
  return secret.empty() ? std::string() : std::string(CallLog::kMask);
}

}  // namespace

Json Sync::listServers() {
  const std::vector<std::optional<std::string>> urls = OperationBL::instance().getStringArray("grpc");
  Json labels = Json::array();
  // An entry without "label" gives the empty text.
  for (const Json& entry : ServerList::current()) labels.push_back(entry.value("label", ""));
  Json urlList = Json::array();
  // Null URLs stay null, so positions line up with index.
  for (const auto& url : urls) urlList.push_back(url ? Json(*url) : Json(nullptr));
  // Reading the selected URL resets a stored index outside the list.
  const std::optional<std::string> selected = OperationBL::instance().getGRpcApiServerUrl();
  // The index falls back to 0 when nothing is selected or the selected URL is not listed; with
  // duplicate URLs the first match wins. For example, urls [a, null, b] with b selected give index
  // 2.
  std::size_t index = 0;
  if (selected)
    for (std::size_t i = 0; i < urls.size(); ++i)
      if (urls[i] == selected) {
        index = i;
        break;
      }
  Json content = Json::object();
  content["labels"] = std::move(labels);
  content["urls"] = std::move(urlList);
  content["index"] = index;
  return success(std::move(content));
}

// All five parameters are read before any setter runs, so a parameter of the wrong kind throws
// with the preferences unchanged.
asio::awaitable<Json> Sync::setAuth(Json params) {
  using namespace syncparams;
  // Every value is checked before the first one is stored.
  const std::optional<std::int64_t> serverIndex = optionalInteger(params, "serverIndex");
  const std::optional<std::string> userType = optionalText(params, "userType");
  const std::optional<std::string> loginId = optionalText(params, "loginId");
  const std::optional<std::string> password = optionalText(params, "password");
  std::optional<std::string> domain = optionalText(params, "domain");

  OperationBL& operation = OperationBL::instance();
  if (serverIndex) operation.setServerIndex(*serverIndex);
  if (userType) operation.setUserType(*userType);
  // This must stay before the password line, because the password is enciphered under the login id
  // stored at that moment.
  if (loginId) operation.setLoginId(*loginId);
  // Enciphered under the login id stored now; a cipher failure is logged and ignored.
  if (password) operation.setLoginPassword(*password);
  // Without a domain, the client is pointed at the newly stored server, which is why this follows
  // setServerIndex, and the first offered domain is stored. If no domain is offered, the throw
  // comes after the other values are already stored.
  if (!domain) {
    _initGrpc();
    const std::vector<std::string> domains = co_await gRpcClient().getLoginDomains();
    if (domains.empty()) throw std::runtime_error("The server offers no login domain");
    domain = domains.front();
    Log::i(kTag, "Set login domain: " + *domain);
  }
  operation.setLoginDomain(*domain);
  co_return success();
}

Json Sync::getAuth() {
  OperationBL& operation = OperationBL::instance();
  // Only whether a token is present is shown, through the mask.
  const std::optional<std::string>& token = gRpcClient().token();
  Json content = Json::object();
  content["userType"] = operation.getUserType();
  content["loginId"] = operation.getLoginId();
  content["domain"] = operation.getLoginDomain();
  content["password"] = masked(operation.getLoginPassword());
  content["token"] = masked(token.value_or(""));
  return success(std::move(content));
}

// This clears the credentials and the store id but leaves the terminal and employee ids. The
// password goes through setLoginPasswordNoSecurity, not the enciphering setter.
Json Sync::clearAuth() {
  OperationBL& operation = OperationBL::instance();
  operation.setUserType("");
  operation.setLoginId("");
  operation.setLoginPasswordNoSecurity();
  operation.setLoginDomain("");
  operation.setStoreId("");
  return success();
}

// An empty storeId only reads the stored ids. A plain non-empty one is stored only when it differs
// from the stored id, so a repeated call changes nothing.
Json Sync::getAuthStore(const Json& params) {
  const std::string storeId = syncparams::requiredText(params, "storeId");
  if (!storeId.empty() && !syncparams::isPlainId(storeId))
    throw ApiException(400, "Invalid storeId");
  OperationBL& operation = OperationBL::instance();
  if (!storeId.empty() && storeId != operation.getStoreId()) operation.setStoreId(storeId);
  Json content = Json::object();
  content["storeId"] = operation.getStoreId();
  content["storeTerminalId"] = operation.getStoreTerminalId();
  content["employeeId"] = operation.getEmployeeId();
  return success(std::move(content));
}

// All values are read before the client is touched. A missing auth URL leaves the client's current
// one, while a missing gRPC URL is passed on as nullopt.
void Sync::_initGrpc() {
  OperationBL& operation = OperationBL::instance();
  const std::optional<std::string> grpcUrl = operation.getGRpcApiServerUrl();
  const std::optional<std::string> authUrl = operation.getAuthServerUrl();
  const std::string keyword = BuildConfig::APP_DISTINCT_KEYWORD();
  const std::string version = CommonUtil::getVersionName();
  const std::string terminalId = operation.getStoreTerminalId();

  GRpcClient& client = gRpcClient();
  client.setUrl(grpcUrl);
  if (authUrl) client.setAuthUrl(*authUrl);
  client.setSourceService(keyword);
  client.setSourceVersion(version);
  client.setSourceAddress(terminalId);
  client.setReloginCallback(&Sync::relogin);

  // The platform side keeps its own copy; its call-log line masks the password.
  Json init = Json::object();
  init["apiUrl"] = grpcUrl ? Json(*grpcUrl) : Json(nullptr);
  // The platform gets the auth URL with "/v2/auth" appended, so a stored base "B" becomes
  // "B/v2/auth". The engine client gets the bare URL.
  init["authUrl"] = authUrl ? Json(*authUrl + "/v2/auth") : Json(nullptr);
  init["service"] = keyword;
  init["version"] = version;
  init["userType"] = operation.getUserType();
  init["loginId"] = operation.getLoginId();
  init["password"] = operation.getLoginPassword();
  // Not awaited: _initGrpc returns before the platform answers, and a platform failure is only
  // logged.
  Pelmo::platformInvoke("ext.init", init).then([](std::exception_ptr error, const Json&) {
    if (error) Log::e(kTag, "ext.init: " + errorText(error));
  });
}

// The credentials are read at call time, so changes stored by setAuth after _initGrpc are used. A
// std::exception is logged and gives false, the same as a refused login.
asio::awaitable<bool> Sync::relogin() {
  OperationBL& operation = OperationBL::instance();
  std::string domain = operation.getLoginDomain();
  std::string loginId = operation.getLoginId();
  std::string password = operation.getLoginPassword();
  std::string userType = operation.getUserType();
  bool loggedIn = false;
  try {
    loggedIn = co_await gRpcClient().login(std::move(domain), std::move(loginId),
                                           std::move(password), std::move(userType));
  } catch (const std::exception& error) {
    Log::e(kTag, std::string("Token login: ") + error.what());
  }
  co_return loggedIn;
}

// A connectivity check that throws counts as offline. syncStatus is true only when online and the
// sync preference is set, and syncLastTime is reported even when offline.
Json Sync::getStatus() {
  bool online = false;
  try {
    online = Connectivity::isOnline();
  } catch (const std::exception& error) {
    Log::e(kTag, std::string("getStatus: ") + error.what());
  }
  const MyPrefs& prefs = MyPrefs::instance();
  Json status = Json::object();
  status["networkStatus"] = online;
  status["syncStatus"] = online && prefs.isSync();
  status["syncLastTime"] = prefs.lastSyncTime();
  return success(std::move(status));
}

// Builds a map with the same keys as notificationMap, so processNotification handles push and
// stream messages alike.
void Sync::_sendEvent(const Json& message) {
  if (message.is_null()) return;
  // Missing or non-object parts become empty maps, so the lookups below never throw.
  auto mapAt = [](const Json& parent, const char* key) {
    if (!parent.is_object()) return Json(Json::object());
    const auto found = parent.find(key);
    return found != parent.end() && found->is_object() ? *found : Json(Json::object());
  };
  auto valueAt = [](const Json& map, const char* key) {
    const auto found = map.find(key);
    return found == map.end() ? Json(nullptr) : *found;
  };
  const Json data = mapAt(message, "data");
  const Json notification = mapAt(message, "notification");
  const Json android = mapAt(notification, "android");

  // Only a text id is acknowledged. The acknowledgement runs detached and only logs its failure,
  // so it never holds back the handling below.
  Json id = nullptr;
  if (data.contains("id") && data["id"].is_string()) {
    id = data["id"];
    auto acknowledge = [](std::string messageId) -> asio::awaitable<void> {
      co_await gRpcClient().updateMessageState(std::move(messageId), "200", "received (firebase)");
    };
    asio::co_spawn(Engine::instance().executor(), acknowledge(id.get<std::string>()),
                   [](std::exception_ptr error) {
                     if (error) TLog::e(kTag, "Update message state: " + errorText(error));
                   });
  }
  std::string priority;
  if (android.contains("priority") && android["priority"].is_string())
    priority = android["priority"].get<std::string>();
  // Priority is compared case-insensitively: "HIGH", "max" or "Maximum" make the message urgent,
  // and any other or missing priority does not.
  for (char& c : priority) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  Json map = Json::object();
  map["id"] = id;
  // The sender is read from the data key "from2", not "from".
  map["from"] = valueAt(data, "from2");
  map["to"] = valueAt(data, "to");
  map["title"] = valueAt(notification, "title");
  map["content"] = valueAt(notification, "body");
  map["data"] = valueAt(data, "data");
  map["urgent"] = priority == "high" || priority == "max" || priority == "maximum";
  // Failures such as data that is not a JSON object are logged here, so the push handler never
  // throws.
  try {
    processNotification(map);
  } catch (const std::exception& error) {
    TLog::e(kTag, std::string("Push message: ") + error.what());
  }
}

}  // namespace pelmo
