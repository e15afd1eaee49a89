/*
 * Drives one Halyk QR payment or refund. It checks the amount, reads the payment method's
 * endpoints and credentials, authenticates, and opens a bill. It then polls the bill's status with
 * a pause between requests until the bill is paid or rejected, the run is aborted, or the poll
 * limit is reached. Each run writes a begin and an end approval-master row under one transaction
 * id, and sends start, code, progress and end events. active_, running_ and openBill_ are shared
 * between process, abort and pause, and a failed run rejects its open bill before answering.
 */
#include "payment/halyk/HalykQr.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/Entity/RecordConventions.h"
#include "Util/Log.h"
#include "Util/MyPrefs.h"
#include "Util/ProcessValues.h"
#include "Database/BusinessLogic/ApprovalBL.h"
#include "payment/ApprovalLog.h"
#include "pelmo/ApiException.h"
#include "pelmo/Pelmo.h"
#include "pelmo/Utils.h"

namespace pelmo::halyk {
namespace {

constexpr std::string_view kTag = "HalykQr";

// A missing or null key gives empty text; a non-string gives its JSON text, so 5 becomes "5".
std::string text(const Json& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// A decimal number as text, a whole amount with a zero fraction; "null" when missing.
std::string decimalText(const Json& value) {
  if (!value.is_number()) return "null";
  const double number = value.get<double>();
  // Example: 1000 gives "1000.0" and 12.5 gives "12.5"; the 1e15 bound keeps very large values out
  // of the fixed-point form.
  if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
    return fmt::format("{:.1f}", number);
  return fmt::format("{}", number);
}

// A non-string becomes "null", so a missing status never equals any status the poll loop acts on.
std::string lowerText(const Json& value) {
  std::string out = value.is_string() ? value.get<std::string>() : "null";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A number is taken as it is; a string counts only when all of it parses to a finite value. So
// "1000" gives 1000, while "1000x", "" and "inf" give 0, which approve and cancel refuse.
double readAmount(const Json& request) {
  auto it = request.find("total_amount");
  if (it == request.end()) return 0;
  if (it->is_number()) return it->get<double>();
  if (!it->is_string()) return 0;
  const std::string value = it->get<std::string>();
  try {
    std::size_t used = 0;
    const double amount = std::stod(value, &used);
    return used == value.size() && std::isfinite(amount) ? amount : 0;
  } catch (...) {
    return 0;
  }
}

// Only these request keys are echoed into the reply; absent ones are left out rather than set to
// null.
Json fromRequest(const Json& request) {
  Json reply = Json::object();
  for (const char* key : {"appr_type", "tran_type", "print_yn", "req_idx", "req_total"})
    if (auto it = request.find(key); it != request.end()) reply[key] = *it;
  return reply;
}

}  // namespace

HalykQr::HalykQr(MyPrefs& prefs, Options options)
    : prefs_(prefs), options_(options), client_(logger_, options.http) {}

HalykQr& HalykQr::instance() {
  // A process-wide driver bound to the process-wide preferences, with default options.
  static HalykQr driver(MyPrefs::instance(), Options{});
  return driver;
}

// The driver's options and the HTTP client's options are replaced together.
void HalykQr::setOptions(Options options) {
  options_ = options;
  client_.setOptions(options.http);
}

void HalykQr::sendEvent(Json payload) { Pelmo::sendEvent(kEvent, std::move(payload)); }

asio::awaitable<Json> HalykQr::approve(Json request) {
  // The check runs before process, so a refused request writes no approval rows and sends no
  // events.
  if (readAmount(request) <= 0) throw ApiException(400, "Invalid amount");
  co_return co_await process(std::move(request), Kind::payment);
}

asio::awaitable<Json> HalykQr::cancel(Json request) {
  if (readAmount(request) <= 0) throw ApiException(400, "Invalid amount");
  if (text(request, "appro_no").empty()) throw ApiException(400, "Invalid approval number");
  co_return co_await process(std::move(request), Kind::refund);
}

// Does not wait for the run. It clears running_, which process checks after auth and before each
// poll, and cuts any pause in progress; the run then rejects its bill and sends end.
void HalykQr::abort() {
  running_ = false;
  if (pauseTimer_) pauseTimer_->cancel();
  sendEvent(Json{{"status", "abort"}});
}

Json HalykQr::abortHalykQr() {
  abort();
  return Utils::bizResponse(200, "Try to abort");
}

// Falls back to "unknown" when no name is stored or the lookup throws, so a name lookup never
// fails a payment.
std::string HalykQr::_terminalName() {
  try {
    auto terminal = BasBL::instance().getStoreTerminalById(currentStoreTerminalId);
    if (terminal && terminal->storeTerminalName && !terminal->storeTerminalName->empty())
      return *terminal->storeTerminalName;
  } catch (...) {
    Log::w(kTag, "terminal name not readable: " + errorText(std::current_exception()));
  }
  return "unknown";
}

// Type "0" and status "00" mark the begin row; the result fields stay empty until the end row.
void HalykQr::writeBeginRow(const std::string& transactionId, const Json& request) {
  entity::ApprovalMaster row;
  row.createId();
  row.approvalTransactionNumber = transactionId;
  row.transactionType = "0";
  row.storeId = approval::currentStoreId();
  row.storeTerminalId = approval::currentStoreTerminalIdText();
  row.sourceTerminalId = approval::currentStoreTerminalIdText();
  row.paymentCode = text(request, "appr_type");
  row.requestType = text(request, "tran_type");
  row.amount = text(request, "total_amount");
  row.status = "00";
  row.responseCode = "";
  row.startTime = approval::epochMillisText();
  row.endTime = "";
  row.approvalNumber = "";
  row.deviceCode = "";
  row.approvalDate = "";
  row.approvalTime = "";
  row.resVan = "";
  ApprovalBL::instance().insertApprovalMaster(std::move(row));
}

// Type "1" and status "10" mark the end row; the result code, approval number and device code come
// from the reply.
void HalykQr::writeEndRow(const std::string& transactionId, const Json& request, const Json& reply,
                          const std::string& resVan) {
  entity::ApprovalMaster row;
  row.createId();
  row.approvalTransactionNumber = transactionId;
  row.transactionType = "1";
  row.storeId = approval::currentStoreId();
  row.storeTerminalId = approval::currentStoreTerminalIdText();
  row.sourceTerminalId = approval::currentStoreTerminalIdText();
  row.paymentCode = text(request, "appr_type");
  row.requestType = text(request, "tran_type");
  row.amount = text(request, "total_amount");
  row.status = "10";
  row.responseCode = text(reply, "result_code");
  row.startTime = "";
  row.endTime = approval::epochMillisText();
  row.approvalNumber = text(reply, "appro_no");
  row.deviceCode = text(reply, "device_code");
  row.approvalDate = approval::localDateText();
  row.approvalTime = approval::localTimeText();
  row.resVan = resVan;
  ApprovalBL::instance().insertApprovalMaster(std::move(row));
}

// The id is set before the begin row is written and is handed to the logger, so exchange logs
// share the rows' transaction id until process clears it.
void HalykQr::_beginTransaction(const Json& request) {
  transactionId_ = entity::RecordId::uuid();
  writeBeginRow(transactionId_, request);
  logger_.setTransactionId(transactionId_);
}

asio::awaitable<void> HalykQr::pause() {
  // An abort that came while a request was under way found no timer to cut: it must not be
  // left to wait out a whole pause.
  if (!running_) co_return;
  // The timer is kept in pauseTimer_ so abort can cancel it; the wait's error is ignored, so a
  // cancelled pause just returns early.
  pauseTimer_.emplace(co_await asio::this_coro::executor, options_.pollPause);
  asio::error_code ignored;
  auto wait = pauseTimer_->async_wait(asio::redirect_error(asio::use_awaitable, ignored));
  co_await std::move(wait);
  pauseTimer_.reset();
}

asio::awaitable<Json> HalykQr::billStep(const Json& request, Kind kind, const std::string& tid,
                                        std::int64_t invoiceId) {
  const double amount = readAmount(request);
  // A payment requests a QR code with the invoice number and terminal name; a refund refunds the
  // amount against the request's appro_no.
  if (kind == Kind::payment)
    co_return co_await client_.code(amount, std::to_string(invoiceId), _terminalName(), tid);
  co_return co_await client_.refund(amount, text(request, "appro_no"));
}

asio::awaitable<Json> HalykQr::process(Json request, Kind kind) {
  Json reply = fromRequest(request);

  // A second run while one is active is refused on its own: the active run's flag, bill,
  // transaction id and exchange log stay as they are, and its bill is not rejected. An
  // aborted run is still active until its outstanding request is back and its bill is
  // rejected: both runs would otherwise share the bill slot and the transaction id.
  if (active_ || openBill_) {
    // The refused run gets its own id with a begin and an end row answering 500, and it touches no
    // shared state.
    const std::string ownId = entity::RecordId::uuid();
    writeBeginRow(ownId, request);
    reply["result_code"] = "500";
    reply["result_msg"] = "Cancel existing payment";
    writeEndRow(ownId, request, reply, "{}");
    co_return reply;
  }

  active_ = true;
  running_ = true;
  sendEvent(Json{{"status", "start"}});

  int code = 0;
  std::string message;
  Json finalStatus;
  std::optional<std::int64_t> invoiceId;
  try {
    _beginTransaction(request);
    // The counter moves once per payment run, stored before its number is used.
    if (kind == Kind::payment) invoiceId = prefs_.nextHalykQrInvoiceId();

    auto properties = BasBL::instance().getPaymentProperties(text(request, "appr_type"));
    const auto property = [&properties](const char* name) -> std::optional<std::string> {
      auto it = properties.find(name);
      // An empty value counts as missing, so any of the five being absent or empty gives a 400.
      if (it == properties.end() || !it->second || it->second->empty()) return std::nullopt;
      return it->second;
    };
    const auto authUrl = property("AUTH_URL"), qrUrl = property("QR_URL"), clientId = property("CLIENT_ID"),
               clientSecret = property("CLIENT_SECRET"), tid = property("TID");
    if (!authUrl || !qrUrl || !clientId || !clientSecret || !tid)
      throw ApiException(400, "Invalid payment method parameters");
    client_.init(*authUrl, *qrUrl);
    co_await client_.auth(*clientId, *clientSecret);
    // An abort that arrived during authentication is noticed here, before any bill is opened.
    if (!running_) throw ApiException(400, "user_canceled");

    const Json bill = co_await billStep(request, kind, *tid, invoiceId.value_or(0));
    if (!bill["billNumber"].is_number_integer()) throw ApiException(500, "Empty bill number");
    // openBill_ is set before the status check, so a bill whose status is not "new" is still
    // rejected on the failure path.
    openBill_ = bill["billNumber"].get<std::int64_t>();
    const std::string billStatus = lowerText(bill["status"]);
    if (billStatus != "new") throw ApiException(500, "Invalid status (" + billStatus + ")");
    if (kind == Kind::payment) sendEvent(Json{{"status", "code"}, {"code", bill["qrcode"]}});

    std::string last;
    // Stops after pollLimit attempts, failed requests included, or once a final status is found.
    // For example, a limit of 3 with three pending answers ends in 408 timeout_cancel.
    for (int attempt = 0; attempt < options_.pollLimit && finalStatus.is_null(); ++attempt) {
      if (!running_) throw ApiException(400, "user_canceled");
      // Each poll's logs start empty and are saved only when the status changes, plus once at the
      // end.
      logger_.clearLogs();
      Json status;
      bool answered = true;
      try {
        status = co_await client_.status(*openBill_);
      } catch (...) {
        Log::w(kTag, "status request failed: " + errorText(std::current_exception()));
        answered = false;
      }
      // A failed status request waits the pause too, so an unreachable bank is not hammered.
      if (!answered) {
        co_await pause();
        continue;
      }
      const std::string current = lowerText(status["status"]);
      if (current == "paid" || current == "rejected") {
        finalStatus = status;
        reply = _convert(std::move(reply), status);
        reply["result_code"] = current == "paid" ? "200" : "500";
        reply["result_msg"] = current == "paid" ? std::string("success")
                              : status["errDescription"].is_string()
                                  ? status["errDescription"].get<std::string>()
                                  : std::string("fail");
        break;
      }
      if (current != last) {
        // A payment's "new" status sends no progress event; any other change, or a refund's "new",
        // does.
        if (!(kind == Kind::payment && current == "new")) sendEvent(Json{{"status", "progress"}});
        logger_.saveLogs();
        last = current;
      }
      co_await pause();
    }
    if (finalStatus.is_null()) throw ApiException(408, "timeout_cancel");
  } catch (...) {
    // Any exception becomes an ApiException code and message; code 0 afterwards means the loop
    // found a final status.
    const ApiException failure = ApiException::from(std::current_exception());
    code = static_cast<int>(failure.resCode());
    message = failure.message().value_or("");
  }

  if (code != 0) {
    // `_catch`: reject the open bill (a failure of that is ignored), then answer the code.
    if (openBill_) {
      try {
        co_await client_.reject(*openBill_);
      } catch (...) {
        Log::w(kTag, "reject failed: " + errorText(std::current_exception()));
      }
    }
    reply["result_code"] = std::to_string(code);
    reply["result_msg"] = message;
  }
  // These are cleared only after the reject, so a second run stays refused until the bill is
  // closed.
  openBill_.reset();
  running_ = false;
  active_ = false;
  sendEvent(Json{{"status", "end"}});
  logger_.saveLogs();
  // A failed run stores "{}"; a successful one stores the final status, with invalid UTF-8
  // replaced instead of throwing.
  writeEndRow(transactionId_, request, reply,
              code != 0 ? std::string("{}") : finalStatus.dump(-1, ' ', false, Json::error_handler_t::replace));
  logger_.setTransactionId(std::nullopt);
  co_return reply;
}

Json HalykQr::_convert(Json reply, const Json& status) {
  const auto textOf = [&status](const char* key) {
    const Json& value = status[key];
    return value.is_string() ? value.get<std::string>() : std::string("null");
  };
  // A missing trType or cardType reads as "null", so trType "A" with no cardType gives "A/null".
  reply["device_name"] = textOf("trType") + "/" + textOf("cardType");
  reply["device_code"] = status["cardMask"];
  reply["issuer_name"] = status["issuer"];
  reply["acquirer_name"] = status["issuer"];
  reply["appro_amount"] = decimalText(status["amount"]);
  reply["appro_no"] = status["billId"];
  if (status["paymentDate"].is_string()) {
    std::string digits;
    // Only digits are kept, so "ab-12 3" becomes "123".
    for (char c : status["paymentDate"].get<std::string>())
      if (c >= '0' && c <= '9') digits += c;
    reply["appro_date"] = digits;
  } else {
    reply["appro_date"] = nullptr;
  }
  reply["approval_res"] = Json{{"rrn", status["openwayId"]},
                               {"authorizedAmount", decimalText(status["amount"])},
                               {"transactionFee", decimalText(status["fee"])},
                               {"bonusAmount", decimalText(status["bonusAmount"])},
                               {"currencyCode", status["currency"]},
                               {"resCode", status["retCode"]},
                               {"companyNo", status["terminal"]},
                               {"invoiceId", status["invoiceId"]}};
  return reply;
}

}  // namespace pelmo::halyk
