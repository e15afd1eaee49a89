// The engine domain "device": the engine's start-up ("device.initDevice": start flags,
// preferences, databases, ids, storage folder, background work), the identity questions
// (device id, folders, K9), the pause state the back office sets, and bringing the pay
// application to the front. Other engine code calls the database openers (the sync domain
// at login) and the clock check (the tender domain before a payment) directly.
//
// Folders live under the program's data folder (DataFolder), never the working directory:
// preferences in "prefs", databases in "databases" (start-up points the database opener
// there), documents in "documents". Start-up without a data folder fails.
//
// Neighbours that other modules provide are reached through `Neighbours`: the background
// service, the culture and server-client set-up of a test run, the payment-intent sender,
// the keeper of an interrupted card payment and the machine's device identifier. Installing
// the engine's domains (EngineDomains) puts in the sync and payment ones; before that, the
// set-ups and the sender fail with an error when called, and the keeper only warns (the
// start never fails because of it).
//
// A start-up step that fails ends the command with an error answer; what earlier steps did
// stays done. A database is put into its slot only after it has been built, so a failed
// open leaves the slot holding what it held (the earlier object is replaced, not closed).
// The background service and the platform-event subscription start once per process.
// Engine thread only.
#pragma once

#include <asio.hpp>
#include <functional>
#include <memory>
#include <string>

#include "pelmo/Domain.h"
#include "pelmo/Json.h"
#include "pelmo/Utils.h"

namespace pelmo {

class Device : public Domain, public Utils {
 public:
  struct Neighbours {
    // Starts the background service; called by the first start-up of the process only.
    std::function<void()> startBackgroundService;
    // The culture and server-client set-up of a test run (POS database open).
    std::function<asio::awaitable<void>()> initCulture;
    std::function<asio::awaitable<void>()> initGrpc;
    // Sends a payment intent to the pay application and waits for its reply.
    std::function<asio::awaitable<Json>(std::string api, Json content)> sendIntent;
    // The machine's device identifier, "" when there is none; may throw.
    std::function<std::string()> machineId;
    // Keeps the evidence of a card payment a crash interrupted, before anything can start a
    // payment (the preferences loaded, the databases open); never throws.
    std::function<void()> keepInterruptedPayment;
  };
  // The process-wide neighbours.
  static Neighbours& neighbours();

  static std::shared_ptr<Device> instance();

  Answer invoke(const std::string& method, const Json& params) override;

  asio::awaitable<Json> initDevice(Json params);

  // {"posDbPath", "traceDbPath"}.
  static Json initDatabase();
  // The POS database named by the preferences' store id; "" (nothing opened) without one.
  static std::string initPosDatabase();
  // Opens the POS database file `posDbFileName` with the schema upgrades and returns its full
  // path; an empty name opens nothing and returns an empty text.
  static std::string initPosDatabase(const std::string& posDbFileName);
  // Opens "trace.db" and returns its full path.
  static std::string initTraceDatabase();
  // Resolves store, terminal and employee ids (and the trace switches with a POS database).
  static Json initPosInfo();

  static Json getDeviceId();
  static std::string getMobileId();
  static asio::awaitable<Json> getDevicePath();
  // True when the local clock lies before the last successful check; never throws.
  static bool isSystemTimeInvalid();
  static asio::awaitable<Json> isK9();
  static Json isPaused();
  static asio::awaitable<Json> switchToPayApp();

  // The documents folder under the data folder (created on demand).
  static std::string documentsFolder();
};

}  // namespace pelmo
