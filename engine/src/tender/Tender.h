// The engine domain "tender": pays open orders (cash, card, cash receipt, local and bank QR,
// combined methods), records the payments into sales, voids and refunds them, answers the
// sales and payment queries and lists the terminal's payment methods. It also hands the
// card process, the bank-QR abort and the fiscal commands on to their owners.
//
// A payment command answers once the payment has ended, in exactly one response map. The
// life of one approval:
//   1. checked: parameters, method, order check, amount and clock; the order check and the
//      refusals share one transaction, so a refusal leaves no new order behind
//      (`approvePayment`). A missing shift is opened after the checks.
//   2. routed by section and payment type (`_approvePaymentContinue`): cash and the local
//      QR types go straight to 4; the bank QR driver, a card or a cash-receipt intent is
//      awaited (the card wait ends with the bridge's own time-out).
//   3. a reply without content asks the executor for the lost result (`_getVanData`).
//   4. recorded (`_doPayment`, `_doCashPayment`): the payment row is written and completed
//      in one transaction; the order is finalised into a sale when its balance reaches 0.
//      A payment the executor approved but that could not be written answers 500 with
//      {"approved": the approval's evidence}, and the evidence is kept in the trace log.
//   5. settled (`_settle`): once 4 or a refusal has answered, the bridge's running
//      transaction marker is ended; until then a crash leaves it for the next start. An
//      outcome that stays unknown (the terminal may have approved: an approval not
//      recorded, an answer not read) keeps the marker for the next start's record.
// Every step reads the method code it started with, never the shared current one.
//
// Voids and refunds follow the same shape: guards (raised as ApiException), the executor,
// then the negated rows. The uploads after a payment and the back office's void-block
// question are reached through `Neighbours`, whose stand-ins do nothing and decide the
// void block locally; the sync module installs the real ones.
//
// One instance for the life of the program. Engine thread only; commands may interleave at
// their waits, and one payment command at a time is assumed (the card bridge has a single
// transaction slot).
#pragma once

#include <asio.hpp>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/BusinessLogic/SaleBL.h"
#include "Database/BusinessLogic/us/ResVan.h"
#include "Database/Model/OrderCheck.h"
#include "Database/Model/TenderConstants.h"
#include "payment/Intent.h"
#include "payment/InterruptedPayment.h"
#include "pelmo/Domain.h"
#include "pelmo/Json.h"
#include "pelmo/Utils.h"

namespace pelmo::tender {

// What the void-block question sends to the back office.
struct VoidBlockQuery {
  std::string storeId;
  std::string storeTerminalId;
  std::string paymentMethodCode;
  std::string approvalDatePrimaryPattern;
  double amount = 0;
};

class Tender : public Domain, public Utils {
 public:
  struct Neighbours {
    // Starts the sales upload (and the cashier upload with `withCashier`) without waiting;
    // failures are the uploader's to log. Stand-in: nothing (the background cycle sends the
    // rows later).
    std::function<void(bool withCashier)> uploadSales;
    // Asks the back office whether a void is blocked; throws GRpcException when the back
    // office cannot be reached. Stand-in: always unreachable, so the local rule decides.
    std::function<asio::awaitable<bool>(VoidBlockQuery)> isVoidBlocked;
    // An integer from 0 to 99 for the random choice of a combined payment.
    std::function<int()> draw;
  };
  static Neighbours& neighbours();
  static void resetNeighbours();

  static std::shared_ptr<Tender> instance();

  Answer invoke(const std::string& method, const Json& params) override;

  // Makes the code the current payment method and answers false; without one logs a
  // warning and answers true (the caller refuses).
  bool selectVan(const std::optional<std::string>& code);
  const std::string& currentPaymentMethodCode() const { return currentPaymentMethodCode_; }
  // The terminal's payment method entries (the fiscal-register methods left out).
  Json getPaymentMethods();

