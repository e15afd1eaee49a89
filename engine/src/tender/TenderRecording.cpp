// Recording approved payments: the executor's reply into the terminal result record, the
// payment row, the sale when the order is paid in full, and the approval result maps.
#include "Database/BusinessLogic/ApprovalBL.h"
#include "Database/BusinessLogic/CashierBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/OrderBL.h"
#include "Database/BusinessLogic/OrderFinalizerBL.h"
#include "Database/DatabaseSlots.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Transaction.h"
#include "Util/BuildConfig.h"
#include "device/serviceprint/DevicePrint.h"
#include "device/serviceprint/PrintService.h"
#include "payment/ExtSend.h"
#include "tender/Tender.h"
#include "tender/TenderCommon.h"

namespace pelmo::tender {

using namespace detail;
using payment::ExtSend;
using payment::IntentContentRequest;
using payment::IntentContentResponse;

namespace {

// A number written as text in a reply; 0 when absent, empty or not numeric.
double numberText(const std::optional<std::string>& text) {
  // A missing or empty value reads as 0.
  if (!text || text->empty()) return 0;
  const double value = CommonUtil::toDouble(*text);
  // A value parsing to NaN or infinity is also treated as 0.
  return std::isfinite(value) ? value : 0;
}

// Null or missing members are absent. Strings are returned as they are, and other JSON values in
// serialised form, so the number 12 becomes "12".
std::optional<std::string> resultText(const Json& map, const char* key) {
  auto found = map.find(key);
  if (found == map.end() || found->is_null()) return std::nullopt;
  if (found->is_string()) return found->get<std::string>();
  return found->dump();
}

// What proves an approval that could not be recorded: enough to find it at the acquirer.
Json evidenceOf(const ResVan& van, const std::string& methodCode) {
  // The amount sums base, tax, gratuity and gratuity tax. The card number is masked before it is
  // logged or returned.
  return Json{{"transactionNo", van.transactionNo.value_or("")},
              {"approvalNo", van.appNo.value_or("")},
              {"approvalDate", van.appDatePriPtn.value_or("")},
              {"amount", van.amount + van.tax + van.gratuity + van.gratuityTax},
              {"cardNo", OrderCheck::maskCreditCard(van.cardNo)},
              {"paymentMethodCode", methodCode}};
}

Json notRecorded(const Json& evidence, std::int64_t code, const std::string& message) {
  // The evidence is logged and returned under "approved" with the given code, so the caller still
  // learns what the acquirer holds.
  TLog::e(kTag, "Approved but not recorded (" + message + "): " + evidence.dump());
  return Utils::bizResponse(code, message, Json{{"approved", evidence}});
}

}  // namespace

void Tender::_convertResponseToResVan(ResVan& van, const std::string& methodCode,
                                      const IntentContentResponse& reply,
                                      const std::string& transactionNo, double taxExempt) {
  van.paymentMethodCode = methodCode;
  van.transactionNo = transactionNo;
  van.appDate = reply.appro_date;
  van.appDatePriPtn =
      CommonUtil::convertDateFormSeconds(CommonUtil::convertStringToDate(reply.appro_date));
  van.appNo = reply.appro_no;
  van.cardNo = reply.device_code;
  van.cardName = reply.device_name;
  van.ctCode = reply.issuer_code;
  van.ctName = reply.issuer_name;
  van.aqCode = reply.acquirer_code;
  van.aqName = reply.acquirer_name;
  // price comes first. When it is missing, empty, non-numeric or exactly 0, the approved amount is
  // used instead.
  van.amount = numberText(reply.price);
  if (van.amount == 0) van.amount = numberText(reply.appro_amount);
  van.tax = numberText(reply.tax);
  van.gratuity = numberText(reply.tip);
  van.taxExempt = taxExempt;
  // Without an object approval_res only the fields above are set. The detailed fields keep their
  // previous values, and setVanResMsg is not called.
  if (!reply.approval_res || !reply.approval_res->is_object()) return;
  const Json& res = *reply.approval_res;
  van.batchId = resultText(res, "batchId");
  van.stan = resultText(res, "stan");
  van.rrn = resultText(res, "rrn");
  van.currencyCode = resultText(res, "currencyCode");
  van.secureReference = resultText(res, "secureReference");
  van.transactionFee = resultText(res, "transactionFee");
  van.aid = resultText(res, "aid");
  van.resCode = resultText(res, "resCode");
  van.authorizedAmount = resultText(res, "authorizedAmount");
  van.inmm = resultText(res, "installment");
  van.idStr = resultText(res, "idStr");
  van.issueType = resultText(res, "issueType");
  // cardReadType must be an integer over its whole text. "12" is stored; "12a" parses 2 of 3
  // characters, is logged, and leaves the field unchanged. Out-of-range values are caught the same
  // way.
  if (std::optional<std::string> type = resultText(res, "cardReadType")) {
    std::size_t used = 0;
    try {
      const long long value = std::stoll(*type, &used);
      if (used != type->size()) throw std::invalid_argument(*type);
      van.cardReadType = value;
    } catch (const std::exception&) {
      TLog::e(kTag, "cardReadType is not an integer: " + *type);
    }
  }
  van.orderNo = resultText(res, "orderNo");
  van.companyNo = resultText(res, "companyNo");
  van.transactionId = resultText(res, "transactionId");
  van.tokenId = resultText(res, "tokenId");
  van.userAddress = resultText(res, "userAddress");
  van.exchangeDateIndex = resultText(res, "exchangeDateIndex");
  van.exchangeRate = resultText(res, "exchangeRate");
  van.exchangeAmount = resultText(res, "exchangeAmount");
  van.tokenAmount = resultText(res, "tokenAmount");
  van.setVanResMsg();
}

void Tender::_convertResVan(ResVan& van, const std::string& methodCode, const Json& reply,
                            const std::string& transactionId) {
  const IntentContentResponse content = IntentContentResponse::fromJson(reply);
  // The tax-exempt amount goes through numberText, so a missing or non-numeric value gives 0.
  _convertResponseToResVan(van, methodCode, content, transactionId,
                           numberText(content.tax_exempt));
}

asio::awaitable<Json> Tender::_getVanData(std::string transactionNo, ResVan& van) {
  van.transactionNo = transactionNo;
  IntentContentRequest request;
  request.appro_tr_no = transactionNo;
  Json reply =
      co_await ExtSend::instance().sendIntent("payment/get_van_data", request).get();
  // A reply without a code counts as 500. A busy code, or a null response, becomes 429 with the
  // reply's message.
  const std::int64_t code = reply.value("code", std::int64_t{500});
  std::string message = reply["message"].is_string() ? reply["message"].get<std::string>() : "";
  if (code == ExtSend::kBusyCode || reply["response"].is_null())
    throw ApiException(429, message);
  const IntentContentResponse content = IntentContentResponse::fromJson(reply["response"]);
  // The van takes the terminal's detailed result only when approval_res is an object.
  if (content.approval_res && content.approval_res->is_object()) van.fromMap(*content.approval_res);
  // A failure without a message is reported as "user_canceled". A success keeps its message even
  // when it is empty.
  if (!isSuccess(code) && message.empty()) message = "user_canceled";
  // The running transaction's marker stays until the outcome is recorded (`_settle`).
  co_return Json{{"code", code}, {"message", message}};
}

asio::awaitable<Json> Tender::_settle(Json reply, asio::awaitable<Json> recording) {
  const std::string transactionNo = reply.value("tranNo", std::string());
  Json answer;
  std::exception_ptr failure;
  // Any exception from the recording is held, so the marker decision runs first; it is then
  // rethrown unchanged.
  try {
    answer = co_await std::move(recording);
  } catch (...) {
    failure = std::current_exception();
  }
  // A recorded outcome or a known refusal ends the marker. Anything else keeps it: a crash
  // before the next payment still leaves the evidence to the start.
  const bool recorded = !failure && isSuccess(codeOf(answer));
  if (recorded || !_mayHaveApproved(reply)) ExtSend::instance().endTransaction(transactionNo);
  if (failure) std::rethrow_exception(failure);
  co_return answer;
}

bool Tender::_mayHaveApproved(const Json& reply) {
  // A missing or non-integer code is treated as 500, which is not success.
  const std::int64_t code =
      reply.contains("code") && reply["code"].is_number_integer() ? reply["code"].get<std::int64_t>()
                                                                   : 500;
  // Refused before the transaction got under way: there is nothing to keep.
  if (code == ExtSend::kBusyCode) return false;
  // Approved (the approval log's end row says so), so not recorded if we got here.
  if (isSuccess(code)) return true;
  const Json* response = reply.contains("response") ? &reply["response"] : nullptr;
  // Without a response object nothing shows the terminal's result, so the marker is kept.
  if (!response || !response->is_object()) return true;
  // The terminal's own result came back with the refusal.
  if (response->contains("approval_res") && (*response)["approval_res"].is_object()) return false;
  // Sent, and no reply read: the terminal may have approved.
  const std::string transactionNo = reply.value("tranNo", std::string());
  try {
    ApprovalBL& log = ApprovalBL::instance();
    // A start row "0" without an end row "1" for this transaction means the request went out
    // unanswered. When the log cannot be read, the marker is kept.
    return log.holdsSrLog(transactionNo, "0") && !log.holdsSrLog(transactionNo, "1");
  } catch (const std::exception& error) {
    TLog::e(kTag, std::string("The approval log cannot be read: ") + error.what());
    return true;
  }
}

void Tender::_makeCardApprovalResult(const ResVan& van, const std::string& receiptNo,
                                     Json& result) {
  // Absent values become JSON null here, unlike the empty strings of the query responses.
  auto text = [](const std::optional<std::string>& value) {
    return value ? Json(*value) : Json(nullptr);
  };
  result["receiptNo"] = receiptNo;
  result["approvalNo"] = text(van.appNo);
  result["approvalDate"] = approvalDateText(van.appDatePriPtn);
  result["amount"] = van.amount + van.tax + van.gratuity + van.gratuityTax;
  result["cardNo"] = text(van.cardNo);
  result["cardName"] = text(van.cardName);
  result["issuerName"] = text(van.ctName);
  result["acquirerName"] = text(van.aqName);
  result["company"] = "";
  result["companyNo"] = text(van.companyNo);
  result["vanResMsg"] = text(van.vanResMsg);
  result["orderNo"] = text(van.orderNo);
  // Card results always carry section code "002", whatever the method's payment type.
  result["paymentSectionCode"] = "002";
  result["paymentMethodCode"] = text(van.paymentMethodCode);
}

void Tender::_makeCashApprovalResult(const std::string& receiptNo, Json& result) {
  std::vector<SaleBL::Payment> rows;
  try {
    // Exactly one row must match the receipt. No match, or more than one, is logged and leaves
    // result as the caller built it.
    rows = posDatabaseSlot.get().salesAccountHistoryDao().findAllByExactReceiptNo(receiptNo);
  } catch (const dao::AmbiguousReceiptNumber&) {
    Log::e(kTag, "_makeCashApprovalResult: More account history: " + receiptNo);
    return;
  }
  if (rows.size() != 1) {
    Log::e(kTag, std::string("_makeCashApprovalResult: ") +
                     (rows.empty() ? "No account history: " : "More account history: ") +
                     receiptNo);
    return;
  }
  const SaleBL::Payment& row = rows.front();
  auto text = [](const std::optional<std::string>& value) {
    return value ? Json(*value) : Json(nullptr);
  };
  result["receiptNo"] = text(row.receiptNumber);
  result["approvalDate"] = approvalDateText(row.approvalDatePrimaryPattern);
  result["amount"] = row.getTotalAmount();
  result["cardName"] = text(row.cardName);
  result["acquirerName"] = text(row.cardPurchaseCompanyName);
  result["paymentSectionCode"] = text(row.paymentSectionCode);
  result["paymentMethodCode"] = text(row.paymentMethodCode);
}

Tender::Written Tender::_write(const OrderCheck& check, const ResVan& van, bool cash,
                               const std::function<std::optional<SaleBL::Payment>()>& writeRow,
                               const std::string& failText) {
  const entity::OrderHistory& order = *check.orderHistory;
  const std::string day = order.commonDate.value_or("");
  const std::int64_t serial = order.commonSerialNumber.value_or(0);
  SaleBL& sales = SaleBL::instance();
  Written written;
  // The row insert, cash log, finalisation and payment-initiator update share this transaction,
  // committed only at the end. When writeRow yields nothing, the function returns before the
  // commit.
  sqlite::Transaction transaction(posDatabaseSlot.get().database());
  written.row = writeRow();
  if (!written.row) return written;
  if (cash) CashierBL::instance().addCashDrawLog(*written.row);
  // `check` reads its payments from the database: the new row counts.
  OrderCheck current = check;
  // The copy recomputes the balance inside the transaction, after the new row. For example, a 30
  // balance paid with 30 reaches 0 and finalises.
  written.remaining = money(current.getBalance());
  if (written.remaining <= 0) {
    // The sale is a savepoint of its own: a finalisation that fails keeps the payment.
    try {
      sqlite::Transaction sale(posDatabaseSlot.get().database());
      std::optional<OrderFinalizerBL::Written> finalized = OrderFinalizerBL::instance()._finalize(
          day, serial, OperationBL::instance().isAutoClearTable(), van.iin);
      if (!finalized) {
        TLog::e(kTag, failText);
        written.finishError = "finalizerBL.finalize fail";
      } else {
        written.deletionRecorded = finalized->deletionRecorded;
        written.sale = sales.getSaleH(finalized->sale["saleCommonDate"].get<std::string>(),
                                      finalized->sale["saleSerialNumber"].get<std::int64_t>());
        if (written.sale) written.lines = written.sale->getSaleItems();
        for (SaleBL::SaleLine& line : written.lines) {
          // Lines with order option "002" get state "99". A missing option counts as "000" and is
          // left as it is, yet still written back.
          if (line.orderOptionCode.value_or("000") == "002") line.stateCode = "99";
          sales.updateSaleItem(line);
        }
        // The kiosk's order number moves on once its order is paid, whatever paid it, so
        // the next order never shows the same number.
        if (BuildConfig::IS_ZUVRA) OperationBL::instance().increasePagerNumber();
        sale.commit();
      }
    } catch (const std::exception& error) {
      // A finalisation failure is logged and returned as finishError; the payment row still
      // commits with the outer transaction.
      Log::e(kTag, failText + ": " + error.what());
      TLog::e(kTag, failText + ": " + error.what());
      written.finishError = error.what();
    }
  }
  // This runs whether or not the order was finalised, before the outer commit.
  OrderBL::instance()._updatePaymentInitiator(day, serial);
  transaction.commit();
  return written;
}

asio::awaitable<void> Tender::_afterWrite(const OrderCheck& check, const Written& written,
                                          bool cash, bool cardReceipt) {
  Log::i(kTag, "Remaining balance = " + decimalText(written.remaining));
  // Prints and pushes follow the commit: none of them can undo or hold up the payment.
  if (cash) serviceprint::PrintService::instance().openDrawer();
  // Zuvra builds print nothing. A print failure is only logged, so the pushes below still start.
  if (!BuildConfig::IS_ZUVRA) {
    try {
      if (cardReceipt) co_await serviceprint::DevicePrint::printCardReceipt(check, *written.row);
      // Order and sale receipts print only when the order is fully paid and finalised without
      // error.
      if (written.remaining <= 0 && !written.finishError) {
        co_await serviceprint::DevicePrint::printOrder(check.orderHistory->id.value_or(""));
        if (written.sale)
          co_await serviceprint::DevicePrint::printPaymentReceiptBySalesHistory(written.sale,
                                                                               written.lines);
      }
    } catch (const std::exception& error) {
      TLog::e(kTag, std::string("Payment receipt not printed: ") + error.what());
    }
  }
  if (written.deletionRecorded) startDetached(OrderBL::instance().pushDeletions(), "pushDeletions");
  startDetached(OrderBL::instance().pushOrders(), "pushOrders");
}

asio::awaitable<Json> Tender::_doPayment(Method method, ResVan van, OrderCheck check,
                                         double amount, std::optional<std::string> deviceCode,
                                         std::optional<std::string> message) {
  // The evidence is built before writing, so a failed write can still return what was approved.
  const Json evidence = evidenceOf(van, method.code);
  SaleBL& sales = SaleBL::instance();
  const bool cash = method.isCash();
  double change = 0;
  Written written;
  try {
    const double balance = check.getBalance();
    // Change arises only when the amount exceeds the balance. For example, 50 paid on a 30 balance
    // gives 20.
    if (amount > balance) change = MonetaryCalculator(amount).subtract(balance).getValue();
    written = _write(check, van, cash, [&]() -> std::optional<SaleBL::Payment> {
      std::optional<SaleBL::Payment> row = sales.insertNewSaleACAll(van, check);
      if (!row) return row;
      row->paymentSectionCode = method.paymentType;
      const bool buy = check.getOperationTypeCode() == "1";
      // For operation type "1", a card number gives "1" and no card number gives "6". Every other
      // operation type gives "1".
      row->approvalTypeCode = buy && van.cardNo && !van.cardNo->empty() ? "1" : buy ? "6" : "1";
      row->receiptNumber = sales.createReceiptNo(check);
      if (cash) {
        row->takenAmount = amount;
        row->changeAmount = change;
      } else {
        row->cashReceiptIdentifyNumber = deviceCode;
      }
      row->transactionTypeCode = "1";
      sales.updateSaleAC(*row);
      return row;
    }, "_doPayment, finalizerBL.finalize fail");
  } catch (const std::exception& error) {
    Log::e(kTag, std::string("_doPayment: ") + error.what());
    co_return notRecorded(evidence, 500, std::string("Approved but not recorded: ") + error.what());
  }
  if (!written.row) {
    Log::e(kTag, "_doPayment, salesAccountHistory is null");
    co_return notRecorded(evidence, 500, "salesAccountHistory is null");
  }

  co_await _afterWrite(check, written, cash, !cash);
  // A finalisation error still leaves the payment committed and the prints run. The caller gets a
  // 500 with the finalizer's message and no result map.
  if (written.finishError) co_return bizResponse(500, *written.finishError);
  // Answering (`_donePayment`): the result map of the section, then the uploads.
  Json result = mapWithRoom(20);  // the section's entries and a card approval's
  if (written.sale) result["salesId"] = written.sale->id.value_or("");
  result["balance"] = written.remaining;
  const std::string receiptNo = written.row->receiptNumber.value_or("");
  if (cash) {
    result["change"] = change;
    result["received"] = amount;
    if (!receiptNo.empty()) _makeCashApprovalResult(receiptNo, result);
  } else {
    _makeCardApprovalResult(van, receiptNo, result);
  }
  // The van is cleared before uploads start, once its fields have been copied into result.
  van.reset();
  _uploadSales();
  co_return bizResponse(200, message.value_or("") + ";receipt no=" + receiptNo, std::move(result));
}

asio::awaitable<Json> Tender::_doCashPayment(Method method, ResVan van, OrderCheck check,
                                             double amount, double received, double taxFree,
                                             bool cashReceipt, std::string issueType) {
  const Json evidence = evidenceOf(van, method.code);
  SaleBL& sales = SaleBL::instance();
  const bool cash = method.isCash();
  // The change is taken from what was received, whatever the balance. For example, 100 received
  // for 80 gives 20.
  const double change = MonetaryCalculator(received).subtract(amount).getValue();
  van.paymentMethodCode = method.code;
  auto failed = [&](const std::string& message) {
    // Only a cash receipt was approved by someone else; cash and QR leave nothing behind.
    return cashReceipt ? notRecorded(evidence, 500, message) : bizResponse(500, message);
  };
  Written written;
  try {
    written = _write(check, van, cash, [&]() -> std::optional<SaleBL::Payment> {
      std::optional<SaleBL::Payment> row =
          sales.insertNewSaleAC(van, check, MonetaryCalculator(amount).subtract(taxFree).getValue(),
                                taxFree, cashReceipt, issueType, method.paymentType);
      if (!row) return row;
      row->paymentSectionCode = method.paymentType;
      // "6" is used only for operation type "1" without a cash receipt; every other case gets "1".
      row->approvalTypeCode = check.getOperationTypeCode() == "1" && !cashReceipt ? "6" : "1";
      row->receiptNumber = sales.createReceiptNo(check);
      if (cash) {
        row->takenAmount = received;
        row->changeAmount = change;
      }
      row->transactionTypeCode = "1";
      sales.updateSaleAC(*row);
      return row;
    }, "_doCashPayment, finalizerBL.finalize fail");
  } catch (const std::exception& error) {
    Log::e(kTag, std::string("_doCashPayment: ") + error.what());
    TLog::e(kTag, std::string("_doCashPayment: ") + error.what());
    co_return failed(cashReceipt ? std::string("Approved but not recorded: ") + error.what()
                                 : std::string(error.what()));
  }
  if (!written.row) {
    Log::e(kTag, "_doCashPayment, salesAccountHistory is null");
    co_return failed("salesAccountHistory is null");
  }

  // No card receipt prints on this path, even for a cash receipt.
  co_await _afterWrite(check, written, cash, false);
  if (written.finishError) co_return bizResponse(500, *written.finishError);
  // Answering (`_doneCashPayment`).
  Json result = Json::object();
  if (written.sale) result["salesId"] = written.sale->id.value_or("");
  const std::string receiptNo = written.row->receiptNumber.value_or("");
  result["change"] = change;
  result["received"] = received;
  result["balance"] = written.remaining;
  // The cash fields are filled from the stored row. When it cannot be read back uniquely, result
  // keeps only change, received, balance and salesId.
  if (!receiptNo.empty()) _makeCashApprovalResult(receiptNo, result);
  _uploadSales();
  co_return bizResponse(200, "Approved; receipt no=" + receiptNo, result);
}

}  // namespace pelmo::tender
