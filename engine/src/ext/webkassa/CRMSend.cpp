/*
 * Runs one fiscal command for each process call. A run first waits its turn in a process-wide
 * first-come queue, then writes a begin row to the approval master. It then performs the
 * login-and-send exchange through ReqWebKassa and writes an end row carrying the result code. The
 * runner keeps the credentials it last used, plus the current run's transaction number and start
 * time, which both rows share. The held token and base URL live in ReqWebKassa and are shared by
 * all runners.
 */
#include "ext/webkassa/CRMSend.h"

#include <deque>
#include <memory>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/Entity/ApprovalMaster.h"
#include "Util/Log.h"
#include "ext/webkassa/ReqWebKassa.h"
#include "Database/BusinessLogic/ApprovalBL.h"
#include "payment/ApprovalLog.h"
#include "pelmo/ApiException.h"

namespace pelmo::webkassa {
namespace {

constexpr std::string_view kTag = "ExtReceive";

// First come, first served: a run waits on its own timer until the run before it ends.
class RunQueue {
 public:
  // A free queue is taken at once. Otherwise the run parks on a timer set to the far future, which
  // never fires on its own; only the cancel in leave wakes it, and the aborted error that follows
  // is ignored.
  asio::awaitable<void> enter() {
    if (!busy_) {
      busy_ = true;
      co_return;
    }
    auto turn = std::make_shared<asio::steady_timer>(co_await asio::this_coro::executor,
                                                     asio::steady_timer::time_point::max());
    waiting_.push_back(turn);
    asio::error_code ignored;
    co_await turn->async_wait(asio::redirect_error(asio::use_awaitable, ignored));
  }
  // Hands the turn straight to the oldest waiter, so busy_ never drops while anyone waits and no
  // later run can slip in between.
  void leave() {
    if (waiting_.empty()) {
      busy_ = false;
      return;
    }
    auto next = waiting_.front();
    waiting_.pop_front();
    next->cancel();  // busy_ stays set: the turn passes to the next run
  }

