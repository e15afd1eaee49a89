/*
 * Runs the fiscal-register commands of the tender domain against the external fiscal service. Each
 * command picks the cash box with selectCashBox, reads its typed arguments through param, builds a
 * request message, sends it through crmSend, and screens the reply's "Errors" with
 * checkWebKassaError before answering with a response map. crmCheck turns a stored sale, its item
 * lines and its payment rows into a check, then writes the sent request (token masked) and the
 * reply onto the sale. crmCheckReceiptPrint later reads them back to rebuild the ticket without
 * contacting the service. Tickets and reports are rendered and printed through the injected
 * printer.
 */
#include "tender/Crm.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/Dao/SalesHistoryItemDao.h"
#include "Database/Entity/RecordConventions.h"
#include "Database/Model/TenderConstants.h"
#include "Database/Util/TaxCalculator.h"
#include "Util/Clock.h"
#include "Util/Log.h"
#include "ext/webkassa/CRMSend.h"
#include "ext/webkassa/WebKassaMessages.h"
#include "pelmo/ApiException.h"
#include "pelmo/Utils.h"
#include "pelmo/PeerJson.h"

// asio frees coroutine frames through its own operator pair; g++ 12 reports it falsely.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace pelmo {

using namespace webkassa;

namespace {

// A cash box is a payment method: code is its payment id, and properties holds its stored payment
// properties, whose values may be absent.
struct CashBox {
  std::string code;
  std::map<std::string, std::optional<std::string>> properties;

  // Answers nullopt both when the property is missing and when it is stored without a value, so
  // callers cannot tell the two apart.
  std::optional<std::string> property(const char* name) const {
    auto it = properties.find(name);
    return it == properties.end() ? std::nullopt : it->second;
  }
};

// Walks the payment list in its stored order and takes the first id whose type code has 'T' at
// index 2; a missing type or one shorter than three characters is skipped rather than read past.
// With no match, every command answers its missing cash box error.
std::optional<CashBox> selectCashBox() {
  auto& bas = BasBL::instance();
  for (const auto& id : bas.getPaymentList()) {
    const auto type = bas.getPaymentType(id);
    if (type && type->size() >= 3 && (*type)[2] == 'T') return CashBox{id, bas.getPaymentProperties(id)};
  }
  return std::nullopt;
}

// Reads one optional argument: an absent key or JSON null yields fallback, and a present value of
// the wrong JSON type throws a runtime_error naming the key, the expected kind and the actual
// type, e.g. "isCancel": "yes" gives "\"isCancel\": expected boolean, got string". Any number,
// integer or not, passes for double, while std::int64_t needs an integer.
template <class T>
T param(const Json& params, const char* key, T fallback) {
  auto it = params.find(key);
  if (it == params.end() || it->is_null()) return fallback;
  const auto wrong = [&](const char* expected) {
    return std::runtime_error(fmt::format("\"{}\": expected {}, got {}", key, expected, it->type_name()));
  };
  if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) throw wrong("text");
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) throw wrong("boolean");
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    if (!it->is_number_integer()) throw wrong("integer");
  } else {
    if (!it->is_number()) throw wrong("number");
  }
  return it->get<T>();
}

// Rounds to two decimals with halves away from zero: 3.14159 → 314.159 → 314 → 3.14, and -2.718 →
// -271.8 → -272 → -2.72.
double round2(double value) { return std::round(value * 100.0) / 100.0; }

// Produces compact text with non-ASCII characters kept as they are; invalid UTF-8 is replaced by
// U+FFFD instead of making dump throw, so storing a reply cannot fail on its encoding.
std::string jsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The payment row found for a receipt number and the sale it belongs to; locate returns it only
// with sale set.
struct Located {
  entity::SalesAccountHistory row;
  std::optional<entity::SalesHistory> sale;
};

