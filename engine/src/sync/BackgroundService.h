// Keeps the back office up to date without any user action: an upload cycle every 60 s
// (sales, reports, settings, cashier data, trace log, open orders and deletions when order
// sync is on, approval logs), a device-state report every 24 hours, and the uploads that a
// payment starts.
//
// One cycle at a time: a tick while a cycle runs is skipped, and `uploadData` called during
// a cycle waits for it and then runs its own. Uploads of one family never overlap either
// (the server client serialises them), so a row goes up once. A cycle records the sync
// status when its steps are done; it does not wait for the log streams it started, but the
// next cycle's stream of a family waits for the last one.
//
// A process-wide instance; the timers run on an injectable clock (tests drive them by hand)
// from the first `start` until `stop`. In a test run (PELMO_TEST_RUN) the default clock never
// ticks, so no cycle starts by itself in the middle of another test. Engine thread only.
#pragma once

#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <memory>

#include "grpc/ReconnectClock.h"
#include "sync/SerialGate.h"

namespace pelmo {

class BackgroundService {
 public:
  static constexpr std::chrono::seconds kUploadPeriod{60};
  static constexpr std::chrono::seconds kDeviceStatePeriod{86'400};

  static BackgroundService& instance();

  // Starts the upload and device-state timers, the first ticks one period from now. A
  // later call keeps the running pair.
  void start();
  // Ends the timers (at their next tick); a later `start` starts a new pair.
  void stop();
  bool running() const { return running_; }
  // The clock of timers started from now on.
  void setClock(std::shared_ptr<ReconnectClock> clock) { clock_ = std::move(clock); }

  // One upload cycle. Nothing without an open POS database. Without a token (an offline
  // start) it first logs in with the stored credentials, as the start does; nothing when
  // that fails. Success sets the sync flag and time; a server-link error (GRpcException)
  // skips the rest and clears the flag; both raise "SYNC" with the status map. Any other
  // error ends the cycle with it. False when the cycle did not run (nothing was sent).
  asio::awaitable<bool> uploadData();
  // The device-state report, started without waiting when a token is held.
  void updateDeviceState();

  // After a payment, void or refund (cashier too) or a customer's data on a sale: the
  // uploads started without waiting; each queues behind a running upload of its family,
  // and a failure is only logged (the rows stay for the next cycle).
  static void startSalesUpload(bool withCashier);

 private:
  asio::awaitable<void> uploadLoop(std::uint64_t generation);
  asio::awaitable<void> deviceStateLoop(std::uint64_t generation);

  bool running_ = false;
  std::uint64_t generation_ = 0;
  std::shared_ptr<ReconnectClock> clock_;  // none: the default
  SerialGate cycle_;
};

}  // namespace pelmo