 private:
  // No lock guards these members, so enter and leave must all be called from one thread.
  bool busy_ = false;
  std::deque<std::shared_ptr<asio::steady_timer>> waiting_;
};

RunQueue& runQueue() {
  static RunQueue queue;
  return queue;
}

// The destructor passes the turn on when the process frame ends, whether by return or by
// exception.
struct Leave {
  ~Leave() { runQueue().leave(); }
};

}  // namespace

void CRMSend::beginTransaction() {
  Log::w(kTag, "beginTransaction:");
  // A fresh UUID for each run; the begin row, every logged request and reply, and the end row all
  // share it.
  transactionNo_ = entity::RecordId::uuid();
  startTime_ = approval::epochMillisText();
  entity::ApprovalMaster row;
  row.createId();
  row.approvalTransactionNumber = transactionNo_;
  // Begin rows carry type "0" and status "00"; the end row carries "1" and "10" under the same
  // transaction number and start time.
  row.transactionType = "0";
  row.storeId = approval::currentStoreId();
  row.storeTerminalId = approval::currentStoreTerminalIdText();
  row.sourceTerminalId = approval::currentStoreTerminalIdText();
  row.paymentCode = paymentMethodCode_;
  row.requestType = "T";
  row.amount = "0";
  row.status = "00";
  row.responseCode = "";
  row.startTime = startTime_;
  row.endTime = "";
  row.approvalNumber = "";
  row.deviceCode = "";
  row.approvalDate = "";
  row.approvalTime = "";
  row.resVan = "";
  ApprovalBL::instance().insertApprovalMaster(std::move(row));
}

void CRMSend::endTransaction(const std::string& code) {
  Log::w(kTag, "endTransaction:");
  entity::ApprovalMaster row;
  row.createId();
  row.approvalTransactionNumber = transactionNo_;
  row.transactionType = "1";
  row.storeId = approval::currentStoreId();
  row.storeTerminalId = approval::currentStoreTerminalIdText();
  row.sourceTerminalId = approval::currentStoreTerminalIdText();
  row.paymentCode = paymentMethodCode_;
  row.requestType = "T";
  row.amount = "0";
  row.status = "10";
  row.responseCode = code;
  row.startTime = startTime_;
  row.endTime = approval::epochMillisText();
  row.approvalNumber = "";
  // The login id in use, or empty if this runner never held one.
  row.deviceCode = id_.value_or("");
  row.approvalDate = approval::localDateText();
  row.approvalTime = approval::localTimeText();
  row.resVan = "";
  ApprovalBL::instance().insertApprovalMaster(std::move(row));
}

asio::awaitable<CrmResult> CRMSend::process(std::string command, Json request, CrmCredentials credentials) {
  // Waits until every earlier run has left. Leave is declared after entry, so only a run that held
  // the turn passes it on.
  co_await runQueue().enter();
  Leave leave;
  Log::logPrint("PROCESS COMMAND: " + command);
  // Must be set before beginTransaction, because the begin row records it.
  paymentMethodCode_ = credentials.paymentMethodCode;
  beginTransaction();
  CrmResult result;
  // Any exception from the exchange becomes -1 "Fail" with no map, so the end row below is still
  // written.
  try {
    result = co_await run(command, std::move(request), credentials);
  } catch (...) {
    // A local failure (database, allocation) still ends the run with its end row.
    result = CrmResult{-1, "Fail", std::nullopt};
    Log::e("CRMSend", errorText(std::current_exception()));
  }
  // The end row's response code is the result code as text, for example "0" or "-1".
  endTransaction(std::to_string(result.code));
  co_return result;
}

asio::awaitable<CrmResult> CRMSend::run(const std::string& command, Json request,
                                        const CrmCredentials& credentials) {
  // With no payment method no request is made, but process still writes the begin and end rows.
  if (credentials.paymentMethodCode.empty()) co_return CrmResult{-1, "Fail to select VAN", std::nullopt};
  // Refreshes the shared base URL from this payment method's "URL" property; an absent or unset
  // property keeps the previous URL.
  ReqWebKassa::initInfo(BasBL::instance().getPaymentProperties(credentials.paymentMethodCode));
  ReqWebKassa layer(transactionNo_);

  // When the credentials differ from the held ones, the shared token is dropped so the check below
  // logs in with the new ones. Equal credentials keep whatever token is held, which another runner
  // may have obtained.
  if (credentials.id != id_ || credentials.pw != pw_) {
    ReqWebKassa::initWebKassaToken();
    id_ = credentials.id;
    pw_ = credentials.pw;
  }
  const auto loginFail = [](const ReqWebKassa::Outcome& outcome) {
    return CrmResult{-1, "Login Fail (" + std::to_string(outcome.code) + ") - " + outcome.text, std::nullopt};
  };

  if (!ReqWebKassa::isWebKassaTokenValid()) {
    // A missing id or password is sent as empty text.
    auto login = co_await layer.login(id_.value_or(""), pw_.value_or(""));
    if (!login.ok) co_return loginFail(login);
  }
  bool loggedInAgain = false;
  for (;;) {
    auto outcome = co_await layer.send(command, request);
    // Codes 2 and 3 mean the token was refused, and _checkWebKassaError has already dropped it.
    // With one re-login allowed, the loop sends at most twice.
    if (outcome.code == 2 || outcome.code == 3) {
      // One re-login per run: a token refused again ends the run.
      if (loggedInAgain) co_return loginFail(outcome);
      loggedInAgain = true;
      auto login = co_await layer.login(id_.value_or(""), pw_.value_or(""));
      if (!login.ok) co_return loginFail(login);
      continue;
    }
    // A failed exchange returns its reply map; after a transport failure that map holds an empty
    // Errors list. A service error other than 2 or 3 still counts as ok and returns code 0,
    // leaving the caller to read Errors.
    if (!outcome.ok) co_return CrmResult{-1, "Fail", outcome.reply};
    // The text is the reply's JSON when there were no errors, otherwise the first error's text.
    co_return CrmResult{0, outcome.text, outcome.reply};
  }
}

}  // namespace pelmo::webkassa