// The one payment row of the receipt number and its sale; answers the error otherwise.
std::variant<Located, Json> locate(const std::string& receiptNo, int missingSaleCode) {
  if (receiptNo.empty()) return Utils::bizResponse(400, "no receipt number");
  std::vector<entity::SalesAccountHistory> rows;
  try {
    rows = BaseBL::saleACDao().findAllByExactReceiptNo(receiptNo);
  } catch (const dao::AmbiguousReceiptNumber&) {
    // Two default rows stand in for an ambiguous number so that the size test below answers the
    // ambiguous error rather than going on.
    rows.clear();
    rows.resize(2);
  }
  // Rows in state "99" are dropped before counting, so a number with one live row and any number
  // of "99" rows still locates the live one.
  std::erase_if(rows, [](const auto& row) { return row.stateCode == "99"; });
  if (rows.size() != 1) return Utils::bizResponse(400, "no receipt or ambiguous: " + receiptNo);
  Located found{rows.front(), std::nullopt};
  // The sale is keyed by the row's common date and sale serial number, which are looked up as ""
  // and 0 when the row lacks them.
  found.sale = BaseBL::saleHDao().findByKey(found.row.commonDate.value_or(""), found.row.saleSerialNumber.value_or(0));
  // The caller chooses this code: crmCheck passes 500, crmCheckReceiptPrint 400.
  if (!found.sale) return Utils::bizResponse(missingSaleCode, "salesHistory is null");
  return found;
}

}  // namespace

// Logs every entry, tolerated or not, and keeps the reply's order; anything but an array yields
// "". For [{Code 11, Text "Shift is over"}, {Code 14}] with 14 tolerated, the result is "[11] :
// Shift is over\n".
std::string checkWebKassaError(const Json& errors, std::initializer_list<int> tolerated) {
  std::string lines;
  if (!errors.is_array()) return lines;
  for (const auto& error : errors) {
    const auto [code, text] = webkassa::errorEntryOf(error);
    Log::d("crm", "error Code: " + std::to_string(code) + " msg : " + text);
    if (std::find(tolerated.begin(), tolerated.end(), code) == tolerated.end())
      lines += "[" + std::to_string(code) + "] : " + text + "\n";
  }
  return lines;
}

namespace {

// Runs one command for the cash box: -2 without its login data, else the runner's result.
asio::awaitable<CrmResult> crmSend(const CashBox& box, std::string command, Json request) {
  // Both ID and PW must be present and non-empty; otherwise the service is never contacted.
  const auto id = box.property("ID"), pw = box.property("PW");
  if (!id || id->empty() || !pw || pw->empty())
    co_return CrmResult{-2, "This Employee's WebKassa Info Empty", std::nullopt};
  CRMSend runner;
  // The box code goes to the runner along with the login, and the runner's code, message and reply
  // map are returned as they come.
  CrmCredentials credentials{id, pw, box.code};
  co_return co_await runner.process(std::move(command), std::move(request), std::move(credentials));
}

// Passes the runner's code and message through; a result without a map answers an empty object.
Json failure(const CrmResult& result) {
  return Utils::bizResponse(result.code, result.message, result.map.value_or(Json::object()));
}

// A reply without "Errors" reads as an empty list, which checkWebKassaError turns into no lines.
Json errorsOf(const Json& map) { return map.contains("Errors") ? map["Errors"] : Json::array(); }

}  // namespace

// crmZreport is dispatched before the parameter test and needs no parameters; every other command
// needs a JSON object. Every exception, from param's type errors to the runtime_errors thrown by
// crmCheck and crmCheckReceiptPrint, is caught and turned by ApiException::from into a response
// map, so the awaitable never fails.
asio::awaitable<Json> Crm::invoke(std::string method, std::optional<Json> params) {
  try {
    if (method == "crmZreport") co_return co_await crmZreport();
    if (!params || !params->is_object()) throw ApiException(400, "No parameters");
    if (method == "crmCheck") co_return co_await crmCheck(*params);
    if (method == "crmCheckReceiptPrint") co_return co_await crmCheckReceiptPrint(*params);
    if (method == "crmMoneyOperation") co_return co_await crmMoneyOperation(*params);
    if (method == "crmShiftHistory") co_return co_await crmShiftHistory(*params);
    throw ApiException(404, "Unknown method: " + method);
  } catch (...) {
    const ApiException error = ApiException::from(std::current_exception());
    co_return Utils::bizResponse(error.resCode(), error.message().value_or(""));
  }
}

