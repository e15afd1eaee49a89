/*
 * Answers the engine's platform calls in-process. invokeMethod sends each call name to a handler
 * that builds a response map with bizResponse, and it throws only for names it does not know. Card
 * payments run in three steps. ext.beginTransaction stores the transaction number and picks the
 * driver through the payment type of the method. Approve or cancel then validates the params,
 * seeds vanResult_ and hands it to the driver, and ext.endTransaction writes that result into the
 * approval log. Printing reads the printer settings, then writes the markup through the
 * replaceable printer output under a per-port lock. Driver factories and the printer output live
 * in process-wide statics that every instance shares.
 */
#include "pelmo/PelmoPayApiPluginWindows.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

#include "Database/BusinessLogic/ApprovalBL.h"
#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/Entity/ApprovalMaster.h"
#include "Database/Util/CardDataMask.h"
#include "Engine.h"
#include "Util/Log.h"
#include "Util/ProcessValues.h"
#include "device/serviceprint/serial/SerialPrinter.h"
#include "pelmo/ApiException.h"

namespace pelmo {

namespace {

constexpr std::string_view kTag = "PelmoPayApiPluginWindows";

// Maps payment type to driver factory. It is created on first use and never destroyed, so it stays
// valid for calls made while other statics are torn down. registerDriver writes it and _selectVan
// reads it.
std::map<std::string, PelmoPayApiPluginWindows::DriverFactory>& drivers() {
  static auto* all = new std::map<std::string, PelmoPayApiPluginWindows::DriverFactory>();
  return *all;
}

// The current printer output, which starts as the serial printer's blocking write.
// setPrinterOutput replaces it and _print copies it for each job.
PelmoPayApiPluginWindows::PrinterOutput& printerOutput() {
  static auto* output =
      new PelmoPayApiPluginWindows::PrinterOutput(serviceprint::SerialPrinter::printBlocking);
  return *output;
}

// One lock per port name, so that overlapping jobs for one printer come out whole.
std::shared_ptr<std::mutex> portLock(const std::string& port) {
  // Guards only the map, not the printers. It is released when this function returns, before the
  // caller takes the port lock, so a slow job on one port never delays finding the lock of
  // another.
  static std::mutex guard;
  static auto* locks = new std::map<std::string, std::shared_ptr<std::mutex>>();
  std::lock_guard lock(guard);
  // operator[] adds an empty slot for a new port name, which is filled once here. Entries are
  // never removed, so every later job for that name gets the same mutex, and the returned
  // shared_ptr keeps it alive while a writer holds it.
  auto& slot = (*locks)[port];
  if (!slot) slot = std::make_shared<std::mutex>();
  return slot;
}

// invokeMethod answers each name here with 200 success, but only after checking the names it
// handles itself.
const std::set<std::string, std::less<>>& quietCalls() {
  // Calls this platform has nothing to do for: no job status, no cash drawer, no sign pad
  // or card reader driven by the platform.
  static const std::set<std::string, std::less<>> names = {"device.initPrinter",
                                                           "device.printerJobStatus",
                                                           "device.openDrawer",
                                                           "device.nextPrint",
                                                           "device.bringFront",
                                                           "ext.abortPayment",
                                                           "tender.readCard",
                                                           "tender.initSignPad",
                                                           "tender.readSignPad",
                                                           "tender.cancelReadSignPad",
                                                           "tender.cancelTransaction",
                                                           "ext.init",
                                                           "sync.startApp",
                                                           "sync.intentSend"};
  return names;
}

// Returns a sub-object of an intent. When the intent is not an object, or the section is missing
// or not an object, it returns a shared empty object, so callers can search the result without
// checks. The reference points either into the intent or at the static.
const Json& section(const Json& intent, const char* name) {
  static const Json empty = Json::object();
  if (!intent.is_object()) return empty;
  auto found = intent.find(name);
  return found != intent.end() && found->is_object() ? *found : empty;
}

// An intent entry as a record text: texts as they are, numbers in their JSON form.
std::optional<std::string> textOf(const Json& map, const char* key) {
  // The map must be an object, as section guarantees. A missing or null entry gives no text. A
  // number such as total_amount 11000 becomes "11000" through dump, while a text such as "T-1" is
  // returned without quotes.
  auto found = map.find(key);
  if (found == map.end() || found->is_null()) return std::nullopt;
  if (found->is_string()) return found->get<std::string>();
  return found->dump();
}

// A real-number parameter; none counts 0, texts holding a number are read, anything else is
// no number at all.
std::optional<double> number(const Json& params, const char* key) {
  // Params that are not an object read as zero for every key, just like a missing key. Callers
  // then refuse a zero amount for an approval but accept zero tax, tip and taxExempt.
  if (!params.is_object()) return 0.0;
  auto found = params.find(key);
  if (found == params.end() || found->is_null()) return 0.0;
  if (found->is_number()) return found->get<double>();
  if (found->is_string()) {
    const auto& text = found->get_ref<const std::string&>();
    double value = 0;
    // from_chars must consume the whole text: "100" gives 100.0, while "100abc", "ten" or an empty
    // text give no number.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) return value;
  }
  return std::nullopt;
}

bool present(const Json& params, const char* key) {
  // A key that holds JSON null counts as absent, so {"approvalNo": null} is refused like a missing
  // key.
  return params.is_object() && params.contains(key) && !params[key].is_null();
}

std::optional<std::string> textParam(const Json& params, const char* key) {
  if (!present(params, key)) return std::nullopt;
  const Json& value = params[key];
  // A value that is not text keeps its JSON form, so a number 5 becomes the text 5.
  return value.is_string() ? value.get<std::string>() : value.dump();
}

entity::ApprovalMaster masterRow(const Json& intent, const char* type, const char* status) {
  const Json& common = section(intent, "common");
  const Json& content = section(intent, "content");
  entity::ApprovalMaster row;
  // Called for both the begin and the end row. The two rows are told apart by transactionType and
  // status ("0"/"00" against "1"/"10") and tied together only by the transaction number.
  row.createId();
  row.approvalTransactionNumber = textOf(common, "tran_no");
  row.transactionType = type;
  // Store and terminal come from the process values at call time, not from the intent, and both
  // terminal fields get the current terminal.
  row.storeId = currentStoreId;
  row.storeTerminalId = currentStoreTerminalId;
  row.sourceTerminalId = currentStoreTerminalId;
  row.paymentCode = textOf(content, "appr_type");
  row.requestType = textOf(content, "tran_type");
  row.amount = textOf(content, "total_amount");
  row.status = status;
  row.startTime = textOf(common, "req_timestamp");
  return row;
}

}  // namespace

std::shared_ptr<PelmoPayApiPluginWindows> PelmoPayApiPluginWindows::registerWith() {
  // The new instance replaces whatever implementation was current, and the returned pointer gives
  // the caller its accessors.
  auto platform = std::make_shared<PelmoPayApiPluginWindows>();
  setInstance(platform);
  return platform;
}

void PelmoPayApiPluginWindows::registerDriver(const std::string& paymentType,
                                              DriverFactory factory) {
  // An empty factory removes the entry, so from then on _selectVan selects no driver for that
  // type.
  if (factory) {
    drivers()[paymentType] = std::move(factory);
  } else {
    drivers().erase(paymentType);
  }
}

void PelmoPayApiPluginWindows::setPrinterOutput(PrinterOutput output) {
  // A job that has already started keeps the output it copied, whichever output is set here.
  printerOutput() = output ? std::move(output) : serviceprint::SerialPrinter::printBlocking;
}

asio::awaitable<Json> PelmoPayApiPluginWindows::invokeMethod(std::string name, Json params) {
  // Handlers are tried in order, and names handled here win over the quiet list. A leftover name
  // throws, which reaches the awaiting caller as an error, not a response map. Begin and end run
  // synchronously; print, approve and cancel are awaited.
  if (name == "device.getPath") co_return _getPath();
  if (name == "device.isK9") co_return bizResponse(500, "Not K9");
  if (name == "device.print") co_return co_await _print(std::move(params));
  if (name == "ext.beginTransaction") co_return _beginTransaction(params);
  if (name == "ext.endTransaction") co_return _endTransaction(params);
  if (name == "ext.approvePayment") co_return co_await _approvePayment(std::move(params));
  if (name == "ext.cancelPayment") co_return co_await _cancelPayment(std::move(params));
  if (quietCalls().contains(name)) co_return bizResponse(200, "success");
  throw std::runtime_error(name + " has not been implemented.");
}

bool PelmoPayApiPluginWindows::_selectVan(const std::string& paymentMethodCode) {
  std::optional<std::string> type;
  // A lookup that throws is logged and treated like an unknown method: the driver stays and the
  // begin row is stored at once.
  try {
    type = BasBL::instance().getPaymentType(paymentMethodCode);
  } catch (const std::exception& error) {
    Log::e(kTag, std::string("Payment type of ") + paymentMethodCode + ": " + error.what());
    return false;
  }
  if (!type) return false;  // unknown method: the current driver stays
  auto found = drivers().find(*type);
  // A known type with no registered factory clears the driver, so a later approval answers 400
  // Payment method not specified. Each selection calls the factory again.
  van_ = found == drivers().end() ? nullptr : found->second();
  return true;
}

Json PelmoPayApiPluginWindows::_beginTransaction(const Json& intent) {
  entity::ApprovalMaster row = masterRow(intent, "0", "00");
  // Overwritten on every begin, and set to no number when common has no tran_no. Approve and
  // cancel hand it to the driver.
  tranNo_ = textOf(section(intent, "common"), "tran_no");
  bool known = false;
  // Without appr_type the driver stays as it was and the method counts as unknown, so the row
  // below is stored at once.
  if (auto method = textOf(section(intent, "content"), "appr_type")) known = _selectVan(*method);
  // The begin row of a card approval or cancel records nothing the terminal was told: it
  // waits for the request telegram, stored right before the terminal is asked, or for the
  // end row when the terminal never is, and shares their disk flush. Any other transaction
  // may end without an end row, so its begin row is stored at once.
  const auto api = textOf(section(intent, "common"), "target_api");
  if (known && (api == "payment/approve" || api == "payment/cancel"))
    ApprovalBL::instance().parkApprovalMaster(std::move(row));
  else
    ApprovalBL::instance().insertApprovalMaster(std::move(row));
  return bizResponse(200, "success");
}

Json PelmoPayApiPluginWindows::_endTransaction(const Json& intent) {
  const Json& common = section(intent, "common");
  const Json& content = section(intent, "content");
  entity::ApprovalMaster row = masterRow(intent, "1", "10");
  row.responseCode = textOf(common, "res_code");
  row.endTime = textOf(common, "res_timestamp");
  row.approvalNumber = textOf(content, "appro_no");
  row.deviceCode = textOf(content, "device_code");
  // appro_date is split at eight characters. "20240501123456" gives date 20240501 and time 123456,
  // and "20240501" gives an empty time. A shorter "2024" is kept whole as the date with an empty
  // time, and without appro_date both fields stay unset.
  if (auto date = textOf(content, "appro_date")) {
    row.approvalDate = date->substr(0, 8);
    row.approvalTime = date->size() > 8 ? date->substr(8) : std::string();
  }
  // Printed already scrubbed, as the row stores it: the store's own scrubbing then finds
  // nothing to change and need not read the print back. A map with a text that is not
  // UTF-8 is printed with replacement characters and left to the store to scrub.
  try {
    // vanResult_ holds whatever the latest approve or cancel left, or an empty object if neither
    // has run.
    row.resVan = CardDataMask::scrubbedDump(vanResult_);
  } catch (const Json::type_error&) {
    row.resVan = vanResult_.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  ApprovalBL::instance().insertApprovalMaster(std::move(row));
  // Only the transaction number is cleared; van_ and vanResult_ stay until the next selection or
  // payment.
  tranNo_.reset();
  return bizResponse(200, "success");
}

asio::awaitable<Json> PelmoPayApiPluginWindows::_approvePayment(Json params) {
  // Cleared before any check, so a refused request leaves an empty result and no trace of an
  // earlier driver answer.
  vanResult_ = Json::object();
  const auto amount = number(params, "amount");
  // A missing amount reads as 0 and is refused together with zero and unreadable amounts. The
  // checks then run in the order tax, taxExempt, tip.
  if (!amount || *amount == 0) co_return bizResponse(400, "Invalid amount");
  const auto tax = number(params, "tax");
  const auto taxExempt = number(params, "taxExempt");
  const auto tip = number(params, "tip");
  if (!tax) co_return bizResponse(400, "Invalid tax");
  if (!taxExempt) co_return bizResponse(400, "Invalid taxExempt");
  if (!tip) co_return bizResponse(400, "Invalid tip");
  vanResult_["appType"] = "1";
  vanResult_["totalAmount"] = *amount;
  // The net price is derived here: amount 11000, tax 1000 and tip 0 give 10000. taxExempt is
  // passed on but not subtracted.
  vanResult_["amount"] = *amount - *tax - *tip;
  vanResult_["tax"] = *tax;
  vanResult_["gratuity"] = *tip;
  vanResult_["taxExempt"] = *taxExempt;
  co_return co_await _runDriver(true, std::move(params), "vanResMsg");
}

asio::awaitable<Json> PelmoPayApiPluginWindows::_cancelPayment(Json params) {
  // Cleared first for the same reason as in _approvePayment. A cancel carries no tax or tip, and a
  // missing amount reads as 0 and is accepted, unlike in an approval.
  vanResult_ = Json::object();
  if (!present(params, "approvalNo")) co_return bizResponse(400, "Missing approval no");
  if (!present(params, "approvalDate")) co_return bizResponse(400, "Missing approval date");
  const auto amount = number(params, "amount");
  if (!amount) co_return bizResponse(400, "Invalid amount");
  vanResult_["appType"] = "2";
  vanResult_["totalAmount"] = *amount;
  vanResult_["vanCode"] = "KRB209";
  // A cancel answers with the driver's vanPrintMsg, while an approval answers with vanResMsg.
  co_return co_await _runDriver(false, std::move(params), "vanPrintMsg");
}

asio::awaitable<Json> PelmoPayApiPluginWindows::_runDriver(bool approve, Json params,
                                                           std::string messageKey) {
  // The terminal is about to be asked: the begin row goes with the driver's request row.
  ApprovalBL::instance().releaseParked();
  // The release comes before this check, so it happens even when the call is then refused for lack
  // of a driver.
  if (!van_) co_return bizResponse(400, "Payment method not specified");
  // The driver stays alive for the exchange even if a new selection replaces it meanwhile.
  auto van = van_;
  // Without a begun transaction the driver gets an empty transaction number.
  std::string tranNo = tranNo_.value_or("");
  bool done = false;
  std::exception_ptr failure;
  try {
    // The driver fills vanResult_ in place through the reference. The exchange is created inside
    // the try, so a throw while starting it or while awaiting it is caught in the same way.
    auto exchange = approve ? van->approve(tranNo, std::move(params), vanResult_)
                            : van->cancel(tranNo, std::move(params), vanResult_);
    done = co_await std::move(exchange);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const ApiException& refused) {
      co_return bizResponse(refused.resCode(), refused.message());
    } catch (...) {
      co_return bizResponse(500, errorText(failure));
    }
  }
  auto message = vanResult_.find(messageKey);
  std::optional<std::string> text;
  if (message != vanResult_.end() && message->is_string()) text = message->get<std::string>();
  // The driver's boolean picks the code. false gives 500 but still carries the message and the
  // reply map, and a message that is missing or not text leaves the message unset.
  co_return bizResponse(done ? 200 : 500, text, replyMap());
}

Json PelmoPayApiPluginWindows::replyMap() const {
  auto take = [this](const char* key) {
    auto found = vanResult_.find(key);
    // A key the driver did not fill comes out as JSON null.
    return found == vanResult_.end() ? Json() : *found;
  };
  // The full card number never leaves the driver's map: receipts and logs get the mask.
  Json cardNo = take("cardNo");
  // Only a card number held as text is masked; any other value passes through unchanged.
  if (cardNo.is_string()) cardNo = CardDataMask::maskCardNumber(cardNo.get<std::string>());
  Json reply = mapWithRoom(12);
  // Driver keys are renamed for the reply. totalAmount becomes amount, the net amount becomes
  // price, gratuity becomes tip, aqName becomes purchaseCompany, appDate becomes approvalDate and
  // appNo becomes approvalNo. appSeqNo is nested under approvalResult.
  reply["amount"] = take("totalAmount");
  reply["price"] = take("amount");
  reply["tax"] = take("tax");
  reply["tip"] = take("gratuity");
  reply["taxExempt"] = take("taxExempt");
  reply["cardNo"] = cardNo;
  reply["cardName"] = take("cardName");
  reply["ctName"] = take("ctName");
  reply["purchaseCompany"] = take("aqName");
  reply["approvalDate"] = take("appDate");
  reply["approvalNo"] = take("appNo");
  reply["approvalResult"] = Json{{"appSeqNo", take("appSeqNo")}};
  return reply;
}

asio::awaitable<Json> PelmoPayApiPluginWindows::_print(Json params) {
  auto printerName = textParam(params, "printerName");
  auto data = textParam(params, "data");
  // Both params are read before either is checked, and a missing printer name is reported before
  // missing data.
  if (!printerName) co_return bizResponse(400, "Missing printer name");
  if (!data) co_return bizResponse(400, "Missing data");
  std::string port;
  std::optional<int> baud;
  try {
    auto& operation = OperationBL::instance();
    // Only the exact name "kitchen" picks the kitchen printer settings; any other name, "receipt"
    // included, picks the receipt printer.
    const bool kitchen = *printerName == "kitchen";
    std::string model =
        kitchen ? operation.getKitchenPrinterModel() : operation.getReceiptPrinterModel();
    std::string type =
        kitchen ? operation.getKitchenPrinterType() : operation.getReceiptPrinterType();
    port = kitchen ? operation.getKitchenPrinterPort() : operation.getReceiptPrinterPort();
    std::string speed = kitchen ? operation.getKitchenPrinterUsbPortSpeed()
                                : operation.getReceiptPrinterUsbPortSpeed();
    // The checks run in this order: model "000" is refused first, then the type must be "02", then
    // the port must be set.
    if (model == "000") co_return bizResponse(500, "Printer is not setup");
    if (type != "02") co_return bizResponse(500, "Only support serial printer");
    if (port.empty()) co_return bizResponse(500, "Missing port name");
    int rate = 0;
    auto [end, error] = std::from_chars(speed.data(), speed.data() + speed.size(), rate);
    // The speed must be a whole int. "9600" gives 9600, while an empty or other text leaves baud
    // unset, so the output uses the port's default.
    if (error == std::errc() && end == speed.data() + speed.size()) baud = rate;
  } catch (const std::exception& error) {
    // A settings read that throws answers 500 with the exception's text.
    co_return bizResponse(500, error.what());
  }
  // Copied here, so a setPrinterOutput call during the write does not change this job.
  PrinterOutput output = printerOutput();
  std::exception_ptr failure;
  try {
    std::string markup = std::move(*data);
    // The lambda owns copies of everything it uses, so it does not depend on this coroutine frame.
    // The port lock is taken inside it, so two jobs for one port are written one after the other.
    auto write = [output, markup, port, baud] {
      auto lock = portLock(port);
      std::lock_guard hold(*lock);
      output(markup, port, baud);
    };
    auto job = offload(std::move(write));
    co_await std::move(job);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return bizResponse(200, "success");
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& printer) {
    // Unlike a driver refusal, a printer ApiException always answers 500 and keeps only its
    // message, so (503, "Paper out") answers 500 "Paper out".
    co_return bizResponse(500, printer.message());
  } catch (...) {
    co_return bizResponse(500, errorText(failure));
  }
}

Json PelmoPayApiPluginWindows::_getPath() {
  std::error_code error;
  // If the lookup fails, codePath is null but the call still answers 200.
  auto path = std::filesystem::canonical("/proc/self/exe", error);
  return bizResponse(200, "success", Json{{"codePath", error ? Json() : Json(path.string())}});
}

}  // namespace pelmo
