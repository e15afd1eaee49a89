// The bridge between the tender domain and whoever executes payment intents: the separate
// pay app on a K9 device (loopback HTTP), else the engine's platform implementation through
// platform calls. Gives every intent a transaction number, keeps one reply callback per
// number, and on the platform path runs the customer's card payment itself.
//
// The card payment on the platform path, as a sequence of states (one at a time):
//   1. Idle: no card transaction; `runningTranNo` none.
//   2. Shown: an approve or cancel intent reached the platform path (`_sendDataToInternalPay`):
//      `currentRequest` set, "ext.beginTransaction" sent, "PAY" showPage raised, the wait for
//      "tender.processPayment" started. Another approve or cancel intent gets the busy reply.
//      The transaction's marker is on its way to the disk meanwhile: the driver waits for it
//      before it asks the terminal, and one that cannot be stored ends the payment (500).
//   3. Paying: `processPayment` reads the card ("tender.readCard", again on a retry code),
//      the sign pad where the type needs it, then "ext.approvePayment"/"ext.cancelPayment".
//   4. Finished: `_finish` sends "ext.endTransaction" and `_onPayResponse` delivers the reply
//      to the waiting callback; `runningTranNo` is none again: back to 1. The marker on disk
//      stays until the caller has recorded the outcome (`endTransaction`), so a crash
//      between the terminal's answer and the recorded sale still leaves it for the start.
//   Shown -> Finished also when "tender.processPayment" never comes (`paymentWait`, 408), and
//   Paying -> Finished on a failed read or a failed platform call (500).
// A no-card cancel skips 2 and 3: it calls "ext.cancelPayment" at once, and is also refused
// while another card transaction runs.
//
// Card numbers, card and signature data are masked in every log line this class writes.
// One instance for the life of the program. Engine thread only; HTTP runs offloaded.
#pragma once

#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "payment/Intent.h"
#include "pelmo/Json.h"
#include "pelmo/Pelmo.h"
#include "pelmo/Reply.h"
#include "pelmo/Utils.h"

namespace pelmo::payment {

class ExtSend : public Utils {
 public:
  using ReplyCallback = std::function<void(const std::string& tranNo, std::int64_t code,
                                           const std::optional<std::string>& message,
                                           const std::optional<IntentContentResponse>& content)>;

  static constexpr std::int64_t kBusyCode = -123456;
  static constexpr const char* kBusyMessage = "pay_app_busy";

  struct Settings {
    // How long a shown card page waits for "tender.processPayment".
    std::chrono::milliseconds paymentWait = std::chrono::minutes(3);
    // The pay app on this machine (loopback only).
    std::uint16_t payAppPort = 6500;
    std::chrono::milliseconds payAppConnectTimeout = std::chrono::seconds(3);
    std::chrono::milliseconds payAppTimeout = std::chrono::seconds(120);
  };

  static ExtSend& instance();

  Settings& settings() { return settings_; }

  // Sends a payment intent; the reply completes {"tranNo", "code", "message", "response"}
  // after the callback ran. `data` names the running transaction (order id, receipt number).
  // The transaction's marker stays on disk past the reply: the caller ends it
  // (`endTransaction`) once it has recorded the outcome.
  Reply sendTransactionIntent(std::string api, std::string data, IntentContentRequest content,
                              ReplyCallback callback = {});
  // The outcome of transaction `tranNo` is recorded (its sale or void committed, or its
  // refusal answered): its marker is cleared, without waiting for the disk. A number that is
  // not the marker's changes nothing. Never throws: a failure is logged.
  void endTransaction(const std::string& tranNo) noexcept;
  // Sends an intent that is not a payment: no running transaction, no split counters.
  Reply sendIntent(std::string api, IntentContentRequest content, ReplyCallback callback = {});
  void setRequestTotal(int total);

  // "tender.processPayment": the card payment of the shown transaction; returns at once.
  void processPayment(Json params);
  // "tender.abortPayment": the platform's answer to "ext.abortPayment", unchanged.
  Reply abortPayment(const Json& params);

  // Delivers a reply to the callback waiting under the number; an unknown number is logged.
  void _onPayResponse(const std::string& tranNo, std::int64_t code,
                      const std::optional<std::string>& message,
                      const std::optional<IntentContentResponse>& content);

  // The pay app's res_code as a reply code.
  static std::int64_t mapResCode(const std::optional<std::string>& resCode);
  // A failed answer's "reason@@detail" as "reason (detail)".
  static std::string formatMessage(bool success, const std::string& message);

  const std::optional<IntentRequest>& currentRequest() const { return currentRequest_; }
  const std::optional<std::string>& runningTranNo() const { return runningTranNo_; }
  std::size_t waitingReplies() const { return replyCallbacks_.size(); }
  int requestIndex() const { return requestIndex_; }
  int requestTotal() const { return requestTotal_; }

 private:
  ExtSend() = default;

  struct Pending;
  Reply waitFor(std::shared_ptr<Pending> pending);
  asio::awaitable<void> _sendTransaction(std::string api, std::string data,
                                         IntentContentRequest content, ReplyCallback callback,
                                         std::shared_ptr<Pending> pending);
  asio::awaitable<void> _send(IntentRequest request);
  asio::awaitable<bool> _isK9();
  IntentRequest _createRequest(const std::string& api, const std::string& tranNo,
                               IntentContentRequest content);
  void registerCallback(const std::string& tranNo, ReplyCallback callback,
                        std::shared_ptr<Pending> pending);

  asio::awaitable<void> _sendDataToPayApp(IntentRequest request);
  asio::awaitable<void> _sendDataToInternalPay(IntentRequest request);
  void _approvePayment(const IntentRequest& request);
  asio::awaitable<void> _cancelPayment(IntentRequest request);
  void showPage(const IntentRequest& request, bool cancel);
  void startPaymentWait(const std::string& tranNo);

  asio::awaitable<void> runPayment(Json params);
  void _finish(std::int64_t code, const std::string& message, const std::optional<Json>& result,
               const std::optional<IntentRequest>& request = std::nullopt);
  bool _isKsNet() const;

  Settings settings_;
  std::map<std::string, ReplyCallback> replyCallbacks_;
  int requestIndex_ = 0;
  int requestTotal_ = 0;
  std::optional<IntentRequest> currentRequest_;
  std::optional<std::string> runningTranNo_;
  std::optional<std::string> paymentType_;  // of currentRequest_'s method
  bool paying_ = false;
  std::shared_ptr<asio::steady_timer> paymentWaitTimer_;
  std::optional<std::string> cardEntryType_;
  std::optional<std::string> cardNo_;
  std::optional<Json> cardData_;
  EventSubscription platformEvents_;
};

}  // namespace pelmo::payment