asio::awaitable<Json> Crm::crmCheck(const Json& params) {
  // receiptNo defaults to "", which locate refuses with 400; isSale defaults to true and isCancel
  // to false.
  const std::string receiptNo = param<std::string>(params, "receiptNo", "");
  const bool isCancel = param<bool>(params, "isCancel", false);
  const bool isSale = param<bool>(params, "isSale", true);
  const auto box = selectCashBox();
  if (!box) co_return Utils::bizResponse(400, "Cannot find CRM");
  auto located = locate(receiptNo, 500);
  if (auto* answer = std::get_if<Json>(&located)) co_return *answer;
  entity::SalesHistory sale = *std::get<Located>(located).sale;
  const bool taxFree = OperationBL::instance().getIsTaxFree();
  const std::string comDt = sale.commonDate.value_or("");
  const std::int64_t slSno = sale.saleSerialNumber.value_or(0);
  const std::int64_t itemLimit = sale.itemSerialNumber.value_or(0);
  const std::int64_t paymentLimit = sale.salesAccountSerialNumber.value_or(0);
  // A cancel negates counts, prices, discounts and payment sums, turning the check into its mirror
  // image.
  const double sign = isCancel ? -1.0 : 1.0;
  // A return check takes the rows a void appended above the header's serial numbers.
  const auto selected = [isCancel](std::int64_t serial, std::int64_t limit) {
    return isCancel ? serial > limit : serial <= limit;
  };

  CheckOperationRequest request;
  request.CashboxUniqueNumber = box->property("CASHBOX").value_or("");
  // The operation type comes from the two flags: sale 2, sale cancel 3, non-sale 0, non-sale
  // cancel 1.
  request.OperationType = 2 * (isSale ? 1 : 0) + (isCancel ? 1 : 0);

  for (const auto& line : BaseBL::saleItemDao().findAllBySale(comDt, slSno)) {
    // Lines in state "99" are skipped, as are lines outside the sale's or the void's serial range.
    if (line.stateCode == "99" || !selected(line.itemSerialNumber.value_or(0), itemLimit)) continue;
    // The signed discount goes to Discount when it is not negative, and to Markup as its magnitude
    // otherwise: a discount of 5 on a cancel gives d = -5, so Discount 0 and Markup 5.
    const double d = entity::money(line.discountAmount) * sign;
    PositionsType position;
    position.Discount = d >= 0 ? d : 0.0;
    position.Markup = d >= 0 ? 0.0 : -d;
    const auto item = line.getItem();
    // A line without its item ends the whole command with 500 before anything is sent to the
    // service.
    if (!item) {
      Log::e("Tender", "crmCheck, item is null");
      co_return Utils::bizResponse(500, "crmCheck item is null");
    }
    position.Count = entity::money(line.quantity) * sign;
    position.Price = entity::money(line.price) * sign;
    // Only lines that carried a tax amount are taxed. The tax is computed on the signed Price ×
    // Count less d and rounded to two decimals, with TaxType 100; other lines send tax 0 and
    // TaxType 0.
    if (line.taxAmount0.value_or(0) != 0) {
      position.Tax = round2(TaxCalculator::getDcTaxAmt0(*position.Price * *position.Count - d));
      position.TaxType = 100;
    } else {
      position.Tax = 0.0;
      position.TaxType = 0;
    }
    position.PositionName = item->itemName.value_or("");
    if (item->itemCode && !item->itemCode->empty()) position.PositionCode = *item->itemCode;
    const auto group = item->getItemGroup();
    // A missing item group throws; invoke answers it, and nothing has been sent yet.
    if (!group) throw std::runtime_error("item group of " + item->itemCode.value_or("?") + " is missing");
    position.SectionCode = group->itemGroupName.value_or("");
    position.IsStorno = false;
    position.MarkupDeleted = false;
    position.DiscountDeleted = false;
    // Price type "W" sends unit code 166, and every other type sends 796.
    position.UnitCode = item->priceTypeCode == "W" ? 166 : 796;
    request.Positions.push_back(std::move(position));
  }

  // totals is indexed by the fiscal payment type: 0 for sections 001 and 050, 2 for 052, 3 for
  // 053, and 1 for any other section, including rows whose section code is absent.
  double totals[4] = {0, 0, 0, 0};
  double change = 0, orderDiscount = 0;
  for (const auto& row : BaseBL::saleACDao().findAllBySale(comDt, slSno)) {
    if (row.stateCode == "99" || !selected(row.salesAccountSerialNumber.value_or(0), paymentLimit)) continue;
    const std::optional<std::string_view> sectionCode =
        row.paymentSectionCode ? std::optional<std::string_view>(*row.paymentSectionCode) : std::nullopt;
    const std::string_view section = TenderConstants_Section::getSection(sectionCode).paymentSectionCode;
    if (section == "001" || section == "050") {
      totals[0] += entity::money(row.takenAmount);
      // Change is gathered from cash rows only, and only for a sale, which matches Change being 0
      // on a cancel.
      if (!isCancel) change += entity::money(row.changeAmount);
    } else if (section == "052") {
      totals[2] += entity::money(row.totalAmount);
    } else if (section == "053") {
      totals[3] += entity::money(row.totalAmount);
    } else {
      totals[1] += entity::money(row.totalAmount);
    }
    // The order discounts of all selected rows add up into the single ticket modifier below.
    orderDiscount += entity::money(row.orderDiscountAmount);
  }
  // One payment is sent per type with a non-zero total, in type order: 50 in cash and 30 by card
  // give type 0 sum 50 and type 1 sum 30, or -50 and -30 on a cancel.
  for (int type = 0; type < 4; ++type) {
    if (totals[type] == 0) continue;
    PaymentsType payment;
    payment.setSum(totals[type] * sign);
    payment.setPaymentType(type);
    request.Payments.push_back(payment);
  }
  if (orderDiscount != 0) {
    // A non-negative signed discount becomes a type 1 discount modifier, and a negative one a type
    // 2 markup of its magnitude. The tax is 0 when the tax ratio is 0 or the store is tax-free.
    const double t = orderDiscount * sign;
    TicketModifiersType modifier;
    modifier.Sum = t >= 0 ? t : -t;
    modifier.Text = t >= 0 ? "Скидка" : "Наценка";
    modifier.Type = t >= 0 ? 1 : 2;
    if (TaxCalculator::getTaxRatio0() == 0 || taxFree) {
      modifier.setTaxType(0);
      modifier.Tax = 0.0;
    } else {
      modifier.setTaxType(100);
      modifier.Tax = TaxCalculator::getDcTaxAmt0(round2(*modifier.Sum));
    }
    request.TicketModifiers.push_back(modifier);
  }
  request.Change = isCancel ? 0.0 : change;
  request.setRoundType(2);
  request.ExternalCheckNumber = receiptNo;

  const CrmResult result = co_await crmSend(*box, "crm/Check", toMap(request));
  if (result.code != 0) co_return failure(result);
  const Json map = result.map.value_or(Json::object());
  const auto reply = fromJson<CheckOperationResponse>(map);
  // Code 14 alone lets the check go on; any other error code answers 500 with the lines and the
  // reply, and nothing is stored.
  const std::string lines = checkWebKassaError(errorsOf(map), {14});
  if (!lines.empty()) co_return Utils::bizResponse(500, lines, map);

  const auto data = reply.Data.value_or(CheckOperationResponseData{});
  Json sent = toMap(request);
  // The stored copy of the request is rebuilt from the message and has its token field masked.
  sent["Token"] = "********";
  const std::string shift = std::to_string(data.ShiftNumber.value_or(0));
  // A cancel keeps its shift, check number, request and reply in data4 to data7, and a sale in
  // data0 to data3; crmCheckReceiptPrint reads data2/data3 or data6/data7 by the same flag. A
  // reply without data stores shift "0" and an empty check number.
  if (isCancel) {
    sale.data4 = shift;
    sale.data5 = data.CheckNumber.value_or("");
    sale.data6 = jsonText(sent);
    sale.data7 = jsonText(map);
  } else {
    sale.data0 = shift;
    sale.data1 = data.CheckNumber.value_or("");
    sale.data2 = jsonText(sent);
    sale.data3 = jsonText(map);
  }
  sale.updateTime();
  // The sale is saved before printing, so a printer failure still leaves the fiscal check on
  // record.
  BaseBL::saleHDao().updateOne(sale);

  // Any error entry, tolerated code 14 included, prints the ticket as a copy.
  const bool isCopy = !checkWebKassaError(errorsOf(map), {}).empty();
  Json ticket = printer_.ticketMap(request, reply, isCopy, box->code);
  co_await printer_.receiptPrint(ticket);
  // Once the print is done the print service moves on; the answer is then 0 with the ticket text
  // and the full reply.
  printer_.nextPrint();
  co_return Utils::bizResponse(0, printer_.ticketText(ticket), map);
}

