/*
 * Carries payment intents from the POS to one of two executors and gives each caller a single
 * reply per transaction number. sendTransactionIntent and sendIntent each create a Pending reply,
 * register a callback under a fresh UUID, and spawn a coroutine. When device.isK9 succeeds, that
 * coroutine posts the request over HTTP to the pay app on the loopback address; otherwise it goes
 * to the platform. On the platform path, approve and cancel show a PAY page and wait for
 * processPayment, which reads the card and calls the platform. Every path ends in _onPayResponse,
 * which clears the running card transaction, removes the callback and runs it, and that completes
 * the Pending reply. The coroutines are spawned on the engine's executor and share the state of
 * the single instance.
 */
#include "payment/ExtSend.h"

#include <curl/curl.h>

#include <asio/experimental/as_tuple.hpp>

#include <charconv>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/Util/CardDataMask.h"
#include "Engine.h"
#include "Util/CurrencyFormatter.h"
#include "Util/Log.h"
#include "Util/MyPrefs.h"
#include "Util/SecureRandom.h"
#include "Util/TLog.h"
#include "payment/VanBase.h"
#include "pelmo/ApiException.h"
#include "pelmo/PeerJson.h"

namespace pelmo::payment {
namespace {

constexpr const char* kTag = "ExtSend";
constexpr const char* kPayAppService = "payment.pandro.local";
constexpr const char* kPosService = "pos.pandro.local";

// Log lines never carry a card number, card data or a signature.
std::string safeText(const Json& value) {
  return CardDataMask::scrubbedDump(value);
}

void debug(const std::string& message) {
  TLog::d(kTag, message);
}

// Only these two APIs count as card transactions: they set runningTranNo_, and while one is
// running another is refused.
bool isCardApi(const std::string& api) {
  return api == "payment/approve" || api == "payment/cancel";
}

// True only when param is an object whose cancelMethod is "noCard". Missing content, missing param
// or a param that is not an object all give false.
bool isNoCard(const IntentRequest& request) {
  if (!request.content || !request.content->param || !request.content->param->is_object())
    return false;
  auto found = request.content->param->find("cancelMethod");
  return found != request.content->param->end() && *found == "noCard";
}

std::string nowMillis() {
  const auto now =
      std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  return std::to_string(now.time_since_epoch().count());
}

// A text as an integer or a real number; none when it is neither.
std::optional<Json> numberOf(const std::string& text) {
  // An exact integer is tried first, so "1000" stays an integer in the JSON. A double is tried
  // only if the whole text is not an integer: "12.5" gives 12.5 and "12a" gives none. Text out of
  // the int64 range fails the first parse and falls through to the double parse.
  std::int64_t whole = 0;
  const char* end = text.data() + text.size();
  if (auto [at, error] = std::from_chars(text.data(), end, whole);
      !text.empty() && error == std::errc() && at == end)
    return Json(whole);
  double real = 0;
  if (auto [at, error] = std::from_chars(text.data(), end, real);
      !text.empty() && error == std::errc() && at == end)
    return Json(real);
  return std::nullopt;
}

// A value (number or numeric text) as a number; 0 when absent or not numeric.
Json _num(const Json* value) {
  if (!value || value->is_null()) return 0;
  if (value->is_number()) return *value;
  if (value->is_string()) return numberOf(value->get<std::string>()).value_or(Json(0));
  return 0;
}

Json _num(const std::optional<std::string>& text) {
  if (!text) return 0;
  return numberOf(*text).value_or(Json(0));
}

// Throws from the JSON library if the value is not a number; every _num result is one.
double asDouble(const Json& number) {
  return number.get<double>();
}

// The pointer points into map and stays valid only while map lives unchanged. It is null for a map
// that is not an object or a key that is missing.
const Json* entry(const Json& map, const char* key) {
  if (!map.is_object()) return nullptr;
  auto found = map.find(key);
  return found == map.end() ? nullptr : &*found;
}

// A missing key, or a map that is not an object, gives JSON null.
Json valueOr(const Json& map, const char* key) {
  const Json* value = entry(map, key);
  return value ? *value : Json();
}

std::optional<std::string> textOf(const Json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

Json optionalJson(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json();
}

// The platform's result data as a reply content.
IntentContentResponse replyFromResult(const Json& result) {
  // Each pair maps a reply key to a key of the platform result. Both total_amount and appro_amount
  // take the result's amount, and appro_amount is copied last. A result key that is absent leaves
  // its reply key out of the JSON that is merged.
  static const std::pair<const char*, const char*> kKeys[] = {
      {"total_amount", "amount"},
      {"price", "price"},
      {"tax", "tax"},
      {"tip", "tip"},
      {"tax_exempt", "taxExempt"},
      {"device_code", "cardNo"},
      {"device_name", "cardName"},
      {"issuer_name", "ctName"},
      {"acquirer_name", "purchaseCompany"},
      {"appro_date", "approvalDate"},
      {"appro_no", "approvalNo"},
      {"appro_amount", "amount"},
      {"approval_res", "approvalResult"},
  };
  Json reply = Json::object();
  for (const auto& [replyKey, resultKey] : kKeys)
    if (const Json* value = entry(result, resultKey)) reply[replyKey] = *value;
  return IntentContentResponse::fromJson(reply);
}

// status stays 0 unless curl reports a response code.
struct HttpAnswer {
  long status = 0;
  std::string contentType;
  std::string body;
};

// libcurl write callback: it appends each chunk to the std::string given as WRITEDATA and returns
// the full byte count, because any other count makes curl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* into) {
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}

// One POST to the pay app on the loopback address. Throws std::runtime_error with curl's text.
HttpAnswer postToPayApp(std::uint16_t port, const std::string& api, const std::string& body,
                        long connectMs, long totalMs) {
  // curl_global_init has to run before the first easy handle and is not thread-safe, so call_once
  // runs it only once per process even when posts start at the same time.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // The destructor frees the header list and the handle on every exit, including the throws below.
  struct Easy {
    CURL* handle = curl_easy_init();
    curl_slist* headers = nullptr;
    ~Easy() {
      curl_slist_free_all(headers);
      if (handle) curl_easy_cleanup(handle);
    }
  } easy;
  if (!easy.handle) throw std::runtime_error("Cannot start an HTTP request");
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/" + api;
  easy.headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
  HttpAnswer answer;
  char error[CURL_ERROR_SIZE] = {};
  CURL* h = easy.handle;
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Allowing only http, refusing redirects and bypassing every proxy keep the request on the
  // loopback URL built above.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, easy.headers);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  // NOSIGNAL stops libcurl from using signals for its timeouts, which libcurl needs when it runs
  // in threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, totalMs);
  const CURLcode code = curl_easy_perform(h);
  // A transport failure throws curl's detailed text if it filled the error buffer, and the generic
  // text for the code otherwise. An HTTP error status does not throw; it comes back in status.
  if (code != CURLE_OK) throw std::runtime_error(error[0] ? error : curl_easy_strerror(code));
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
  char* type = nullptr;
  // The handle owns the content-type pointer, so the text is copied out before Easy's destructor
  // frees the handle.
  curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type);
  if (type) answer.contentType = type;
  return answer;
}

}  // namespace

