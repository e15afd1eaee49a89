// Voids and refunds: the guards, the executor of each payment kind, and the negated rows.
#include <algorithm>
#include <map>
#include <set>

#include "Database/BusinessLogic/CashierBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/OrderBL.h"
#include "Database/DatabaseSlots.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Transaction.h"
#include "Database/Util/Decimal.h"
#include "Util/BuildConfig.h"
#include "Util/MyPrefs.h"
#include "Util/ProcessValues.h"
#include "device/serviceprint/DevicePrint.h"
#include "device/serviceprint/PrintMapData.h"
#include "device/serviceprint/PrintService.h"
#include "grpc/GRpcException.h"
#include "payment/ExtSend.h"
#include "payment/InterruptedPayment.h"
#include "payment/halyk/HalykQr.h"
#include "tender/Tender.h"
#include "tender/TenderCommon.h"

namespace pelmo::tender {

using namespace detail;
using payment::ApprovedCancel;
using payment::CancelKind;
using payment::ExtSend;
using payment::IntentContentRequest;
using payment::IntentContentResponse;
using payment::InterruptedPayment;

namespace {

// Empty when the optional holds nothing or holds an empty string; the payment guards and the
// paymentMethodCode check treat both cases alike.
bool blank(const std::optional<std::string>& text) { return !text || text->empty(); }

// A void or refund the executor made whose rows could not be written, with the answer's
// own message (the row writer wrote nothing, or the sale of the row is gone).
struct RecordFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The payment rows with exactly this receipt number (latest first); rows of several sales
// count as more than one.
std::vector<SaleBL::Payment> exactReceipt(const std::string& receiptNo, bool* ambiguous = nullptr) {
  // The lookup signals a number shared by payments of several sales with
  // dao::AmbiguousReceiptNumber; it is turned into an empty list, so callers that pass the flag
  // can tell "ambiguous" from "not found" (both give an empty vector).
  try {
    return posDatabaseSlot.get().salesAccountHistoryDao().findAllByExactReceiptNo(receiptNo);
  } catch (const dao::AmbiguousReceiptNumber&) {
    // The flag is only ever set to true here, so callers must start it at false; a caller that
    // passes no flag sees an ambiguous number as no rows at all.
    if (ambiguous) *ambiguous = true;
    return {};
  }
}

// Each cancel starts from this ResVan; the executor branches fill in the rest, and
// fillFromApprovalLog sets appType again because reading a logged map may overwrite it.
ResVan cancelRecord() {
  ResVan van;
  van.appType = "2";
  return van;
}

// Whether the payments of this method are given back by the card terminal (the card branch
// of `Tender::_executeCancel`).
bool cancelledByTheTerminal(const Tender::Method& method) {
  // The same three-way test that picks the branch in _executeCancel: anything that is not cash,
  // not QR pay and not Halyk QR reaches the card intent, so only those methods can have an
  // approved cancel waiting in the approval log.
  const std::string_view type = method.paymentType;
  return !method.isCash() && !TenderConstants::isQRPay(type) && !TenderConstants::isHalykQR(type);
}

// The terminal's data of a cancel it made earlier, from the approval log: the executor's
// result map where it was logged, and the reply row's approval number and date.
void fillFromApprovalLog(ResVan& van, const std::string& methodCode, const ApprovedCancel& made,
                         const SaleBL::Payment& payment) {
  // Only an object is read; a logged result that is missing or of another JSON type leaves the van
  // as cancelRecord built it, and the fields below are filled from the approval entry either way.
  if (made.vanResult.is_object()) {
    try {
      van.fromMap(made.vanResult);
    } catch (const std::exception& error) {
      Log::w(kTag, std::string("The logged cancel's result does not read: ") + error.what());
      // A map that reads only partly would leave a mix of logged and default fields, so the van is
      // reset to an empty ResVan and rebuilt from the approval entry alone.
      van = ResVan();
    }
  }
  van.appType = "2";
  van.paymentMethodCode = methodCode;
  van.transactionNo = made.transactionNo;
  // The approval entry's number and date win over those in the logged map, but an empty one does
  // not erase a value the map supplied.
  if (!made.approvalNo.empty()) van.appNo = made.approvalNo;
  if (!made.approvalDate.empty()) van.appDate = made.approvalDate;
  // The printable date pattern is always derived again from appDate, so it agrees with whichever
  // source supplied the date.
  van.appDatePriPtn =
      CommonUtil::convertDateFormSeconds(CommonUtil::convertStringToDate(van.appDate));
  // The cancel gave the whole payment back.
  if (van.amount == 0 && van.tax == 0) {
    van.amount = payment.getSupplyValue();
    van.tax = payment.getTaxAmount();
  }
}

// What proves a cancellation the executor made but that could not be recorded.
Json cancelEvidence(const ResVan& van, const SaleBL::Payment& payment) {
  // The amount is supply value plus tax, and the card number is masked before it reaches the logs
  // and the 500 answer; missing optionals become empty strings so the evidence always has the same
  // five keys.
  return Json{{"transactionNo", van.transactionNo.value_or("")},
              {"approvalNo", van.appNo.value_or("")},
              {"amount", van.amount + van.tax},
              {"cardNo", OrderCheck::maskCreditCard(van.cardNo)},
              {"cancelledReceiptNo", payment.receiptNumber.value_or("")}};
}

std::optional<std::string> responseMessage(const Json& reply) {
  // A missing or non-string "message" yields an empty string, never nullopt, so callers
  // dereference the result without a check.
  return reply["message"].is_string() ? reply["message"].get<std::string>() : "";
}

// State code 99 is the one liveRefundSales drops and refundPreparationCancel skips when it looks
// for another refund of the sale.
bool givenUp(const SaleBL::Sale& sale) { return sale.stateCode == "99"; }

// A sale voided in whole (its total is what its payment lines still hold) or a refund
// sale (a negative total): it has nothing left to give back.
bool keepsNothing(const SaleBL::Sale& sale) { return sale.getTotalAmount() <= 0; }

// The refund sales of a sale that were not given up: those a preparation linked back to it,
// and the one its own link names (a cash write-off's refund sale links nowhere else).
std::vector<SaleBL::Sale> liveRefundSales(SaleBL& sales, const SaleBL::Sale& sale) {
  // The refund sales found from the refunded sale's side; the sale's own cancelLink can name one
  // this lookup misses, so it is added below unless it is already listed.
  std::vector<SaleBL::Sale> found = sales.findRefundSubSalesHistory(sale);
  if (sale.cancelLink) {
    const bool listed = std::any_of(found.begin(), found.end(), [&](const SaleBL::Sale& refund) {
      return refund.id == sale.cancelLink;
    });
    // Matched by id so the linked refund sale is never counted twice; a link to a sale that no
    // longer exists adds nothing.
    if (!listed)
      if (std::optional<SaleBL::Sale> linked = sales.getSaleHById(*sale.cancelLink))
        found.push_back(std::move(*linked));
  }
  // Refund sales with state 99 are dropped after both sources are merged, so a given-up sale is
  // excluded whichever way it was found.
  std::erase_if(found, givenUp);
  return found;
}

// The money the live payment rows of these sales hold, of one payment method or (none) of
// any: positive for what a sale took, negative for what a refund sale gave back.
double heldBy(const std::vector<SaleBL::Sale>& sales, const std::optional<std::string>& method) {
  // Rows with state 99 are skipped, and with a method given only rows of that exact payment method
  // code count. Example: a sale paid 50 by card and a refund sale with a card row of -10 sum to 40
  // for the card method.
  MonetaryCalculator sum;
  for (const SaleBL::Sale& sale : sales)
    for (const SaleBL::Payment& row : sale.getSaleACs())
      if (row.stateCode != "99" && (!method || row.paymentMethodCode == method))
        sum.add(row.getTotalAmount());
  return sum.getValue();
}

Decimal quantityOf(const SaleBL::SaleLine& line) {
  // A line with no quantity counts as zero; converting to Decimal keeps the sums and comparisons
  // below from drifting as doubles would.
  return Decimal::fromDouble(line.quantity.value_or(0));
}

// What is left to give back of each item of a sale: what it sold, less the (negative) lines
// of its live refund sales, prepared or paid. Refund lines name their item, not the line
// they copy, so lines of one item share what is left.
std::map<std::string, Decimal> refundableQuantities(SaleBL& sales, const SaleBL::Sale& sale) {
  // Keyed by item id, with a missing id under the empty key; lines with state 99 add nothing.
  std::map<std::string, Decimal> left;
  auto add = [&left](const std::vector<SaleBL::SaleLine>& lines) {
    for (const SaleBL::SaleLine& line : lines) {
      if (line.stateCode == "99") continue;
      // operator[] creates the entry at zero the first time an item is met, so sold and refunded
      // lines of one item add into the same total.
      Decimal& quantity = left[line.itemId.value_or("")];
      quantity = quantity + quantityOf(line);
    }
  };
  // The sale's own lines add their positive quantities and the refund lines their negative ones.
  // Example: item A sold 3, an earlier refund line of -1, so 2 is left.
  add(sale.getSaleItems());
  for (const SaleBL::Sale& refund : liveRefundSales(sales, sale)) add(refund.getSaleItems());
  return left;
}

}  // namespace

// A payment can be voided only while it carries no cancel serial number and its approval type is
// not a cancelled one; every void and refund path checks this before and again after looking the
// row up by receipt.
bool Tender::_isCanVoid(const SaleBL::Payment& payment) {
  if (!blank(payment.cancelSerialNumber)) return false;
  return !TenderConstants::isCanceled(payment.approvalTypeCode);
}

// The request mirrors the original payment: its totals, approval transaction, approval number and
// date, with transaction type "C"; the refund path then replaces total_amount with the refund's
// own amount.
IntentContentRequest Tender::cancelRequest(const SaleBL::Payment& payment,
                                           const std::string& currency) const {
  IntentContentRequest request;
  request.appr_type = payment.paymentMethodCode;
  request.tran_type = "C";
  request.total_amount = IntentContentRequest::amountText(payment.getTotalAmount());
  request.price = IntentContentRequest::amountText(payment.getSupplyValue());
  request.tax = IntentContentRequest::amountText(payment.getTaxAmount());
  request.appro_tr_no = payment.approvalTransactionNo;
  request.appro_no = payment.paymentApprovalNumber;
  request.appro_date = payment.approvalDate;
  request.currency = currency;
  return request;
}

// The back office answers first; only when the call throws GRpcException does the local check
// below decide, and any other exception propagates to the caller.
asio::awaitable<bool> Tender::_isVoidBlocked(const SaleBL::Payment& payment) {
  OperationBL& operation = OperationBL::instance();
  VoidBlockQuery query;
  query.storeId = operation.getStoreId();
  query.storeTerminalId = operation.getStoreTerminalId();
  query.paymentMethodCode = payment.paymentMethodCode.value_or("");
  query.approvalDatePrimaryPattern = payment.approvalDatePrimaryPattern.value_or("");
  query.amount = payment.getTotalAmount();
  try {
    // A definite answer from the back office, true or false, is final and the local sums are never
    // consulted.
    const bool blocked = co_await neighbours().isVoidBlocked(query);
    if (blocked) TLog::dd(kTag, "_isVoidBlocked: true");
    co_return blocked;
  } catch (const GRpcException& error) {
    TLog::e(kTag, std::string("_isVoidBlocked: ") + error.what());
  }
  // The back office cannot be asked: what was taken today by the listed kinds must cover
  // what is given back.
  const auto& codes = paySecCodesToBeChecked();
  // Payment methods outside the listed codes are never blocked by the local fallback.
  if (std::find(codes.begin(), codes.end(), query.paymentMethodCode) == codes.end())
    co_return false;
  const SaleBL::Amounts sums = SaleBL::instance().todaySalesSum(codes);
  // A missing "sum" entry counts as 0, so any positive amount of a listed kind is then blocked.
  // Example: 100 taken today and a 150 void gives 150 > 100, so the void is blocked and the sums
  // are logged.
  const double sum = sums.count("sum") ? sums.at("sum") : 0;
  if (query.amount > sum) {
    Json map = Json::object();
    for (const auto& [key, value] : sums) map[key] = value;
    TLog::dd(kTag, "_isVoidBlocked: true (todaySalesSum: " + map.dump() +
                       " request: " + decimalText(query.amount) + ")");
    co_return true;
  }
  co_return false;
}

// ---- voids

asio::awaitable<Json> Tender::cancelPayment(Json params) {
  // Two ways in: a receipt number voids that single payment row, while a salesId voids every live
  // payment of the sale one after another.
  const double amount = numberOf(params, "amount");
  const std::optional<std::string> receiptNo = nonBlankOf(params, "receiptNo");
  const std::optional<std::string> salesId = nonBlankOf(params, "salesId");
  const std::optional<std::string> currency = nonBlankOf(params, "currency");
  const std::optional<std::string> cancelMethod = nonBlankOf(params, "cancelMethod");
  SaleBL& sales = SaleBL::instance();

  if (receiptNo) {
    bool ambiguous = false;
    std::vector<SaleBL::Payment> rows = exactReceipt(*receiptNo, &ambiguous);
    if (ambiguous) throw ApiException(500, "no receipt or ambiguous: " + *receiptNo);
    if (rows.empty()) throw ApiException(404, "Receipt not found");
    const SaleBL::Payment& first = rows.front();
    // With several rows for one number the list is latest first, so the checks and the void use
    // the most recent payment row.
    std::optional<SaleBL::Sale> sale = sales.getSaleH(first.commonDate, first.saleSerialNumber);
    // Refused before the shift, the back office or the terminal is asked.
    if (sale && sale->cancelTypeCode == "R")
      throw ApiException(400, "Cannot be canceled because it is refunded");
    if (!_isCanVoid(first)) throw ApiException(400, "Already canceled");
    // The amount must match the payment's total exactly, so a caller cannot void part of a payment
    // through this path.
    if (amount != first.getTotalAmount())
      throw ApiException(400, "Invalid amount: should be " + decimalText(first.getTotalAmount()));
    // No cancelMethod is passed on the receipt path; only the salesId path forwards it to the
    // terminal.
    co_return co_await _cancelPayment(first, currency, std::nullopt);
  }
  if (!salesId) throw ApiException(400, "Missing parameters");
  std::optional<SaleBL::Sale> sale = sales.getSaleHById(*salesId);
  if (!sale) throw ApiException(404, "Sale not found");
  if (sale->cancelTypeCode == "R")
    throw ApiException(400, "Cannot be canceled because it is refunded");
  // A sale whose total is zero or below has nothing left to void.
  if (keepsNothing(*sale)) throw ApiException(400, "Already canceled");
  const double total = sale->getTotalAmount();
  // The sale's own live payments: not voided, not a void, and not given up (a line given up
  // in a sale is a copy of a payment that another sale of the order holds).
  std::vector<SaleBL::Payment> live = sale->getSaleACs();
  std::erase_if(live, [](const SaleBL::Payment& row) {
    return !_isCanVoid(row) || row.stateCode == "99";
  });
  if (live.empty()) throw ApiException(400, "Already canceled");
  // The amount must be the whole sale total, not the sum of the live rows that will actually be
  // voided.
  if (amount != total) throw ApiException(500, "Invalid amount: should be " + decimalText(total));

  // The first successful answer becomes the response, and the content of each later one is
  // appended to its otherReceipts array.
  std::optional<Json> first;
  for (const SaleBL::Payment& row : live) {
    Json answer = co_await _cancelPayment(row, currency, cancelMethod);
    // Stops at the first failure and answers with it; payments voided before it in this loop are
    // already recorded and stay voided.
    if (!isSuccess(codeOf(answer))) co_return bizResponse(codeOf(answer), messageOf(answer));
    if (!first) {
      first = std::move(answer);
    } else {
      // Example: three live payments give the first answer's content plus otherReceipts holding
      // the contents of the second and third.
      Json& content = (*first)["content"];
      if (!content.contains("otherReceipts")) content["otherReceipts"] = Json::array();
      content["otherReceipts"].push_back(answer["content"]);
    }
  }
  // The early empty check guarantees at least one pass through the loop, so first is set here
  // whenever the loop finished without a failure.
  co_return *std::move(first);
}

asio::awaitable<Json> Tender::_cancelPayment(SaleBL::Payment payment,
                                             std::optional<std::string> currency,
                                             std::optional<std::string> cancelMethod) {
  // Without a currency in the request the tender's default currency is used.
  const std::string currencyCode = currency ? *currency : _defaultCurrency();
  // Checked before the shift is opened or any executor is asked, so a void with a bad clock writes
  // nothing.
  if (clockInvalid()) {
    TLog::e(kTag, "System time invalid");
    co_return bizResponse(500, "System time invalid");
  }
  openShiftIfNeeded();
  // This check has to come before methodOfPayment, which dereferences paymentMethodCode without
  // testing it.
  if (blank(payment.paymentMethodCode)) co_return bizResponse(400, "Invalid paymentMethodCode");
  selectVan(payment.paymentMethodCode);
  // Only the receipt number goes on: _cancelPaymentContinue reads the payment row again from the
  // database rather than trusting this copy.
  co_return co_await _cancelPaymentContinue(methodOfPayment(payment),
                                            payment.receiptNumber.value_or(""), currencyCode,
                                            cancelMethod);
}

Tender::Method Tender::methodOfPayment(const SaleBL::Payment& payment) {
  // Precondition: paymentMethodCode must hold a value; both callers check it with blank first.
  if (std::optional<Method> method = methodOf(*payment.paymentMethodCode)) return *method;
  // A method deleted since the payment: the row keeps its payment type, so the payment is
  // still cancelled by whoever took it.
  Method method;
  method.code = *payment.paymentMethodCode;
  method.paymentType = payment.paymentSectionCode.value_or("");
  // The section is looked up from the stored payment type, so the branch chosen in _executeCancel
  // follows how the payment was taken.
  method.section = &TenderConstants_Section::getSection(std::string_view(method.paymentType));
  return method;
}

asio::awaitable<Json> Tender::_cancelPaymentContinue(Method method, std::string receiptNo,
                                                     std::string currency,
                                                     std::optional<std::string> cancelMethod) {
  bool ambiguous = false;
  std::vector<SaleBL::Payment> rows = exactReceipt(receiptNo, &ambiguous);
  // An ambiguous lookup also comes back empty but falls through to the 500 below instead of a 404.
  if (rows.empty() && !ambiguous) {
    Log::e(kTag, "_cancelPaymentContinue: No account history: " + receiptNo);
    co_return bizResponse(404, "Receipt not found");
  }
  ResVan van = cancelRecord();
  // Only a single matching row goes on; both the ambiguous case and two rows under one receipt
  // number answer 500.
  if (rows.size() != 1) {
    TLog::e(kTag, "no receipt or ambiguous: " + receiptNo);
    co_return bizResponse(500, "no receipt or ambiguous: " + receiptNo);
  }
  const SaleBL::Payment payment = rows.front();
  // Checked again on the fresh row, since the row may have been voided after the caller's own
  // check.
  if (!_isCanVoid(payment)) co_return bizResponse(500, "Already canceled");
  // A void of this payment cut off after the terminal had cancelled it left that cancel in
  // the approval log: the void is completed from there, without asking the back office or
  // the terminal again (the money has gone back already).
  std::optional<ApprovedCancel> made;
  // Only terminal-cancelled methods consult the approval log, matched by this receipt number and
  // total; cash and QR voids never skip the block check this way.
  if (cancelledByTheTerminal(method))
    made = InterruptedPayment::approvedVoid(MyPrefs::instance(), payment.receiptNumber.value_or(""),
                                            payment.getTotalAmount());
  // A cancel already found in the approval log skips the block check: the money has gone back, so
  // the void must still be recorded. The check is also skipped when BuildConfig::IS_ZUVRA is set.
  if (!made && !BuildConfig::IS_ZUVRA && co_await _isVoidBlocked(payment))
    co_return bizResponse(500, "Fail to cancel (blocked)");
  // The void's receipt number is made before any executor runs, so the fail receipt and the
  // recorded row carry the same number.
  const std::string voidReceiptNo = SaleBL::instance().createReceiptNo2(payment);
  IntentContentRequest request = cancelRequest(payment, currency);
  // Everything captured by value, so the recorder does not depend on this coroutine's locals
  // staying alive.
  auto record = [this, method, payment, voidReceiptNo](ResVan& result) {
    return _doPaymentCancel(method, result, payment, voidReceiptNo);
  };
  co_return co_await _executeCancel(method, payment, std::move(request), cancelMethod,
                                    voidReceiptNo, van, std::move(record), CancelKind::kVoid,
                                    std::move(made));
}

asio::awaitable<Json> Tender::_executeCancel(Method method, SaleBL::Payment payment,
                                             IntentContentRequest request,
                                             std::optional<std::string> cancelMethod,
                                             std::string receiptNo, ResVan& van,
                                             std::function<asio::awaitable<Json>(ResVan&)> record,
                                             CancelKind kind, std::optional<ApprovedCancel> made) {
  // Every branch below keys on this payment type: KRC cash receipts, then cash or QR pay, then
  // Halyk QR, then a cancel found in the approval log, and otherwise the card terminal.
  const std::string& type = method.paymentType;
  // What the running transaction's marker says of this cancel, for the start after a crash.
  const std::string transactionData = InterruptedPayment::cancelMarker(
      kind, payment.receiptNumber.value_or(""), request.total_amount.value_or(""),
      payment.paymentApprovalNumber.value_or(""));
  // Shared by the cash-receipt and card branches, which both send a transaction intent together
  // with the marker above.
  ExtSend& bridge = ExtSend::instance();

  // Records an executed cancel; a failure keeps the executor's evidence.
  auto recordExecuted = [&](std::optional<std::string> prefix) -> asio::awaitable<Json> {
    // Built before record runs, so the logged evidence shows what the executor returned and not
    // what the recorder may change in the van.
    const Json evidence = cancelEvidence(van, payment);
    std::string message;
    try {
      co_return co_await record(van);
    } catch (const RecordFailure& error) {
      // A RecordFailure's own message is kept as it is; other exceptions get the branch's prefix,
      // and with no prefix at all the message is just "Fail to cancel".
      message = error.what();
    } catch (const std::exception& error) {
      message = prefix ? *prefix + error.what() : std::string("Fail to cancel");
    }
    Log::e(kTag, "_cancelPaymentContinue: " + message);
    TLog::e(kTag, "Cancelled but not recorded (" + message + "): " + evidence.dump());
    // The executor has already given the money back, so the 500 answer carries the evidence under
    // "approved" and the same evidence goes to the logs.
    co_return bizResponse(500, message, Json{{"approved", evidence}});
  };
  auto printFailure = [&] {
    // Nothing prints without a result code from the executor, or when BuildConfig::IS_ZUVRA is
    // set.
    if (BuildConfig::IS_ZUVRA || !van.resCode) return;
    startDetached(serviceprint::DevicePrint::printCardFailReceipt(van, receiptNo),
                  "printCardFailReceipt");
  };

  if (method.isCash() && type.starts_with("KRC")) {
    // The original taken amount and identifier go to the cash-receipt cancel, and personal is true
    // for every type code other than "01".
    request.param = Json{{"received", payment.getTakenAmount()},
                         {"personal", payment.cashReceiptTypeCode != "01"},
                         {"idStr", payment.cashReceiptIdentifyNumber ? Json(*payment.cashReceiptIdentifyNumber) : Json(nullptr)}};
    Json reply =
        co_await bridge.sendTransactionIntent("cashReceipt/cancel", transactionData, request).get();
    const std::string tranNo = reply.value("tranNo", std::string());
    // This only builds the coroutine: asio awaitables start suspended, so the handling below runs
    // only when _settle awaits it.
    auto handle = [&]() -> asio::awaitable<Json> {
      const std::int64_t code = reply.value("code", std::int64_t{500});
      const std::string message = *responseMessage(reply);
      // The busy reply becomes a 429 before anything else is looked at.
      if (code == ExtSend::kBusyCode) co_return bizResponse(429, message);
      // With no response in the reply, the result is fetched by transaction number through
      // _getVanData, and its code and message decide the answer.
      if (reply["response"].is_null()) {
        Json data;
        try {
          data = co_await _getVanData(tranNo, van);
        } catch (const ApiException& error) {
          co_return bizResponse(error.resCode(), error.message());
        }
        if (!isSuccess(data["code"].get<std::int64_t>()))
          co_return bizResponse(data["code"].get<std::int64_t>(),
                                data["message"].get<std::string>());
        co_return co_await recordExecuted(std::nullopt);
      }
      if (!isSuccess(code)) co_return bizResponse(code, message);
      van.vanPrintMsg = message;
      // A zero is passed as the last argument on both intent branches.
      _convertResponseToResVan(van, method.code,
                               IntentContentResponse::fromJson(reply["response"]), tranNo, 0);
      co_return co_await recordExecuted(std::nullopt);
    };
    asio::awaitable<Json> recording = handle();
    co_return co_await _settle(reply, std::move(recording));
  }
  if (method.isCash() || TenderConstants::isQRPay(std::string_view(type))) {
    // Cash and QR pay need no external executor: the rows are written directly, and any error
    // becomes a 500 with nothing given back.
    std::string message = "Fail to cancel";
    try {
      co_return co_await record(van);
    } catch (const RecordFailure& error) {
      message = error.what();
    } catch (const std::exception& error) {
      // A generic exception keeps the message "Fail to cancel" for the caller, while the error
      // text goes only to the two logs.
      Log::e(kTag, std::string("_cancelPaymentContinue: ") + error.what());
      TLog::e(kTag, std::string("_cancelPaymentContinue: ") + error.what());
    }
    co_return bizResponse(500, message);
  }
  if (TenderConstants::isHalykQR(std::string_view(type))) {
    halyk::HalykQr& qr = halyk::HalykQr::instance();
    Json qrRequest = request.toJson();
    Json reply = co_await qr.cancel(std::move(qrRequest));
    // A refund the bank refused is no cancellation: nothing is recorded.
    const std::int64_t code = resultCodeOf(reply);
    // On a refusal the bank's result_msg becomes the message, and neither the rows nor the
    // evidence are touched.
    if (!isSuccess(code)) co_return bizResponse(code, reply.value("result_msg", std::string()));
    _convertResVan(van, method.code, reply, qr.transactionId());
    // An empty prefix, unlike nullopt, makes a recording error answer with the exception text
    // alone.
    std::optional<std::string> prefix = std::string();
    co_return co_await recordExecuted(std::move(prefix));
  }

  // A card the terminal already gave back: recorded from the approval log, and its marker
  // ended once the void is committed.
  if (made) {
    Log::i(kTag, "The void of " + payment.receiptNumber.value_or("") +
                     " is completed from the approval log: transaction " + made->transactionNo);
    // The van is filled from the logged cancel instead of a fresh reply from the terminal.
    fillFromApprovalLog(van, method.code, *made, payment);
    std::optional<std::string> prefix = std::string();
    asio::awaitable<Json> recording = recordExecuted(std::move(prefix));
    // Settled as the terminal's approval it was: the marker stays unless the void is recorded.
    Json approved{{"tranNo", made->transactionNo}, {"code", 200}};
    // The logged transaction number is passed as the reply with code 200, so _settle handles this
    // path like a terminal approval.
    co_return co_await _settle(std::move(approved), std::move(recording));
  }

  // A card: the terminal through the payment intent.
  if (cancelMethod) request.param = Json{{"cancelMethod", *cancelMethod}};
  Json reply = co_await bridge.sendTransactionIntent("payment/cancel", transactionData, request).get();
  const std::string tranNo = reply.value("tranNo", std::string());
  auto handle = [&]() -> asio::awaitable<Json> {
    const std::int64_t code = reply.value("code", std::int64_t{500});
    const std::string message = *responseMessage(reply);
    if (code == ExtSend::kBusyCode) co_return bizResponse(429, message);
    // No response in the reply: the outcome is looked up by transaction number, and if that lookup
    // succeeds the cancel is recorded with the lookup's message as the prefix.
    if (reply["response"].is_null()) {
      Json data;
      try {
        data = co_await _getVanData(tranNo, van);
      } catch (const ApiException& error) {
        co_return bizResponse(error.resCode(), error.message());
      }
      const std::int64_t dataCode = data["code"].get<std::int64_t>();
      const std::string dataMessage = data["message"].get<std::string>();
      if (isSuccess(dataCode)) {
        std::optional<std::string> prefix = dataMessage + ";";
        co_return co_await recordExecuted(std::move(prefix));
      }
      // A failed lookup prints the fail receipt only when the van holds a result code.
      printFailure();
      co_return bizResponse(dataCode, dataMessage);
    }
    van.vanPrintMsg = message;
    // Converted before the code is checked, so a refused cancel still fills the van with the
    // result code and message that printFailure prints.
    _convertResponseToResVan(van, method.code, IntentContentResponse::fromJson(reply["response"]),
                             tranNo, 0);
    if (!isSuccess(code)) {
      printFailure();
      co_return bizResponse(code, message);
    }
    // The terminal's message is prefixed to any recording error, so the answer shows both what the
    // terminal said and why recording failed.
    std::optional<std::string> prefix = message + ";";
    co_return co_await recordExecuted(std::move(prefix));
  };
  asio::awaitable<Json> recording = handle();
  co_return co_await _settle(reply, std::move(recording));
}

asio::awaitable<Json> Tender::_doPaymentCancel(Method method, ResVan& van, SaleBL::Payment payment,
                                               std::string receiptNo) {
  SaleBL& sales = SaleBL::instance();
  // Cash and QR cancels have no executor result, so the amounts come from the payment itself; card
  // cancels keep what the terminal returned.
  const bool local = method.isCash() || TenderConstants::isQRPay(std::string_view(method.paymentType));
  std::optional<std::string> cashReceiptCode;
  if (local) {
    van.amount = payment.getSupplyValue();
    van.tax = payment.getTaxAmount();
    // The cash receipt type code maps to a different code for the void row; other type codes leave
    // it unset.
    if (payment.cashReceiptTypeCode == "00") cashReceiptCode = "15";
    if (payment.cashReceiptTypeCode == "01") cashReceiptCode = "11";
  }
  const std::optional<std::string_view> cancelType =
      TenderConstants::getCancelAppTypeCode(payment.approvalTypeCode);
  std::vector<SaleBL::SaleLine> lines;
  std::optional<SaleBL::Payment> cancel;
  {
    // The void row, the voided payment's mark and the sale's changes stand or fall together.
    sqlite::Transaction transaction(posDatabaseSlot.get().database());
    cancel = sales.insertNewSaleAcForVoid(van, payment, std::string(cancelType.value_or("2")),
                                          cashReceiptCode, receiptNo);
    if (!cancel) {
      Log::e(kTag, "_doPaymentCancel, salesAccountHistory is null");
      throw RecordFailure("salesAccountHistory is null");
    }
    // Cash voids also write a cash draw log entry inside the same transaction.
    if (method.isCash()) CashierBL::instance().addCashDrawLog(*cancel);
    // A payment whose account is not finalized only has its order items' paid mark reset; the sale
    // lines and the sale total stay as they are.
    if (!SaleBL::isFinalizeSalesAccount(payment)) {
      OrderBL::instance().initOrderItemPaidSno(payment.commonDate.value_or(""),
                                               payment.saleSerialNumber.value_or(0),
                                               payment.salesAccountSerialNumber.value_or(0));
    } else {
      std::optional<SaleBL::Sale> sale = sales.getSaleH(cancel->commonDate, cancel->saleSerialNumber);
      if (!sale) {
        Log::e(kTag, "_doPaymentCancel, saleBL.getSaleH is null");
        throw RecordFailure("Sale not found");
      }
      // Payment option "01" voids the lines tied to this payment alone.
      if (payment.paymentOption == "01")
        lines = sales.insertNewSaleItemForVoid2(payment, *cancel, currentEmployeeId);
      // Once no payment of the sale is left uncancelled, every line and discount is voided, and
      // those lines replace any set above for the receipt.
      if (sales.getSaleACListWithoutCanceled(sale->commonDate, sale->saleSerialNumber).empty()) {
        lines = sales.insertNewSaleItemForVoid(*sale, *sale, currentEmployeeId);
        sales.insertNewSaleDiscountForVoid(*sale, currentEmployeeId);
      }
      // Read again because the void row and any line voids written above change the totals that
      // calcSaleHistory recomputes.
      sale = sales.getSaleH(sale->commonDate, sale->saleSerialNumber);
      sale->cancelTypeCode = "V";
      sale->cancelEmployeeId = currentEmployeeId;
      SaleBL::Sale recomputed = sales.calcSaleHistory(*sale);
      sales.updateSaleH(recomputed);
    }
    transaction.commit();
  }
  // The drawer opens only after commit, so a failed write never opens it.
  if (method.isCash()) serviceprint::PrintService::instance().openDrawer();
  // The receipt prints detached, so a print error cannot fail a void that is already recorded.
  if (!BuildConfig::IS_ZUVRA)
    startDetached(serviceprint::DevicePrint::printReceiptCardCancel(*cancel, method.paymentType,
                                                                    lines),
                  "printReceiptCardCancel");
  // Answering (`_donePaymentCancel`).
  Json result = Json::object();
  _makeCashApprovalResult(receiptNo, result);
  _uploadSales();
  Json answer = bizResponse(200, "Canceled; receiptNo=" + receiptNo, result);
  // Runs detached after the answer is built; its outcome does not change the answer.
  startDetached(OrderBL::instance().updatePaymentInitiator(payment.commonDate.value_or(""),
                                                           payment.saleSerialNumber.value_or(0)),
                "updatePaymentInitiator");
  co_return answer;
}

// ---- refunds

asio::awaitable<Json> Tender::refundPreparation(Json params) {
  // The items object maps sale line ids to quantities; without items, every line of the sale is
  // refunded in full.
  const std::optional<std::string> salesId = nonBlankOf(params, "salesId");
  if (!salesId) throw ApiException(400, "Missing parameters");
  const double amount = numberOf(params, "amount");
  const Json items = params.contains("items") && !params["items"].is_null() ? params["items"]
                                                                          : Json::object();
  if (!items.is_object()) throw ApiException(400, "Invalid items");
  SaleBL& sales = SaleBL::instance();
  std::optional<SaleBL::Sale> sale = sales.getSaleHById(*salesId);
  if (!sale) throw ApiException(404, "Sale not found");
  if (keepsNothing(*sale)) throw ApiException(400, "Already canceled");

  std::vector<SaleBL::SaleLine> taken;
  std::map<std::string, Decimal> asked;
  // Each line is a copy, so scaling it below changes only the refund's copy and not the sale
  // itself.
  for (SaleBL::SaleLine line : sale->getSaleItems()) {
    if (!items.empty()) {
      const std::string lineId = line.id.value_or("");
      auto found = items.find(lineId);
      // When items are given, lines not named in them are left out of the refund.
      if (found == items.end()) continue;
      const double wanted = found->is_number() ? found->get<double>()
                            : found->is_string() ? CommonUtil::toDouble(found->get<std::string>())
                                                 : 0;
      if (!(wanted > 0))
        throw ApiException(400, "Invalid items: the quantity of " + lineId + " must be above 0");
      // Compared in Decimal, so a request equal to the quantity sold is not refused by a rounding
      // difference.
      if ((Decimal::fromDouble(wanted) - quantityOf(line)).sign() > 0)
        throw ApiException(400, "Invalid items: the quantity of " + lineId + " is above the " +
                                    decimalText(line.quantity.value_or(0)) + " sold");
      // Money fields are scaled by the share of the quantity. Example: 4 sold with a supplyAmount
      // of 100 and 1 asked gives ratio 0.25 and a supplyAmount of 25.
      const double stored = MonetaryCalculator::value(line.quantity);
      // A stored quantity of zero gives ratio 0, so every scaled field becomes zero rather than
      // dividing by zero.
      const double ratio = stored == 0 ? 0 : wanted / stored;
      auto scale = [ratio](std::optional<double>& field) {
        field = MonetaryCalculator::value(field) * ratio;
      };
      line.quantity = wanted;
      scale(line.supplyValue);
      scale(line.supplyAmount);
      scale(line.taxAmount0);
      scale(line.taxAmount1);
      scale(line.taxAmount2);
      scale(line.discountAmount);
      scale(line.orderDiscountAmount);
    }
    // Requests are summed per item, because refund lines name the item and not the line, and
    // refundableQuantities keeps its totals per item as well.
    Decimal& quantity = asked[line.itemId.value_or("")];
    quantity = quantity + quantityOf(line);
    taken.push_back(std::move(line));
  }
  // Nothing is given back twice: not beyond what earlier refunds of the sale left.
  const std::map<std::string, Decimal> left = refundableQuantities(sales, *sale);
  for (const auto& [itemId, quantity] : asked) {
    auto found = left.find(itemId);
    const Decimal remaining = found == left.end() ? Decimal(0) : found->second;
    // Example: 3 asked for an item with 2 left after an earlier refund is refused, and the message
    // names the 2 still left.
    if ((quantity - remaining).sign() > 0)
      throw ApiException(400, "Invalid items: the quantity of item " + itemId + " is above the " +
                                  decimalText(remaining.toDouble()) + " left");
  }
  // Reached when items named no line of the sale.
  if (taken.empty()) throw ApiException(400, "Already refunded");
  MonetaryCalculator sum;
  for (const SaleBL::SaleLine& line : taken) sum.add(MonetaryCalculator::value(line.supplyAmount));
  const double expected = sum.getValue();
  // The amount must equal the scaled supply amounts exactly; the answer gives the expected value.
  if (expected != amount)
    throw ApiException(500, "Invalid amount: should be " + decimalText(expected));

  openShiftIfNeeded();
  // The answer's cancelLink is the new refund sale's id, which cancelPaymentForRefund and
  // refundPreparationCancel take as their input.
  SaleBL::Sale refundSale = sales.refundPreparation(*sale, taken);
  co_return bizResponse(200, "Refunded",
                        Json{{"salesId", sale->id.value_or("")},
                             {"cancelLink", refundSale.id.value_or("")}});
}

asio::awaitable<Json> Tender::cancelPaymentForRefund(Json params) {
  const double taxationAmt = numberOf(params, "taxationAmt");
  const double taxExemptAmt = numberOf(params, "taxExemptAmt");
  const std::optional<std::string> cancelLink = nonBlankOf(params, "cancelLink");
  const std::optional<std::string> receiptNo = nonBlankOf(params, "receiptNo");
  const std::optional<std::string> salesAccountId = nonBlankOf(params, "salesAccountId");
  const std::optional<std::string> currency = nonBlankOf(params, "currency");
  const std::optional<std::string> cancelMethod = nonBlankOf(params, "cancelMethod");
  // A refund always needs a refund sale prepared first; its id is the cancelLink.
  if (!cancelLink) throw ApiException(400, "first, tender.refundPreparation");
  SaleBL& sales = SaleBL::instance();

  SaleBL::Payment payment;
  // With a receipt number the latest row under it is used; otherwise the payment row is read by
  // its id.
  if (receiptNo) {
    bool ambiguous = false;
    std::vector<SaleBL::Payment> rows = exactReceipt(*receiptNo, &ambiguous);
    if (ambiguous) throw ApiException(500, "no receipt or ambiguous: " + *receiptNo);
    if (rows.empty()) throw ApiException(404, "Receipt not found");
    std::optional<SaleBL::Sale> sale =
        sales.getSaleH(rows.front().commonDate, rows.front().saleSerialNumber);
    if (sale && sale->cancelTypeCode == "R")
      throw ApiException(400, "Cannot be canceled because it is refunded");
    payment = rows.front();
  } else if (!salesAccountId) {
    throw ApiException(400, "Missing parameters");
  } else {
    std::optional<SaleBL::Payment> found = sales.getSalesAccountHistoryById(*salesAccountId);
    if (!found) throw ApiException(404, "Sale not found");
    if (TenderConstants::isCanceled(found->approvalTypeCode))
      throw ApiException(400, "Cannot be canceled because it is refunded");
    // A payment row whose total is zero or below has nothing to give back.
    if (found->getTotalAmount() <= 0) throw ApiException(400, "Already canceled");
    payment = *found;
  }
  // A payment voided (or written off) already gives nothing back: refused before the shift,
  // the back office or the terminal is asked.
  if (!_isCanVoid(payment)) throw ApiException(400, "Already canceled");

  // The refund sale must be one of this payment's own sale, and the amount must be one the
  // payment can give back: both before anything is asked of an executor.
  std::optional<SaleBL::Sale> refundSale = sales.getSaleHById(*cancelLink);
  if (!refundSale) throw ApiException(404, "Sale not found");
  std::optional<SaleBL::Sale> paid = sales.getSaleH(payment.commonDate, payment.saleSerialNumber);
  // The refund sale must have cancel type "U" and link to the paid sale, so a refund cannot be
  // booked against another sale's preparation.
  if (!paid || refundSale->cancelTypeCode != "U" || !refundSale->cancelLink ||
      refundSale->cancelLink != paid->id)
    throw ApiException(400, "cancelLink does not belong to this sale");
  const double total = MonetaryCalculator(taxationAmt).add(taxExemptAmt).getValue();
  // The refund is the taxed part plus the tax-exempt part, and it must be above zero and no more
  // than the payment's total.
  if (total <= 0 || total > payment.getTotalAmount()) throw ApiException(400, "Invalid amount");
  // Nothing is given back twice: under this refund sale no more than it prepared, and over
  // all refunds of the sale no more than the payment's method took. A refund row does not
  // name the payment it gives back, so the sale's payments of one method stand together.
  // A refund sale given up takes nothing more.
  const double preparedLeft = givenUp(*refundSale)
                                  ? 0.0
                                  : MonetaryCalculator(-refundSale->getTotalAmount())
                                        .add(heldBy({*refundSale}, std::nullopt))
                                        .getValue();
  // What the paid sale's rows of this method took, plus the negative refund rows of the same
  // method in its live refund sales. Example: 50 by card and -10 refunded leave 40.
  const double paymentLeft = MonetaryCalculator(heldBy({*paid}, payment.paymentMethodCode))
                                 .add(heldBy(liveRefundSales(sales, *paid), payment.paymentMethodCode))
                                 .getValue();
  if (total > preparedLeft)
    throw ApiException(400, "Invalid amount: taxationAmt + taxExemptAmt is above the " +
                                decimalText(std::max(preparedLeft, 0.0)) + " left of this refund");
  if (total > paymentLeft)
    throw ApiException(400, "Invalid amount: taxationAmt + taxExemptAmt is above the " +
                                decimalText(std::max(paymentLeft, 0.0)) + " left of the payment");

  // The guards of a void, in the same order.
  const std::string currencyCode = currency ? *currency : _defaultCurrency();
  // The guards run in the void's order: clock, shift, payment method, then the payment method's
  // executor is selected.
  if (clockInvalid()) {
    TLog::e(kTag, "System time invalid");
    co_return bizResponse(500, "System time invalid");
  }
  openShiftIfNeeded();
  if (blank(payment.paymentMethodCode)) co_return bizResponse(400, "Invalid paymentMethodCode");
  selectVan(payment.paymentMethodCode);
  co_return co_await _cancelPaymentForRefundContinue(methodOfPayment(payment), payment,
                                                     taxationAmt, taxExemptAmt, *refundSale,
                                                     currencyCode, cancelMethod);
}

asio::awaitable<Json> Tender::_cancelPaymentForRefundContinue(
    Method method, SaleBL::Payment payment, double taxationAmt, double taxExemptAmt,
    SaleBL::Sale refundSale, std::string currency, std::optional<std::string> cancelMethod) {
  ResVan van = cancelRecord();
  van.paymentMethodCode = method.code;
  // Checked again here; then the block check runs on every refund, with no approval-log skip and
  // no BuildConfig::IS_ZUVRA test as the void path has.
  if (!_isCanVoid(payment)) co_return bizResponse(500, "Already canceled");
  if (co_await _isVoidBlocked(payment)) co_return bizResponse(500, "Fail to cancel (blocked)");
  SaleBL& sales = SaleBL::instance();
  std::optional<std::vector<SaleBL::Payment>> refundRows =
      sales.getSaleACList(refundSale.commonDate, refundSale.saleSerialNumber.value_or(0));
  // The first refund of a refund sale takes a number built from the sale's date and serial; later
  // ones are derived from its first payment row.
  const std::string receiptNo =
      !refundRows || refundRows->empty()
          ? sales.createReceiptNo3(refundSale.commonDate.value_or(""),
                                   refundSale.saleSerialNumber.value_or(0))
          : sales.createReceiptNo2(refundRows->front());
  IntentContentRequest request = cancelRequest(payment, currency);
  // Only the total carries the refund amount; price and tax remain the original payment's values
  // from cancelRequest.
  request.total_amount =
      IntentContentRequest::amountText(MonetaryCalculator(taxationAmt).add(taxExemptAmt).getValue());
  const std::string cancelLink = refundSale.id.value_or("");
  auto record = [this, method, payment, taxationAmt, taxExemptAmt, cancelLink,
                 receiptNo](ResVan& result) {
    return _doPaymentCancelForRefund(method, result, payment, taxationAmt, taxExemptAmt,
                                     cancelLink, receiptNo);
  };
  // No logged cancel is passed, so a refund of a card payment always goes through the terminal.
  co_return co_await _executeCancel(method, payment, std::move(request), cancelMethod, receiptNo,
                                    van, std::move(record), CancelKind::kRefund, std::nullopt);
}

asio::awaitable<Json> Tender::_doPaymentCancelForRefund(Method method, ResVan& van,
                                                        SaleBL::Payment payment,
                                                        double taxationAmt, double taxExemptAmt,
                                                        std::string cancelLink,
                                                        std::string receiptNo) {
  // Cash and QR refunds take the payment's own amounts, since they have no executor result.
  if (method.isCash() || TenderConstants::isQRPay(std::string_view(method.paymentType))) {
    van.amount = payment.getSupplyValue();
    van.tax = payment.getTaxAmount();
  }
  Json card = Json::object();
  // The card fields are built before the transaction from the van, and they are only used when the
  // method is not cash.
  _makeCardApprovalResult(van, receiptNo, card);
  std::optional<SaleBL::Payment> row;
  {
    sqlite::Transaction transaction(posDatabaseSlot.get().database());
    // The refund row is written under the refund sale's id and the receipt number chosen before
    // the executor ran.
    row = SaleBL::instance().insertNewSaleAcForRefund(van, payment, taxationAmt, taxExemptAmt,
                                                      cancelLink, receiptNo);
    if (!row) {
      Log::e(kTag, "_doPaymentCancelForRefund, salesAccountHistory is null");
      throw RecordFailure("salesAccountHistory is null");
    }
    if (method.isCash()) CashierBL::instance().addCashDrawLog(*row);
    transaction.commit();
  }
  if (method.isCash()) serviceprint::PrintService::instance().openDrawer();
  if (!BuildConfig::IS_ZUVRA)
    startDetached(serviceprint::DevicePrint::printReceiptCardCancel(
                      *row, method.paymentType, std::vector<SaleBL::SaleLine>()),
                  "printReceiptCardCancel");
  // Every key is present with a default value; cash fills its own fields, and other methods
  // overwrite the defaults with the card fields.
  Json result = {{"receiptNo", receiptNo},        {"approvalDate", ""},
                 {"cardName", ""},                {"acquirerName", ""},
                 {"paymentMethodCode", ""},       {"amount", 0.0},
                 {"paymentSectionCode", std::string(method.section->paymentSectionCode)}};
  if (method.isCash()) {
    _makeCashApprovalResult(receiptNo, result);
  } else {
    result.update(card);
  }
  _uploadSales();
  co_return bizResponse(200, "refund; receiptNo=" + receiptNo, result);
}

Json Tender::refundPreparationCancel(const Json& params) {
  const std::optional<std::string> cancelLink = nonBlankOf(params, "cancelLink");
  if (!cancelLink) throw ApiException(400, "Missing parameters");
  SaleBL& sales = SaleBL::instance();
  std::optional<SaleBL::Sale> refundSale = sales.getSaleHById(*cancelLink);
  if (!refundSale) throw ApiException(404, "Sale not found");
  // A preparation with any payment row is refused; once money has moved, it can no longer be
  // withdrawn.
  if (!refundSale->getSaleACs().empty())
    throw ApiException(404, "the payment is complete, it cannot be canceled.");

  sqlite::Transaction transaction(posDatabaseSlot.get().database());
  // The lines are copied before the refund sale is deleted, because they are needed to find the
  // marks on the refunded sale.
  const std::vector<SaleBL::SaleLine> copies = refundSale->getSaleItems();
  sales.deleteSaleData(refundSale->commonDate.value_or(""), refundSale->saleSerialNumber.value_or(0));
  // The refunded sale goes back to how it stood before this preparation: its lines are no
  // longer marked as given back, and it is no longer refunded unless another refund of it
  // remains.
  std::optional<SaleBL::Sale> refunded =
      refundSale->cancelLink ? sales.getSaleHById(*refundSale->cancelLink) : std::nullopt;
  if (refunded) {
    // A refunded line is matched by its cancel serial number against a copy's item serial number,
    // together with the item id.
    std::set<std::pair<std::int64_t, std::string>> marks;
    for (const SaleBL::SaleLine& copy : copies)
      if (copy.itemSerialNumber) marks.insert({*copy.itemSerialNumber, copy.itemId.value_or("")});
    for (SaleBL::SaleLine line : refunded->getSaleItems()) {
      if (!line.cancelSerialNumber || *line.cancelSerialNumber <= 0) continue;
      if (!marks.count({*line.cancelSerialNumber, line.itemId.value_or("")})) continue;
      line.cancelSerialNumber = std::nullopt;
      line.cancelEmployeeId = std::nullopt;
      sales.updateSaleItem(line);
    }
    std::optional<std::string> remaining;
    for (const SaleBL::Sale& other : sales.findRefundSubSalesHistory(*refunded))
      if (other.id != refundSale->id && other.stateCode != "99") remaining = other.id;
    if (remaining) {
      refunded->cancelLink = remaining;
    } else {
      bool voided = false;
      for (const SaleBL::Payment& row : refunded->getSaleACs())
        if (TenderConstants::isCanceled(row.approvalTypeCode)) voided = true;
      refunded->cancelTypeCode = voided ? std::optional<std::string>("V") : std::nullopt;
      refunded->cancelLink = std::nullopt;
      refunded->cancelEmployeeId = std::nullopt;
    }
    sales.updateSaleH(*refunded);
  }
  // The deletion and every mark cleared above are committed together.
  transaction.commit();
  return bizResponse(200, "Refund canceled");
}

asio::awaitable<Json> Tender::refund(Json params) {
  const std::optional<std::string> salesId = nonBlankOf(params, "salesId");
  if (!salesId) throw ApiException(400, "Missing parameters");
  const double amount = numberOf(params, "amount");
  // Here items is an array of sale line ids, unlike the quantity map that refundPreparation takes;
  // a non-string id is refused.
  std::optional<std::set<std::string>> wanted;
  if (params.contains("items") && !params["items"].is_null()) {
    if (!params["items"].is_array()) throw ApiException(400, "Invalid items");
    wanted.emplace();
    for (const Json& id : params["items"]) {
      if (!id.is_string()) throw ApiException(400, "Invalid items");
      wanted->insert(id.get<std::string>());
    }
  }
  SaleBL& sales = SaleBL::instance();
  std::optional<SaleBL::Sale> sale = sales.getSaleHById(*salesId);
  if (!sale) throw ApiException(404, "Sale not found");
  if (keepsNothing(*sale)) throw ApiException(400, "Already canceled");

  std::vector<SaleBL::SaleLine> taken;
  for (SaleBL::SaleLine& line : sale->getSaleItems()) {
    // Lines with a nonzero cancel serial number are already given back and are skipped.
    if (line.cancelSerialNumber.value_or(0) != 0) continue;
    if (wanted && !wanted->count(line.id.value_or(""))) continue;
    taken.push_back(std::move(line));
  }
  if (taken.empty()) throw ApiException(400, "Already refunded");
  MonetaryCalculator sum;
  for (const SaleBL::SaleLine& line : taken) sum.add(MonetaryCalculator::value(line.supplyAmount));
  const double expected = sum.getValue();
  // The amount must equal the supply amounts of the lines taken exactly.
  if (expected != amount)
    throw ApiException(500, "Invalid amount: should be " + decimalText(expected));

  // `_refund`
  openShiftIfNeeded();
  SaleBL::Payment row;
  {
    sqlite::Transaction transaction(posDatabaseSlot.get().database());
    // The refund row and its cash draw log entry are committed together; the drawer opens and the
    // receipt prints only after that.
    row = sales.doRefund(*sale, taken);
    CashierBL::instance().addCashDrawLog(row);
    transaction.commit();
  }
  serviceprint::PrintService& printer = serviceprint::PrintService::instance();
  printer.openDrawer();
  if (!BuildConfig::IS_ZUVRA) {
    // The refund is written: a receipt that does not print is reported, not the refund.
    try {
      serviceprint::PrintMapData::instance().createReceiptData(row, taken);
      co_await printer.print(serviceprint::PrintService::kReceipt,
                             serviceprint::PrintService::cashReceipt(true), false);
    } catch (const std::exception& error) {
      TLog::e(kTag, std::string("refund receipt: ") + error.what());
    }
  }
  Json result = Json::object();
  // The answer carries the refund row's receipt number, or an empty one when the row has none.
  _makeCashApprovalResult(row.receiptNumber.value_or(""), result);
  co_return bizResponse(200, "Refunded", result);
}

Json Tender::refundWriteOffItem(const Json& params) {
  const std::optional<std::string> salesId = nonBlankOf(params, "salesId");
  if (!salesId) throw ApiException(400, "salesId is null");
  SaleBL& sales = SaleBL::instance();
  std::optional<SaleBL::Sale> sale = sales.getSaleHById(*salesId);
  if (!sale) throw ApiException(400, "salesId is invalid");
  const Json items = params.contains("items") && !params["items"].is_null() ? params["items"]
                                                                          : Json::array();
  if (!items.is_array()) throw ApiException(400, "Invalid items");
  // Every entry must be an object before any line is changed, so a malformed list changes nothing.
  for (const Json& item : items)
    if (!item.is_object()) throw ApiException(400, "Invalid items");
  for (SaleBL::SaleLine line : sale->getSaleItems()) {
    for (const Json& item : items) {
      const Json id = item.value("salesItemId", Json());
      // Each line takes the first entry with its id; lines that no entry names are left as they
      // are.
      if (!id.is_string() || id.get<std::string>() != line.id.value_or("")) continue;
      std::optional<double> qty;
      // A missing or non-number qty passes nullopt on to the tracking-info builder.
      if (item.contains("qty") && item["qty"].is_number()) qty = item["qty"].get<double>();
      line.trackingInfo = sales.toJsonTrackingInfoRefund(qty, line.trackingInfo);
      sales.updateSaleItem(line);
      break;
    }
  }
  return bizResponse(200, "success");
}

}  // namespace pelmo::tender