asio::awaitable<Json> Crm::crmCheckReceiptPrint(const Json& params) {
  const std::string receiptNo = param<std::string>(params, "receiptNo", "");
  const bool isCancel = param<bool>(params, "isCancel", false);
  const bool isPrint = param<bool>(params, "isPrint", false);
  const auto box = selectCashBox();
  // Unlike crmCheck, this command answers 500 for a missing cash box and 400 for a missing sale.
  if (!box) co_return Utils::bizResponse(500, "Cannot find CRM");
  auto located = locate(receiptNo, 400);
  if (auto* answer = std::get_if<Json>(&located)) co_return *answer;
  const entity::SalesHistory& sale = *std::get<Located>(located).sale;
  // The isCancel flag chooses between the stored void check and the stored sale check written by
  // crmCheck; a sale that never went through crmCheck throws, and invoke answers that.
  const auto& storedRequest = isCancel ? sale.data6 : sale.data2;
  const auto& storedReply = isCancel ? sale.data7 : sale.data3;
  if (!storedRequest || !storedReply) throw std::runtime_error("no fiscal check stored for " + receiptNo);
  const Json requestValue = parsePeerJson(*storedRequest);
  const Json replyValue = parsePeerJson(*storedReply);
  // A stored text that does not parse is refused rather than rendered.
  if (requestValue.is_discarded() || replyValue.is_discarded())
    throw std::runtime_error("the fiscal check stored for " + receiptNo + " is not JSON");
  const auto request = fromJson<CheckOperationRequest>(requestValue);
  const auto reply = fromJson<CheckOperationResponse>(replyValue);
  // The rebuilt ticket is never marked as a copy. It is printed only when isPrint is true, and the
  // text is answered with 200 either way.
  Json ticket = printer_.ticketMap(request, reply, false, box->code);
  if (isPrint) {
    co_await printer_.receiptPrint(ticket);
    printer_.nextPrint();
  }
  co_return Utils::bizResponse(200, "success", Json{{"receipt", printer_.ticketText(ticket)}});
}