// A reply that completes when the intent's callback has run.
struct ExtSend::Pending {
  // The timer expires at time_point::max, so it never fires on its own; a wait ends only when
  // complete cancels it.
  explicit Pending(const asio::any_io_executor& executor)
      : signal(executor, asio::steady_timer::time_point::max()) {}
  asio::steady_timer signal;
  std::optional<Json> value;
  // The value is set before cancel, so a waiter woken by the cancel finds it. A later complete
  // overwrites the value.
  void complete(Json answer) {
    value = std::move(answer);
    signal.cancel();
  }
};

ExtSend& ExtSend::instance() {
  // Allocated once and never deleted, so the instance is still usable during static destruction.
  static auto* bridge = new ExtSend();
  return *bridge;
}

Reply ExtSend::waitFor(std::shared_ptr<Pending> pending) {
  // as_tuple turns the cancellation from complete into a result instead of an exception. The loop
  // waits again after any wake that brings no value.
  auto wait = [](std::shared_ptr<Pending> p) -> asio::awaitable<Json> {
    while (!p->value)
      co_await p->signal.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
    co_return *p->value;
  };
  // The Pending is shared with the registered callback, so it lives until both the waiter and the
  // callback are done with it.
  return Reply::spawn(Engine::instance().executor(), wait(std::move(pending)));
}

// Starts numbering a batch of total requests at index 1.
void ExtSend::setRequestTotal(int total) {
  requestTotal_ = total;
  requestIndex_ = 1;
}

// Returns at once. The reply completes later, when the transaction's callback runs or when the
// transaction is refused.
Reply ExtSend::sendTransactionIntent(std::string api, std::string data,
                                     IntentContentRequest content, ReplyCallback callback) {
  auto pending = std::make_shared<Pending>(Engine::instance().executor());
  Reply reply = waitFor(pending);
  asio::co_spawn(Engine::instance().executor(),
                 _sendTransaction(std::move(api), std::move(data), std::move(content),
                                  std::move(callback), pending),
                 asio::detached);
  return reply;
}