  // The payment section codes whose payments the local void-block rule weighs.
  static const std::vector<std::string>& paySecCodesToBeChecked();

  // One payment in progress: the method it started with and what that method is.
  struct Method {
    std::string code;
    std::string paymentType;
    const TenderConstants_Section* section = nullptr;
    bool isCash() const { return section->isCash(); }
  };

 private:
  Tender() = default;

  // ---- approval
  asio::awaitable<Json> approvePayment(Json params);
  asio::awaitable<Json> _approvePaymentContinue(Method method, OrderCheck check, double requested,
                                                double amount, double received, double taxExempt,
                                                std::string currency,
                                                std::optional<std::string> receiptNo,
                                                std::optional<std::string> qrCode,
                                                std::optional<std::string> iin);
  asio::awaitable<Json> _combinePayments(Method method, OrderCheck check, double amount,
                                         double taxExempt, std::string currency);
  asio::awaitable<Json> _cardReply(Method method, OrderCheck check, ResVan van, Json reply);
  asio::awaitable<Json> _cashReceiptReply(Method method, OrderCheck check, ResVan van,
                                          double amount, double received, double taxExempt,
                                          Json reply);
  asio::awaitable<Json> setPaymentUserInfo(Json params);
  std::optional<Method> methodOf(const std::string& code);
  std::string _defaultCurrency();
  asio::awaitable<Json> abortPayment(Json params);

  // ---- recording (shared with cancels and refunds)
 public:
  static void _convertResponseToResVan(ResVan& van, const std::string& methodCode,
                                       const payment::IntentContentResponse& reply,
                                       const std::string& transactionNo, double taxExempt);
  static void _convertResVan(ResVan& van, const std::string& methodCode, const Json& reply,
                             const std::string& transactionId);
  static void _makeCardApprovalResult(const ResVan& van, const std::string& receiptNo,
                                      Json& result);
  static void _makeCashApprovalResult(const std::string& receiptNo, Json& result);
  void _uploadSales(bool withCashier = true);

 private:
  // {"code", "message"} of the terminal-data query; a busy or empty answer throws
  // ApiException 429 with its message.
  asio::awaitable<Json> _getVanData(std::string transactionNo, ResVan& van);
  // Runs `recording`, the handling of the executor's `reply` ({"tranNo", "code", "message",
  // "response"}), and then ends the transaction's marker when the outcome is known: the
  // sale or void is committed, or the executor clearly refused. While the executor may
  // have approved (`_mayHaveApproved`), the marker stays for the start's keeper of
  // interrupted payments. Throws what `recording` throws (the marker settled first).
  static asio::awaitable<Json> _settle(Json reply, asio::awaitable<Json> recording);
  // Whether the executor may have approved the transaction of `reply` (or carried out its
  // cancel): it answered a success, or its answer was not read: the reply has no content,
  // or the terminal was sent the request (its telegram is in the approval log) and neither
  // its reply telegram nor its result came back. A busy refusal, a terminal's refusal, and
  // a failure before the terminal was asked are known outcomes.
  static bool _mayHaveApproved(const Json& reply);
  asio::awaitable<Json> _doPayment(Method method, ResVan van, OrderCheck check, double amount,
                                   std::optional<std::string> deviceCode,
                                   std::optional<std::string> message);
  asio::awaitable<Json> _doCashPayment(Method method, ResVan van, OrderCheck check,
                                       double amount, double received, double taxFree,
                                       bool cashReceipt, std::string issueType);
  // What one recording wrote: the payment row (none: the writer wrote nothing), the balance
  // left, and, when that is 0, the sale (or why the order could not be finalised).
  struct Written {
    std::optional<SaleBL::Payment> row;
    double remaining = 0;
    std::optional<SaleBL::Sale> sale;
    std::vector<SaleBL::SaleLine> lines;
    bool deletionRecorded = false;
    std::optional<std::string> finishError;
  };
  // Writes a payment row with `writeRow`, its drawer row, the sale of a paid order and the
  // order's payment initiator in one transaction; the sale is a savepoint, so a failed
  // finalisation keeps the payment. Throws what the row writer throws.
  Written _write(const OrderCheck& check, const ResVan& van, bool cash,
                 const std::function<std::optional<SaleBL::Payment>()>& writeRow,
                 const std::string& failText);
  // The drawer, receipts and pushes after a written payment.
  asio::awaitable<void> _afterWrite(const OrderCheck& check, const Written& written, bool cash,
                                    bool cardReceipt);