asio::awaitable<Json> Crm::crmMoneyOperation(const Json& params) {
  // operationType and sum default to 0 and are sent as given, with no range test here.
  const std::int64_t operationType = param<std::int64_t>(params, "operationType", 0);
  const double sum = param<double>(params, "sum", 0.0);
  std::string externalCheckNumber = param<std::string>(params, "externalCheckNumber", "");
  // An absent or null externalCheckNumber gets one from the clock: four-digit year, then month and
  // day, an underscore, hours, minutes and seconds, another underscore and the operation type, so
  // operation 1 at 09:30:07 ends in "_093007_1". An explicit empty string is kept as it is.
  if (!params.contains("externalCheckNumber") || params["externalCheckNumber"].is_null()) {
    const auto now = Clock::current().now();
    const auto day = std::chrono::floor<std::chrono::days>(now);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{std::chrono::floor<std::chrono::seconds>(now - day)};
    externalCheckNumber = fmt::format("{:04}{:02}{:02}_{:02}{:02}{:02}_{}", static_cast<int>(date.year()),
                                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                      time.hours().count(), time.minutes().count(), time.seconds().count(),
                                      operationType);
  }
  const auto box = selectCashBox();
  if (!box) co_return Utils::bizResponse(500, "Cannot find CRM");
  MoneyOperationRequest request;
  request.CashboxUniqueNumber = box->property("CASHBOX").value_or("");
  request.OperationType = operationType;
  request.setSum(sum);
  request.ExternalCheckNumber = externalCheckNumber;
  const CrmResult result = co_await crmSend(*box, "crm/MoneyOperation", toMap(request));
  if (result.code != 0) co_return failure(result);
  const Json map = result.map.value_or(Json::object());
  const std::string lines = checkWebKassaError(errorsOf(map), {});
  if (!lines.empty()) co_return Utils::bizResponse(500, lines, map);
  co_return Utils::bizResponse(0, result.message, map);
}