asio::awaitable<void> ExtSend::_sendTransaction(std::string api, std::string data,
                                                IntentContentRequest content,
                                                ReplyCallback callback,
                                                std::shared_ptr<Pending> pending) {
  // Asked before the busy check, because that refusal applies only on the platform path.
  const bool k9 = co_await _isK9();
  const std::string tranNo = SecureRandom::uuidV4();
  // A refusal happens before registerCallback, so it runs the caller's callback itself and
  // completes the Pending directly with a null response.
  const auto refuse = [&](std::int64_t code, const std::string& message) {
    if (callback) callback(tranNo, code, message, std::nullopt);
    Json answer = {{"tranNo", tranNo}, {"code", code}, {"message", message}, {"response", nullptr}};
    pending->complete(std::move(answer));
  };
  // One card transaction at a time: a second one must not disturb the first's state.
  if (!k9 && isCardApi(api) && runningTranNo_) {
    Log::w(kTag, "A card transaction is running (" + *runningTranNo_ + "): " + api + " refused");
    refuse(kBusyCode, kBusyMessage);
    co_return;
  }
  MyPrefs& prefs = MyPrefs::instance();
  // The transaction's marker goes to the disk while the transaction gets under way; the step
  // that reaches out to the payment device waits for it (`VanBase::requireStoredTransaction`).
  std::shared_future<bool> stored;
  // storeTransaction may throw; the catch then leaves stored invalid, and the check below treats
  // that as a failure.
  try {
    stored = prefs.storeTransaction(tranNo, data);
  } catch (const std::exception& error) {
    Log::e(kTag, std::string("Cannot store the running transaction: ") + error.what());
  }
  // This fails when storing threw, or when the write has already finished and reported false. A
  // write still in progress passes this check.
  const bool failed =
      !stored.valid() ||
      (stored.wait_for(std::chrono::seconds(0)) == std::future_status::ready && !stored.get());
  if (failed) {
    // A payment whose number is not on disk could not be recovered after a crash.
    try {
      (void)prefs.setTransactionNo("");
    } catch (...) {
    }
    // Errors while clearing the stored number are ignored above, so the caller still gets this
    // refusal.
    refuse(500, VanBase::kTransactionNotStored);
    co_return;
  }
  // The content comes from the caller; when a batch is active, batch fields are written into it.
  IntentRequest request = _createRequest(api, tranNo, std::move(content));
  // With requestTotal_ 3, three calls send req_idx 1, 2 and 3. After the third, requestIndex_
  // becomes 4, which is above 3, so both reset to 0 and later requests carry no batch fields.
  if (requestTotal_ > 0) {
    request.content->req_total = std::to_string(requestTotal_);
    request.content->req_idx = std::to_string(requestIndex_);
    ++requestIndex_;
    if (requestTotal_ < requestIndex_) requestTotal_ = requestIndex_ = 0;
  }
  // Registered before the send, so an answer that arrives while the send is still running finds
  // its callback.
  registerCallback(tranNo, std::move(callback), pending);
  std::optional<std::string> failure;
  try {
    if (k9) {
      co_await _sendDataToPayApp(std::move(request));
    } else {
      co_await _sendDataToInternalPay(std::move(request));
    }
  } catch (const std::exception& error) {
    failure = error.what();
  }
  // Whatever went wrong, the waiting caller gets an answer.
  if (failure) _onPayResponse(tranNo, 500, failure, std::nullopt);
}

// Works like sendTransactionIntent, but without the busy check, the stored marker and batch
// numbering. _isK9 is asked inside the spawned coroutine.
Reply ExtSend::sendIntent(std::string api, IntentContentRequest content, ReplyCallback callback) {
  auto pending = std::make_shared<Pending>(Engine::instance().executor());
  Reply reply = waitFor(pending);
  const std::string tranNo = SecureRandom::uuidV4();
  IntentRequest request = _createRequest(api, tranNo, std::move(content));
  registerCallback(tranNo, std::move(callback), pending);
  asio::co_spawn(Engine::instance().executor(), _send(std::move(request)), asio::detached);
  return reply;
}

