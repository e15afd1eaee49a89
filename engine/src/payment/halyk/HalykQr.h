// The bank QR payment driver: one payment or refund at a time through the bank's QR
// service, answered as a payment-intent reply map (the form card payments answer in).
//
// A run: "HALIK_QR" {"status": "start"}; a begin row; sign-in with the payment method's
// AUTH_URL, QR_URL, CLIENT_ID, CLIENT_SECRET; a bill (`approve`, with TID and the invoice
// counter) or a refund (`cancel`, for `appro_no`); "code" with the QR text for a payment;
// up to `pollLimit` status polls `pollPause` apart ("progress" on a change of status);
// "end" and the end row. result_code "200" paid, "500" rejected, else the failure's code
// ("408" "timeout_cancel" after the last poll, "400" "user_canceled" after `abort`). Only
// the up-front tests (400 "Invalid amount", 400 "Invalid approval number") raise.
//
// States (the active flag, the running flag and the open bill are all the coordination
// there is; `abort` clears only the running flag, so the run stops at its next step but
// stays active until `process` has returned):
//   1. idle -> running: `process` after the tests, unless a run is active (then the new
//      request alone answers 500 "Cancel existing payment" and nothing else changes).
//   2. running -> bill open: a bill reply with a number and status "new".
//   3. bill open -> polling -> idle: a final status, the poll limit, an abort or a failure
//      (`_catch`: the open bill is rejected at the bank).
// A payment run advances the invoice counter once, whatever its outcome; the counter is
// stored before the number is used. Engine thread only; HTTP runs on the worker pool and
// the pauses are timers that `abort` cuts short.
#pragma once

#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "ext/HttpClient.h"
#include "payment/halyk/HalykQrClient.h"
#include "payment/halyk/Logger.h"
#include "pelmo/Json.h"

namespace pelmo {
class MyPrefs;
}

namespace pelmo::halyk {

class HalykQr {
 public:
  struct Options {
    std::chrono::milliseconds pollPause{3000};
    int pollLimit = 20;
    http::Options http{std::chrono::milliseconds(10000), std::chrono::milliseconds(30000)};
  };

  HalykQr(MyPrefs& prefs, Options options);
  // The program's driver, created on first use with the default options.
  static HalykQr& instance();

  asio::awaitable<Json> approve(Json request);
  asio::awaitable<Json> cancel(Json request);
  void abort();
  // The tender's "abortHalykQr": asks the running run to stop and answers at once with
  // 200 "Try to abort".
  Json abortHalykQr();

  // The id of the last run (the tender reads it after approve or cancel).
  const std::string& transactionId() const { return transactionId_; }
  // Whether a run is active: from its start until it has ended, an aborted one included.
  bool isRunning() const { return active_; }
  const Logger& logger() const { return logger_; }
  void setOptions(Options options);

  static constexpr const char* kEvent = "HALIK_QR";

 private:
  enum class Kind { payment, refund };
  asio::awaitable<Json> process(Json request, Kind kind);
  asio::awaitable<Json> billStep(const Json& request, Kind kind, const std::string& tid,
                                 std::int64_t invoiceId);
  asio::awaitable<void> pause();
  void _beginTransaction(const Json& request);
  void writeEndRow(const std::string& transactionId, const Json& request, const Json& reply,
                   const std::string& resVan);
  void writeBeginRow(const std::string& transactionId, const Json& request);
  static Json _convert(Json reply, const Json& status);
  static std::string _terminalName();
  void sendEvent(Json payload);

  MyPrefs& prefs_;
  Options options_;
  Logger logger_;
  HalykQrClient client_;
  std::string transactionId_;
  std::optional<std::int64_t> openBill_;
  bool active_ = false;   // a run is under way (until `process` returns)
  bool running_ = false;  // the active run may go on (cleared by `abort`)
  std::optional<asio::steady_timer> pauseTimer_;
};

}  // namespace pelmo::halyk
