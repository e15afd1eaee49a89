/*
 * Keeps two timer loops on the engine executor: one starts an upload cycle every kUploadPeriod,
 * the other refreshes device state every kDeviceStatePeriod. start and stop share a generation
 * counter; each start bumps it and hands the value to its loops, which end at their next wake once
 * it no longer matches, so a stop followed by a start leaves only the new loops alive. Upload
 * cycles pass through cycle_ so the timer skips ticks while one runs. A cycle needs a POS database
 * and a token, logging in again with the stored credentials when the token is missing.
 * Fire-and-forget work goes through detach, which only logs failures.
 */
#include "sync/BackgroundService.h"

#include "Database/BusinessLogic/OperationBL.h"
#include "Database/DatabaseSlots.h"
#include "Engine.h"
#include "Util/CommonUtil.h"
#include "Util/Log.h"
#include "Util/MyPrefs.h"
#include "Util/TLog.h"
#include "grpc/GRpcClient.h"
#include "pelmo/Pelmo.h"
#include "sync/Sync.h"

namespace pelmo {
namespace {

constexpr const char* kTag = "BackgroundService";

// The completion handler is the only place an escaped exception surfaces: it is logged as what + "
// failed", and no result reaches any caller.
void detach(asio::awaitable<void> work, std::string what) {
  asio::co_spawn(Engine::instance().executor(), std::move(work),
                 [what = std::move(what)](std::exception_ptr error) {
                   if (!error) return;
                   try {
                     std::rethrow_exception(error);
                   } catch (const std::exception& e) {
                     TLog::e(kTag, what + " failed", e.what());
                   } catch (...) {
                     TLog::e(kTag, what + " failed");
                   }
                 });
}

// A token that is present but empty counts as no token.
bool hasToken() {
  const auto& token = gRpcClient().token();
  return token && !token->empty();
}

// An offline start holds no token: once the back office answers again, the cycle logs in
// with the stored credentials (the start's own login) instead of waiting for a "sync.login".
asio::awaitable<bool> haveToken() {
  if (hasToken()) co_return true;
  OperationBL& operation = OperationBL::instance();
  if (operation.getLoginId().empty() || operation.getLoginPassword().empty()) co_return false;
  Log::d(kTag, "No token: logging in with the stored credentials");
  const bool loggedIn = co_await Sync::relogin();
  co_return loggedIn && hasToken();
}

asio::awaitable<void> cycle() {
  co_await BackgroundService::instance().uploadData();
}

asio::awaitable<void> salesUpload() {
  co_await gRpcClient().uploadSales();
}

asio::awaitable<void> cashierUpload() {
  co_await gRpcClient().uploadCashierData();
}

// The timers of a test run that installs no clock: they never tick.
class HeldClock final : public ReconnectClock {
 public:
  // now always gives the epoch, and sleep waits on a timer set to the maximum time point, so loops
  // in a test run never wake.
  TimePoint now() const override { return {}; }
  asio::awaitable<void> sleep(std::chrono::seconds) override {
    asio::steady_timer never(co_await asio::this_coro::executor,
                             asio::steady_timer::time_point::max());
    asio::error_code ignored;
    co_await never.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
  }
};

}  // namespace

BackgroundService& BackgroundService::instance() {
  static BackgroundService service;
  return service;
}

void BackgroundService::start() {
  Log::d(kTag, "Background service starts.");
  // A second start while running does nothing beyond the log line above it.
  if (running_) return;
  running_ = true;
  // The clock is chosen only once and kept across stop and start.
  if (!clock_)
    clock_ = Pelmo::isTestRun() ? std::make_shared<HeldClock>() : ReconnectClock::steady();
  const std::uint64_t generation = ++generation_;
  detach(uploadLoop(generation), "Upload timer");
  detach(deviceStateLoop(generation), "Device state timer");
}

void BackgroundService::stop() {
  running_ = false;
  ++generation_;
}

asio::awaitable<void> BackgroundService::uploadLoop(std::uint64_t generation) {
  const auto clock = clock_;
  for (;;) {
    co_await clock->sleep(kUploadPeriod);
    // A stopped loop notices only after its sleep finishes, so it ends at its next wake rather
    // than at the stop itself.
    if (generation != generation_) co_return;
    // A cycle still running (a slow server, "uploadNow"): this tick is skipped.
    if (cycle_.busy()) continue;
    detach(cycle(), "Upload cycle");
  }
}

asio::awaitable<void> BackgroundService::deviceStateLoop(std::uint64_t generation) {
  const auto clock = clock_;
  for (;;) {
    co_await clock->sleep(kDeviceStatePeriod);
    if (generation != generation_) co_return;
    updateDeviceState();
  }
}

void BackgroundService::updateDeviceState() {
  if (!hasToken()) return;
  detach(gRpcClient().updateDeviceState(), "Update device state");
}

asio::awaitable<bool> BackgroundService::uploadData() {
  // The pass is held until the coroutine returns, which keeps cycle_ busy for the timer during the
  // whole cycle.
  auto pass = co_await cycle_.enter();
  // Without a database or a token the cycle returns false and neither touches the sync preferences
  // nor sends the event.
  if (!posDatabaseSlot.hasValue()) co_return false;
  const bool loggedIn = co_await haveToken();
  if (!loggedIn) co_return false;
  GRpcClient& client = gRpcClient();
  bool synced = true;
  // The uploads run in this fixed order. The first GRpcException skips the rest; any other
  // exception escapes to detach's log, skipping the preference and event updates.
  try {
    co_await client.uploadSales();
    co_await client.uploadReports();
    co_await client.uploadSettings();
    co_await client.uploadCashierData();
    co_await client.uploadTraceLog();
    if (OperationBL::instance().useOrderSync()) {
      co_await client.putOrder();
      co_await client.deleteOrder();
    }
    co_await client.uploadApprovalMaster();
    co_await client.uploadApprovalSrLog();
  } catch (const GRpcException& error) {
    TLog::e(kTag, "Upload cycle failed", error.what());
    synced = false;
  }
  MyPrefs& prefs = MyPrefs::instance();
  prefs.setIsSync(synced);
  // isSync records whether every step succeeded, but the last sync time moves only on success. The
  // SYNC event goes out either way, and true means that a cycle ran, not that it synced.
  if (synced) prefs.setLastSyncTime(CommonUtil::convertDateFormSeconds(Clock::current().now()));
  Pelmo::sendEvent("SYNC", Sync::getStatus());
  co_return true;
}

void BackgroundService::startSalesUpload(bool withCashier) {
  // These uploads run outside cycle_, so they can overlap a timer cycle.
  detach(salesUpload(), "Sales upload");
  if (withCashier) detach(cashierUpload(), "Cashier upload");
}

}  // namespace pelmo