asio::awaitable<Json> Crm::crmShiftHistory(const Json& params) {
  // For paging, skip defaults to 0 and take to 30, and both are passed through unchecked.
  const std::int64_t skip = param<std::int64_t>(params, "skip", 0);
  const std::int64_t take = param<std::int64_t>(params, "take", 30);
  const auto box = selectCashBox();
  if (!box) co_return Utils::bizResponse(500, "Cannot find CRM");
  ShiftHistoryRequest request;
  request.CashboxUniqueNumber = box->property("CASHBOX").value_or("");
  request.Skip = skip;
  request.Take = take;
  const CrmResult result = co_await crmSend(*box, "crm/ShiftHistory", toMap(request));
  if (result.code != 0) co_return failure(result);
  const Json map = result.map.value_or(Json::object());
  const std::string lines = checkWebKassaError(errorsOf(map), {});
  if (!lines.empty()) co_return Utils::bizResponse(500, lines, map);
  co_return Utils::bizResponse(0, result.message, map);
}

asio::awaitable<Json> Crm::crmZreport() {
  const auto box = selectCashBox();
  if (!box) co_return Utils::bizResponse(500, "Cannot find CRM");
  ZreportRequest request;
  request.CashboxUniqueNumber = box->property("CASHBOX").value_or("");
  const CrmResult result = co_await crmSend(*box, "crm/ZReport", toMap(request));
  if (result.code != 0) co_return failure(result);
  const Json map = result.map.value_or(Json::object());
  // Together the two passes refuse any error. Code 12 lines appear in the message only when no
  // other code is present, because the first pass leaves them out and the second runs only when
  // the first found nothing.
  std::string lines = checkWebKassaError(errorsOf(map), {12});
  if (lines.empty()) lines = checkWebKassaError(errorsOf(map), {});
  if (!lines.empty()) co_return Utils::bizResponse(500, lines, map);
  const auto reply = fromJson<ZXReportResponse>(map);
  // The report map carries the cash box code before it is rendered to text.
  co_return Utils::bizResponse(0, printer_.reportText(printer_.reportMap(reply, box->code)), map);
}

}  // namespace pelmo