asio::awaitable<void> ExtSend::_send(IntentRequest request) {
  const std::string tranNo = request.common->tran_no.value_or("");
  std::optional<std::string> failure;
  try {
    const bool k9 = co_await _isK9();
    if (k9) {
      co_await _sendDataToPayApp(std::move(request));
    } else {
      co_await _sendDataToInternalPay(std::move(request));
    }
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (failure) _onPayResponse(tranNo, 500, failure, std::nullopt);
}

void ExtSend::registerCallback(const std::string& tranNo, ReplyCallback callback,
                               std::shared_ptr<Pending> pending) {
  // The transaction's marker outlives its reply: until the caller has recorded the outcome
  // (`endTransaction`), a crash must still find it.
  replyCallbacks_[tranNo] = [callback = std::move(callback), pending](
                                const std::string& number, std::int64_t code,
                                const std::optional<std::string>& message,
                                const std::optional<IntentContentResponse>& content) {
    // The caller's callback runs first. The wrapper then builds the JSON that the Reply resolves
    // with, using null for a missing message or content.
    if (callback) callback(number, code, message, content);
    Json answer = {{"tranNo", number},
                   {"code", code},
                   {"message", optionalJson(message)},
                   {"response", content ? content->toJson() : Json()}};
    pending->complete(std::move(answer));
  };
}

// Every failure to clear the stored marker is logged and swallowed, so callers can call this on
// any exit path.
void ExtSend::endTransaction(const std::string& tranNo) noexcept {
  try {
    MyPrefs::instance().clearTransaction(tranNo);
  } catch (const std::exception& error) {
    Log::e(kTag, std::string("Cannot clear the running transaction: ") + error.what());
  } catch (...) {
    Log::e(kTag, "Cannot clear the running transaction");
  }
}

// A thrown error from device.isK9, or an answer that is not successful, selects the platform path.
asio::awaitable<bool> ExtSend::_isK9() {
  try {
    Reply reply = Pelmo::invoke("device.isK9");
    const Json answer = co_await reply.get();
    co_return Pelmo::successful(answer);
  } catch (const std::exception& error) {
    Log::w(kTag, std::string("device.isK9: ") + error.what());
  }
  co_return false;
}

IntentRequest ExtSend::_createRequest(const std::string& api, const std::string& tranNo,
                                      IntentContentRequest content) {
  IntentCommon common;
  common.target_package = "V1";
  common.target_name = "pandroPayment";
  common.target_svc = kPayAppService;
  common.target_api = api;
  common.authorization = "";
  common.source_svc = kPosService;
  common.source_ver = "V1";
  // If the store terminal id cannot be read, source_addr stays unset and the request still goes
  // out.
  try {
    common.source_addr = OperationBL::instance().getStoreTerminalId();
  } catch (const std::exception& error) {
    Log::w(kTag, std::string("No store terminal id: ") + error.what());
  }
  common.req_timestamp = nowMillis();
  common.tran_no = tranNo;
  return IntentRequest{std::move(common), std::move(content)};
}

// --- Pay-app path

asio::awaitable<void> ExtSend::_sendDataToPayApp(IntentRequest request) {
  const std::string tranNo = request.common->tran_no.value_or("");
  const std::string api = request.common->target_api.value_or("");
  // The request JSON is built once: a scrubbed copy goes to the debug line and the full text is
  // the post body.
  const Json json = request.toJson();
  debug("=== POS => PAY APP ===\n" + safeText(json));
  std::int64_t code = 500;
  std::optional<std::string> message;
  std::optional<IntentContentResponse> content;
  try {
    // Runs before anything is posted, so whatever it throws becomes a 500 answer and nothing is
    // sent.
    VanBase::requireStoredTransaction(tranNo);
    // The lambda captures copies of the port, the timeouts, the API and the body, so it does not
    // read settings_ or request when it runs.
    auto post = [port = settings_.payAppPort, api, body = json.dump(),
                 connectMs = static_cast<long>(settings_.payAppConnectTimeout.count()),
                 totalMs = static_cast<long>(settings_.payAppTimeout.count())] {
      return postToPayApp(port, api, body, connectMs, totalMs);
    };
    const HttpAnswer answer = co_await offload(std::move(post));
    debug("=== POS <= PAY APP ===");
    // A 403 gets the busy code and message, and the platform is asked to bring the device to the
    // front.
    if (answer.status == 403) {
      Pelmo::platformInvoke("device.bringFront");
      code = kBusyCode;
      message = kBusyMessage;
    } else if (answer.body == "IGNORE") {
      // Plain ASCII reads alike in ISO-8859-1 and every charset the pay app may name.
      code = 0;
      message = "IGNORE";
    } else {
      Pelmo::platformInvoke("device.bringFront");
      // Text that does not parse comes back as a discarded value, which is turned into an
      // exception and so into a 500 answer.
      const Json body = parsePeerJson(answer.body);
      if (body.is_discarded()) throw std::invalid_argument("The pay app's answer is not JSON");
      if (!body.is_object()) throw std::invalid_argument("The pay app's answer is not a map");
      IntentResponse response = IntentResponse::fromJson(body);
      code = mapResCode(response.common ? response.common->res_code : std::nullopt);
      // A missing res_message becomes empty text rather than no message.
      message = response.common && response.common->res_message ? *response.common->res_message
                                                                : std::string();
      content = std::move(response.content);
    }
  } catch (const std::exception& error) {
    code = 500;
    message = error.what();
    content.reset();
  }
  _onPayResponse(tranNo, code, message, content);
}

// Maps the pay app's res_code text to an HTTP-like code. "0" gives 200. A positive c gives
// 249+min(c,100), capped at 299, so "1" gives 250 and "50" or more gives 299. Missing text,
// non-numeric text, text out of range and "-1" all give 500. Other negatives give 548−max(c,−100),
// capped at 599, so "-2" gives 550 and "-51" or lower gives 599.
std::int64_t ExtSend::mapResCode(const std::optional<std::string>& resCode) {
  std::int64_t c = -1;
  if (resCode) {
    std::int64_t value = 0;
    const char* end = resCode->data() + resCode->size();
    auto [at, error] = std::from_chars(resCode->data(), end, value);
    if (!resCode->empty() && error == std::errc() && at == end) c = value;
  }
  if (c == 0) return 200;
  if (c >= 1) return std::min<std::int64_t>(249 + std::min<std::int64_t>(c, 100), 299);
  if (c == -1) return 500;
  return std::min<std::int64_t>(548 - std::max<std::int64_t>(c, -100), 599);
}

// --- Platform path

asio::awaitable<void> ExtSend::_sendDataToInternalPay(IntentRequest request) {
  const std::string tranNo = request.common->tran_no.value_or("");
  const std::string api = request.common->target_api.value_or("");
  const Json json = request.toJson();
  debug("=== POS => INTERNAL PAY ===\n" + safeText(json));
  try {
    const bool noCard = isNoCard(request);
    if (noCard) {
      debug("Do no card cancellation in the background");
    } else if (isCardApi(api) || !runningTranNo_) {
      // An intent the platform does not serve never replaces a running card transaction.
      currentRequest_ = request;
    }
    // Set for approve and cancel before the platform is told. A second card intent is then refused
    // in _sendTransaction, and _onPayResponse clears this number when it is answered.
    if (isCardApi(api)) runningTranNo_ = tranNo;
    Pelmo::platformInvoke("ext.beginTransaction", json);
    if (request.content && request.content->currency) {
      debug("currency: " + *request.content->currency);
      CurrencyFormatter::set(*request.content->currency);
    }
    // Approve only shows the payment page and returns. The answer comes later, through
    // processPayment or the wait timer.
    if (api == "payment/approve") {
      _approvePayment(request);
    } else if (api == "payment/cancel") {
      co_await _cancelPayment(request);
    } else {
      // Any other API is answered through the catch below.
      throw ApiException(500, "Unknown command: " + api);
    }
    co_return;
  } catch (...) {
    // ApiException::from turns whatever was thrown into the code and message of the reply.
    const ApiException error = ApiException::from(std::current_exception());
    debug("=== POS <= INTERNAL PAY ===");
    _onPayResponse(tranNo, error.resCode(), error.message().value_or(""), std::nullopt);
  }
}

void ExtSend::_approvePayment(const IntentRequest& request) {
  if (!request.content) throw ApiException(500, "No request body");
  // Stored for the card payment that follows: showPage puts it into the page and _isKsNet reads
  // it.
  paymentType_ = BasBL::instance().getPaymentType(request.content->appr_type.value_or(""));
  if (!paymentType_) throw ApiException(500, "pay_app_no_response@@Unknown payment type");
  showPage(request, false);
}

asio::awaitable<void> ExtSend::_cancelPayment(IntentRequest request) {
  if (!request.content) throw ApiException(500, "No request body");
  const IntentContentRequest& content = *request.content;
  auto type = BasBL::instance().getPaymentType(content.appr_type.value_or(""));
  if (!type) throw ApiException(500, "pay_app_no_response@@Unknown payment type");
  // Only a noCard cancel finishes here, by calling ext.cancelPayment directly. Any other cancel
  // goes through the page and the card read, like an approval.
  if (!isNoCard(request)) {
    paymentType_ = type;
    showPage(request, true);
    co_return;
  }
  // A total that is not numeric becomes JSON null, and a missing total becomes the text "0":
  // "1500" gives 1500 and "abc" gives null.
  Json amount = content.total_amount ? numberOf(*content.total_amount).value_or(Json()) : Json("0");
  Json params = {{"paymentMethodCode", optionalJson(content.appr_type)},
                 {"amount", amount},
                 {"approvalTransactionNo", optionalJson(content.appro_tr_no)},
                 {"approvalNo", optionalJson(content.appro_no)},
                 {"approvalDate", optionalJson(content.appro_date)},
                 {"cancelMethod", "noCard"}};
  Reply call = Pelmo::platformInvoke("ext.cancelPayment", params);
  const Json answer = co_await call.get();
  const bool success = Pelmo::successful(answer);
  // Passing the request makes _finish build the reply from this request rather than from
  // currentRequest_, which the noCard path does not set. It also skips the sign-pad reset.
  _finish(Pelmo::resCode(answer), formatMessage(success, Pelmo::resMessage(answer)),
          Pelmo::result(answer), request);
}

void ExtSend::showPage(const IntentRequest& request, bool cancel) {
  // Callers have already checked request.content and set paymentType_, and both are dereferenced
  // here.
  const IntentContentRequest& c = *request.content;
  Json page;
  // A cancel sends the amounts as they came, which may be text or null. An approval sends them as
  // numbers, with 0 when missing, so a total of "1500" gives 1500. tax is passed as given in both
  // cases.
  if (cancel) {
    page = {{"type", "showPage"},
            {"cancel", true},
            {"method", *paymentType_},
            {"amount", optionalJson(c.total_amount)},
            {"price", optionalJson(c.price)},
            {"taxExempt", optionalJson(c.tax_exempt)},
            {"tax", optionalJson(c.tax)}};
  } else {
    page = {{"type", "showPage"},        {"cancel", false},
            {"method", *paymentType_},   {"amount", _num(c.total_amount)},
            {"price", _num(c.price)},    {"taxExempt", _num(c.tax_exempt)},
            {"tax", optionalJson(c.tax)}};
  }
  Pelmo::sendEvent("PAY", std::move(page));
  // Starts the timer that ends the transaction if no card payment starts in time.
  startPaymentWait(request.common->tran_no.value_or(""));
}

void ExtSend::startPaymentWait(const std::string& tranNo) {
  // Only the newest timer counts: cancelling the previous one makes its handler return on the
  // error code.
  if (paymentWaitTimer_) paymentWaitTimer_->cancel();
  paymentWaitTimer_ =
      std::make_shared<asio::steady_timer>(Engine::instance().executor(), settings_.paymentWait);
  paymentWaitTimer_->async_wait([this, tranNo, timer = paymentWaitTimer_](std::error_code error) {
    // The identity check drops a handler whose timer expired and was queued before a newer timer
    // replaced it.
    if (error || paymentWaitTimer_ != timer) return;
    paymentWaitTimer_.reset();
    // A payment already running, or a transaction that has been answered or replaced, is left
    // alone. Otherwise _finish answers 408, using currentRequest_.
    if (paying_ || runningTranNo_ != tranNo) return;
    Log::w(kTag, "No card payment came for " + tranNo + ": the transaction ends");
    _finish(408, "Timed out waiting for the card payment", std::nullopt);
  });
}

// --- The card payment

void ExtSend::processPayment(Json params) {
  // Accepted only when the request waiting for the card is the running card transaction, so a
  // stale call cannot pay for a different request.
  if (!runningTranNo_ || !currentRequest_ || !currentRequest_->common ||
      currentRequest_->common->tran_no != runningTranNo_) {
    Log::w(kTag, "tender.processPayment without a card transaction waiting for it: ignored");
    return;
  }
  if (paying_) {
    Log::w(kTag, "tender.processPayment while the card payment runs: ignored");
    return;
  }
  // Set before the spawn, so a second call that arrives before runPayment starts is still refused.
  // Cancelling the wait timer keeps it from ending the transaction during the payment.
  paying_ = true;
  if (paymentWaitTimer_) {
    paymentWaitTimer_->cancel();
    paymentWaitTimer_.reset();
  }
  asio::co_spawn(Engine::instance().executor(), runPayment(std::move(params)), asio::detached);
}

asio::awaitable<void> ExtSend::runPayment(Json params) {
  // While the payment runs, platform events with code 600 are shown as popups on the PAY page.
  // Both endPayment and failPayment cancel this listener.
  platformEvents_ = Pelmo::listenEvent("PLATFORM", [](const Json& event) {
    try {
      if (Pelmo::resCode(event) == 600)
        Pelmo::sendEvent("PAY", Json{{"type", "showPopup"}, {"message", Pelmo::resMessage(event)}});
    } catch (const std::exception& error) {
      Log::w(kTag, std::string("Unreadable platform event: ") + error.what());
    }
  });
  const auto endPayment = [this](std::int64_t code, const std::string& message,
                                 const std::optional<Json>& result) {
    platformEvents_.cancel();
    Pelmo::closeEvent("PLATFORM");
    paying_ = false;
    _finish(code, message, result);
  };
  // Besides ending the listener, failPayment asks the platform to cancel the tender and drops the
  // card number and card data.
  const auto failPayment = [&](const std::string& message, std::int64_t code = 500) {
    platformEvents_.cancel();
    Pelmo::closeEvent("PLATFORM");
    Pelmo::platformInvoke("tender.cancelTransaction");
    cardNo_.reset();
    cardData_.reset();
    paying_ = false;
    _finish(code, message, std::nullopt);
  };

  // A copy taken once, before the first await.
  const IntentContentRequest content = currentRequest_->content.value_or(IntentContentRequest());
  // Only a JSON true selects the cancel call; a string "true" does not.
  const bool cancel = valueOr(params, "cancel") == true;
  // "00" lets the loop start. The loop ends when an answer carries no retry text.
  cardEntryType_ = "00";
  Pelmo::sendEvent("PAY", Json{{"type", "closePopup"}});
  const bool signPad = _isKsNet();
  Json signData, productCode;
  std::string amountText = "0";
  // The reader gets the amount as text: a string as it is, any other value as its JSON text (1500
  // gives "1500"). A missing or null amount gives "0".
  if (const Json* amount = entry(params, "amount"); amount && !amount->is_null())
    amountText = amount->is_string() ? amount->get<std::string>() : amount->dump();

  Json answer;
  try {
    // Each pass reads the card with the current entry type. A retry in the read answer repeats the
    // read with that type. Once the card is read, the approve or cancel call runs, and a retry in
    // its result starts another read.
    while (cardEntryType_) {
      Json read = {{"amount", amountText}, {"cardEntryType", cardEntryType_.value_or("00")}};
      Reply readCall = Pelmo::platformInvoke("tender.readCard", read);
      const Json readAnswer = co_await readCall.get();
      const Json readContent = Pelmo::result(readAnswer);
      cardEntryType_ = textOf(entry(readContent, "retry"));
      // A failed read without a retry ends the payment, with the result's id text if there is one
      // and the platform's message otherwise.
      if (!Pelmo::successful(readAnswer) && !cardEntryType_) {
        const auto id = textOf(entry(readContent, "id"));
        failPayment(id ? *id : Pelmo::resMessage(readAnswer));
        co_return;
      }
      if (cardEntryType_) continue;
      cardNo_ = textOf(entry(readContent, "cardNo"));
      cardData_ = entry(readContent, "cardData")
                      ? std::optional<Json>(valueOr(readContent, "cardData"))
                      : std::nullopt;
      Pelmo::sendEvent("PAY", Json{{"type", "closePopup"}});

      const Json* amountParam = entry(params, "amount");
      // A signature is read only for the two types that _isKsNet names. A failed sign-pad read
      // leaves signData and productCode null, and the payment goes on.
      if (signPad) {
        Json sign = {{"price", _num(amountParam)},
                     {"installment", valueOr(params, "installment")},
                     {"isCancel", cancel},
                     {"paymentType", "KRB208"}};
        Reply signCall = Pelmo::platformInvoke("tender.readSignPad", sign);
        const Json signAnswer = co_await signCall.get();
        if (Pelmo::successful(signAnswer)) {
          signData = valueOr(Pelmo::result(signAnswer), "signData");
          productCode = valueOr(Pelmo::result(signAnswer), "productCodeAndVersion");
        }
      }

      Json call;
      std::string name;
      if (cancel) {
        name = "ext.cancelPayment";
        call = {{"amount", _num(amountParam)},
                {"approvalTransactionNo", optionalJson(content.appro_tr_no)},
                {"approvalNo", optionalJson(content.appro_no)},
                {"approvalDate", optionalJson(content.appro_date)},
                {"cardNo", optionalJson(cardNo_)},
                {"cardData", cardData_.value_or(Json())},
                {"signData", signData},
                {"productCodeAndVersion", productCode},
                {"cancelMethod", valueOr(params, "cancelMethod")}};
      } else {
        name = "ext.approvePayment";
        const Json amount = _num(amountParam);
        const Json tax = _num(entry(params, "tax"));
        const Json taxExempt = _num(entry(params, "taxExempt"));
        // A missing price is derived as amount − tax − taxExempt: amount 11000, tax 1000 and
        // taxExempt 0 give price 10000.0, a double.
        Json price;
        if (const Json* given = entry(params, "price"); given && !given->is_null())
          price = _num(given);
        else
          price = asDouble(amount) - asDouble(tax) - asDouble(taxExempt);
        call = {{"installment", valueOr(params, "installment")},
                {"amount", amount},
                {"price", price},
                {"tax", tax},
                {"taxExempt", taxExempt},
                {"currency", optionalJson(content.currency)},
                {"approvalTransactionNo", optionalJson(content.appro_tr_no)},
                {"approvalNo", optionalJson(content.appro_no)},
                {"cardNo", optionalJson(cardNo_)},
                {"cardData", cardData_.value_or(Json())},
                {"tranNo", valueOr(params, "tranNo")},
                {"qrCode", valueOr(params, "qrCode")},
                {"signData", signData},
                {"productCodeAndVersion", productCode}};
      }
      Reply payCall = Pelmo::platformInvoke(name, call);
      answer = co_await payCall.get();
      // A retry in the payment result sends the loop back to read the card with that entry type.
      cardEntryType_ = textOf(entry(Pelmo::result(answer), "retry"));
    }
  } catch (...) {
    // A refusal keeps its code (a cancel without approval date is a 400); others are 500.
    const ApiException error = ApiException::from(std::current_exception());
    failPayment(error.message().value_or(error.what()), error.resCode());
    co_return;
  }
  // The card number and card data are dropped before the result is delivered, on success as well
  // as on failure.
  cardNo_.reset();
  cardData_.reset();
  try {
    // Reading an answer of the wrong shape may throw; the payment then ends with 500 and the
    // exception's text.
    const bool success = Pelmo::successful(answer);
    endPayment(Pelmo::resCode(answer), formatMessage(success, Pelmo::resMessage(answer)),
               Pelmo::result(answer));
  } catch (const std::exception& error) {
    endPayment(500, error.what(), std::nullopt);
  }
}

// Failure text of the form reason@@detail becomes "reason (detail)", and an empty reason becomes
// processing_error, so "@@E12" gives "processing_error (E12)". Text with no @@ or with more than
// one, and every success text, comes back unchanged.
std::string ExtSend::formatMessage(bool success, const std::string& message) {
  if (success) return message;
  const std::size_t at = message.find("@@");
  if (at == std::string::npos || message.find("@@", at + 2) != std::string::npos) return message;
  const std::string reason = message.substr(0, at);
  return (reason.empty() ? std::string("processing_error") : reason) + " (" +
         message.substr(at + 2) + ")";
}

// False while no payment type is stored.
bool ExtSend::_isKsNet() const {
  return paymentType_ == "KRB208" || paymentType_ == "KRC208";
}

void ExtSend::_finish(std::int64_t code, const std::string& message,
                      const std::optional<Json>& result,
                      const std::optional<IntentRequest>& given) {
  // Without a given request the current one is used, and the sign pad is cancelled and set up
  // again for the two _isKsNet types. When no request is current, a default IntentRequest is used
  // and the transaction number is empty.
  const IntentRequest request = given ? *given : currentRequest_.value_or(IntentRequest());
  if (_isKsNet() && !given) {
    Pelmo::platformInvoke("tender.cancelReadSignPad");
    Pelmo::platformInvoke("tender.initSignPad");
  }
  std::optional<IntentContentResponse> content;
  IntentResponse response;
  try {
    // Read back from its JSON, as the executor would see it.
    const IntentRequest sent = IntentRequest::fromJson(request.toJson());
    IntentCommon common = sent.common.value_or(IntentCommon());
    common.res_timestamp = nowMillis();
    // The code goes into res_code as decimal text, so 408 gives "408".
    common.res_code = std::to_string(code);
    common.res_message = message;
    response.common = std::move(common);
    IntentContentResponse reply =
        IntentContentResponse::fromRequest(sent.content.value_or(IntentContentRequest()));
    // Only an object result that is not empty is merged into the reply built from the request. A
    // null, empty or non-object result leaves the request's values.
    if (result && result->is_object() && !result->empty()) reply.merge(replyFromResult(*result));
    response.content = std::move(reply);
    content = response.content;
  } catch (const std::exception& error) {
    // Result data of the wrong kind: the payment's outcome is still delivered, without it.
    Log::e(kTag, std::string("Unreadable payment result: ") + error.what());
    content = IntentContentResponse::fromRequest(request.content.value_or(IntentContentRequest()));
  }
  // The platform is told the transaction ended even when reading the result failed; it then gets
  // the response as far as it was built.
  Pelmo::platformInvoke("ext.endTransaction", response.toJson());
  debug("=== POS <= INTERNAL PAY ===");
  const std::string tranNo = request.common ? request.common->tran_no.value_or("") : "";
  _onPayResponse(tranNo, code, message, content);
}

void ExtSend::_onPayResponse(const std::string& tranNo, std::int64_t code,
                             const std::optional<std::string>& message,
                             const std::optional<IntentContentResponse>& content) {
  debug("[" + tranNo + "][" + std::to_string(code) + "][" + message.value_or("") + "]" +
        (content ? safeText(content->toJson()) : std::string()));
  // The running card transaction and its wait timer are cleared only for a matching number, so a
  // late answer to another request leaves the running one in place.
  if (runningTranNo_ == tranNo) {
    runningTranNo_.reset();
    if (paymentWaitTimer_) {
      paymentWaitTimer_->cancel();
      paymentWaitTimer_.reset();
    }
  }
  auto found = replyCallbacks_.find(tranNo);
  // A second answer for the same number finds no entry, because the first answer erased it, and
  // only logs. Each callback therefore runs at most once through here.
  if (found == replyCallbacks_.end()) {
    Log::w(kTag, "Cannot find responding callback: " + tranNo);
    return;
  }
  // The entry is removed before the callback runs, so the map no longer holds it even if the
  // callback calls back into this object.
  ReplyCallback callback = std::move(found->second);
  replyCallbacks_.erase(found);
  callback(tranNo, code, message, content);
}

// Forwards only paymentMethodCode. It leaves the running transaction and its reply untouched.
Reply ExtSend::abortPayment(const Json& params) {
  Json call = {{"paymentMethodCode", valueOr(params, "paymentMethodCode")}};
  return Pelmo::platformInvoke("ext.abortPayment", call);
}

}  // namespace pelmo::payment
