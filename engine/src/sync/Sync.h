// The "sync" command domain: the back-office link as the kiosk app sees it.
//
// Chooses the server from the built-in list, keeps the login credentials in the
// preferences (the password enciphered, never answered or logged in the clear), sets up
// the server client with its re-login callback, logs in at every start (registration,
// master-data download, or an offline start from the stored data), pairs the kiosk with a
// store and terminal, answers the network and sync status, and hands work to the platform
// side (starting the pay application, sending an intent). Handles each server message:
// pause or resume the terminal, download the menu tables or all tables again, cancel a
// sale's payments through "tender.cancelPayment", or pass it to the app as a "NOTICE".
//
// Dispatch is by exact method name; any other name raises ApiException 501 "Not
// implemented". "clearAuth" and "registerApp" answer at once, every other command later.
// Parameters are read and checked before anything is stored: a missing required one or a
// value of another kind throws (the facade answers 500 with its text); a null parameter map
// counts as empty. A store id that could steer a file path (anything but letters, digits,
// "-" and "_") is refused with 400 "Invalid storeId" before anything changes.
//
// Work that a message or a command starts without awaiting it only logs its failures.
// Created by the domain registry and kept for the life of the process; engine thread only.
#pragma once

#include <api/v1/sync_messages.pb.h>

#include <asio.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pelmo/Domain.h"
#include "pelmo/Utils.h"

namespace pelmo {

class Sync : public Domain, public Utils, public std::enable_shared_from_this<Sync> {
 public:
  // The pay application started by "startApp" when no package is named.
  static constexpr const char* kDefaultPayAppPackage = "com.pelmo.payapp";

  Answer invoke(const std::string& method, const Json& params) override;

  // --- Server choice, credentials and status (sync/SyncAuth.cpp)
  static Json listServers();
  static asio::awaitable<Json> setAuth(Json params);
  static Json getAuth();
  static Json clearAuth();
  static Json getAuthStore(const Json& params);
  // Points the server client at the selected server (a new channel, no bearer), sets its
  // source values and re-login callback, and tells the platform side without waiting.
  static void _initGrpc();
  // Token login with the credentials stored now; false on any failure.
  static asio::awaitable<bool> relogin();
  // {"networkStatus", "syncStatus", "syncLastTime"} as a response map.
  static Json getStatus();
  // The push-message handler: acknowledges a message that has a data "id" (without
  // waiting) and hands its map to processNotification. Null: nothing.
  void _sendEvent(const Json& message);

  // --- Login (sync/SyncLogin.cpp)
  static asio::awaitable<Json> login();
  static void initCulture();
  static asio::awaitable<void> _loadDeviceModels();
  // Hands the language and the printer settings to the platform through the device
  // domain's printer set-up ("device.initPrinter") and waits for its answer. Replaceable, so
  // tests can make the set-up fail.
  using PrinterSetUp = std::function<asio::awaitable<void>()>;
  static PrinterSetUp& printerSetUp();
  static asio::awaitable<void> initPrinter();

  // --- Store and terminal choice, platform hand-offs (sync/SyncPairing.cpp)
  static asio::awaitable<std::vector<std::string>> deviceTypes();
  static asio::awaitable<Json> getAvailableStores();
  static asio::awaitable<Json> getAvailableTerminals(Json params);
  static asio::awaitable<Json> getTerms();
  static asio::awaitable<Json> getRegistrationInfo(Json params);
  static Json registerApp(const Json& params);
  static asio::awaitable<Json> downloadTables();
  static asio::awaitable<Json> startApp(Json params);
  static asio::awaitable<Json> intentSend(Json params);
  static asio::awaitable<Json> setEmployee(Json params);

  // --- Uploads, history download and app update (sync/SyncUploads.cpp)
  static asio::awaitable<Json> downloadSales();
  // One upload cycle (after a running one), then {"syncStatus", "syncLastTime"}.
  static asio::awaitable<Json> uploadNow();
  // "packageName" and "versionName": letters, digits, ".", "_", "-" and no "..", else 400
  // naming the parameter and nothing is fetched.
  static asio::awaitable<Json> updateApp(Json params);
  // The update file's path on the update server for the server region.
  static std::string updatePath(const std::string& region, const std::string& packageName,
                                const std::string& versionName);

  Json initNotification(const Json& params);
  asio::awaitable<Json> sendMessage(Json params);

  // Handles one message given as its notification map; returns once the handling has
  // started. Throws for "data" that is not a JSON object or a malformed command.
  void processNotification(const Json& notification);
  void _changeTerminalState(const Json& data);
  asio::awaitable<void> _cancelOrder(std::string id, Json data);
  asio::awaitable<void> _downloadAll();
  asio::awaitable<void> _downloadMenus();
  void _updateToken(const std::optional<std::string>& token);

  // {"id", "from", "to", "title", "content", "data", "urgent"}; empty texts of title,
  // content and data as null.
  static Json notificationMap(const api::v1::Notification::Content& content);
};

}  // namespace pelmo