  // ---- voids
  asio::awaitable<Json> cancelPayment(Json params);
  asio::awaitable<Json> _cancelPayment(SaleBL::Payment payment, std::optional<std::string> currency,
                                       std::optional<std::string> cancelMethod);
  asio::awaitable<Json> _cancelPaymentContinue(Method method, std::string receiptNo,
                                               std::string currency,
                                               std::optional<std::string> cancelMethod);
  asio::awaitable<Json> _doPaymentCancel(Method method, ResVan& van, SaleBL::Payment payment,
                                         std::string receiptNo);
  asio::awaitable<bool> _isVoidBlocked(const SaleBL::Payment& payment);
  // The method a payment was taken with; a method deleted since keeps the row's type.
  Method methodOfPayment(const SaleBL::Payment& payment);

 public:
  static bool _isCanVoid(const SaleBL::Payment& payment);

 private:
  payment::IntentContentRequest cancelRequest(const SaleBL::Payment& payment,
                                              const std::string& currency) const;
  // Runs the cancel of a payment by whoever took it; an executed cancel is recorded with
  // `record`, whose answer becomes the answer. `kind` is what the running transaction's
  // marker calls it. A card cancel the terminal made already (`made`, found in the approval
  // log) is recorded without asking the terminal again.
  asio::awaitable<Json> _executeCancel(Method method, SaleBL::Payment payment,
                                       payment::IntentContentRequest request,
                                       std::optional<std::string> cancelMethod,
                                       std::string receiptNo, ResVan& van,
                                       std::function<asio::awaitable<Json>(ResVan&)> record,
                                       payment::CancelKind kind,
                                       std::optional<payment::ApprovedCancel> made);

  // ---- refunds
  asio::awaitable<Json> refundPreparation(Json params);
  asio::awaitable<Json> cancelPaymentForRefund(Json params);
  asio::awaitable<Json> _cancelPaymentForRefundContinue(Method method, SaleBL::Payment payment,
                                                        double taxationAmt, double taxExemptAmt,
                                                        SaleBL::Sale refundSale,
                                                        std::string currency,
                                                        std::optional<std::string> cancelMethod);
  asio::awaitable<Json> _doPaymentCancelForRefund(Method method, ResVan& van,
                                                  SaleBL::Payment payment, double taxationAmt,
                                                  double taxExemptAmt, std::string cancelLink,
                                                  std::string receiptNo);
  Json refundPreparationCancel(const Json& params);
  asio::awaitable<Json> refund(Json params);
  Json refundWriteOffItem(const Json& params);
  void openShiftIfNeeded();
  // Raises 500 "System time invalid" when the clock went back.
  void checkClock();
  static bool clockInvalid();

  // ---- queries
  Json listSales(const Json& params);
  Json getSaleDetails(const Json& params);
  Json listSalesAccounts(const Json& params);
  Json listSalesByShift(const Json& params);
  Json getPartialPayments(const Json& params);
  Json todaySalesSum();
  Json todaySalesByPaymentCodesSum(const Json& params);
  Json _getOriginalAmountInfo(const SaleBL::Sale& sale, bool sales);
  std::map<std::string, std::string> _getPaymentMethodNames();
  Json _getPaymentProperties(const std::string& code);

  std::string currentPaymentMethodCode_;
};

}  // namespace pelmo::tender
