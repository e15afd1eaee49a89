// The binding maps of the fiscal register's documents: the fiscal ticket of a check and the
// X/Z report.
#include <sstream>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/Util/CultureManager.h"
#include "Database/Util/MonetaryCalculator.h"
#include "device/serviceprint/PrintMapData.h"

namespace pelmo::serviceprint {
namespace {

using namespace webkassa;

Json term(std::int64_t number) {
  const auto& terms = BaseBL::receiptLang();
  auto found = terms.find(number);
  return found == terms.end() ? Json() : Json(found->second);
}

std::string money(const Decimal& amount) {
  return CultureManager::instance().currencyFormat(std::stod(amount.toString()));
}
std::string money(const std::optional<double>& amount) {
  return CultureManager::instance().currencyFormat(amount.value_or(0));
}
Decimal exact(const std::optional<double>& value) {
  return MonetaryCalculator().add(value).decimal();
}

// A real number in its shortest form with a fraction: 1 -> "1.0", 2.5 -> "2.5".
std::string realText(double value) {
  std::ostringstream out;
  out.precision(15);
  out << value;
  std::string text = out.str();
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}
template <class T>
Json optional(const std::optional<T>& value) {
  return value ? Json(*value) : Json();
}
Json integerText(const std::optional<std::int64_t>& value) {
  return value ? Json(std::to_string(*value)) : Json();
}

Json operationMap(const std::optional<OperationTypeSummaryApiModel>& operation) {
  if (!operation) return Json();
  Json payments = Json::array();
  for (const auto& payment : operation->PaymentsByTypes)
    payments.push_back(Json{{"PAYMENT_SUM", money(payment.Sum)},
                            {"PAYMENT_TYPE", integerText(payment.Type)}});
  return Json{{"OPERATION_DISCOUNT", money(operation->Discount)},
              {"OPERATION_MARKUP", money(operation->Markup)},
              {"OPERATION_TAKEN", money(operation->Taken)},
              {"OPERATION_CHANGE", money(operation->Change)},
              {"OPERATION_COUNT", optional(operation->Count)},
              {"OPERATION_VAT", money(operation->VAT)},
              {"PAYMENT_LIST", std::move(payments)}};
}

}  // namespace

Json& PrintMapData::getWebKassaReceiptMap(const CheckOperationRequest& request,
                                          const CheckOperationResponse& response, bool isCopy) {
  payment_.reset();
  sale_.reset();
  orderCheck_.reset();
  orderHistory_.reset();
  orderLines_.clear();
  saleLines_.clear();
  initCommonData();
  Json& m = bindData_;
  static const std::int64_t kTypeTerms[] = {9404, 9406, 9405, 9407};
  if (request.OperationType && *request.OperationType >= 0 && *request.OperationType <= 3)
    m["TRANSACTION_TYPE"] = term(kTypeTerms[*request.OperationType]);

  Decimal tax, discount, markup;
  Json items = Json::array();
  for (const PositionsType& position : request.Positions) {
    const Decimal amount = exact(position.Price) * exact(position.Count);
    Json row = {{"ITEM_PRODUCT_NAME", optional(position.PositionName)},
                {"ITEM_QTY", position.Count ? Json(realText(*position.Count)) : Json()},
                {"ITEM_PRICE", money(position.Price)},
                {"ITEM_AMOUNT", money(amount)}};
    const Decimal itemDiscount = exact(position.Discount);
    const Decimal itemMarkup = exact(position.Markup);
    if (!itemDiscount.isZero()) row["ITEM_DISCOUNT"] = money(Decimal() - itemDiscount);
    if (!itemMarkup.isZero()) row["ITEM_MARKUP"] = money(itemMarkup);
    row["ITEM_TOTAL_AMOUNT"] = money(amount - itemDiscount + itemMarkup);
    items.push_back(std::move(row));
    tax = tax + exact(position.Tax);
    discount = discount + itemDiscount;
    markup = markup + itemMarkup;
  }
  m["ITEM_LIST"] = std::move(items);

  Decimal paid;
  static const char* kPaymentKeys[] = {"PAYMENT_CASH_AMOUNT", "PAYMENT_CARD_AMOUNT",
                                       "PAYMENT_CREDIT_AMOUNT", "PAYMENT_TARE_AMOUNT"};
  for (const PaymentsType& payment : request.Payments) {
    paid = paid + exact(payment.Sum);
    const std::int64_t type = payment.PaymentType.value_or(1);
    m[kPaymentKeys[type >= 0 && type <= 3 ? type : 1]] = money(payment.Sum);
  }
  for (const TicketModifiersType& modifier : request.TicketModifiers) {
    if (modifier.Type == 1) {
      m["ORDER_DISCOUNT_SUBJECT"] = optional(modifier.Text);
      m["ORDER_DISCOUNT"] = money(Decimal() - exact(modifier.Sum));
      discount = discount + exact(modifier.Sum);
      tax = tax - exact(modifier.Tax);
    } else if (modifier.Type == 2) {
      m["ORDER_MARKUP_SUBJECT"] = optional(modifier.Text);
      m["ORDER_MARKUP"] = money(modifier.Sum);
      markup = markup + exact(modifier.Sum);
      tax = tax + exact(modifier.Tax);
    }
  }
  if (!discount.isZero()) m["TOTAL_DISCOUNT"] = money(discount);
  if (!markup.isZero()) m["TOTAL_MARKUP"] = money(markup);
  const Decimal change = exact(request.Change);
  paid = paid - change;
  if (!change.isZero()) m["CHANGED_AMOUNT"] = money(change);
  m["TOTAL_AMOUNT"] = money(paid);
  m["TAX"] = money(tax);

  if (const auto& data = response.Data) {
    if (!data->Cashbox) throw std::runtime_error("The fiscal reply names no cash box");
    const CashboxParameters& cashbox = *data->Cashbox;
    if (!cashbox.Ofd) throw std::runtime_error("The fiscal reply names no fiscal data operator");
    m["CHECK_NUMBER"] = optional(data->CheckNumber);
    m["PAYMENT_TIME"] = optional(data->DateTime);
    m["OFFLINE_MODE"] = data->OfflineMode.value_or(false) ? "true" : "false";
    m["CASHBOX_OFFLINE_MODE"] = data->CashboxOfflineMode.value_or(false) ? "true" : "false";
    m["CHECK_ORDER_NUMBER"] = integerText(data->CheckOrderNumber);
    m["SHIFT_NO"] = integerText(data->ShiftNumber);
    m["EMPLOYEE_NAME"] = optional(data->EmployeeName);
    m["TICKET_URL"] = optional(data->TicketUrl);
    m["CASHBOX_UNIQUE_NUMBER"] = optional(cashbox.UniqueNumber);
    m["CASHBOX_REGISTRATION_NUMBER"] = optional(cashbox.RegistrationNumber);
    m["CASHBOX_IDENTITY_NUMBER"] = optional(cashbox.IdentityNumber);
    m["CASHBOX_ADDRESS"] = cashbox.Address && !cashbox.Address->empty() ? Json(*cashbox.Address)
                                                                         : m.value("ADDRESS", Json());
    m["OFD_NAME"] = optional(cashbox.Ofd->Name);
    m["OFD_HOST"] = optional(cashbox.Ofd->Host);
    m["OFD_CODE"] = optional(cashbox.Ofd->Code);
  }
  m["IS_COPY"] = isCopy ? "true" : "false";
  m["START"] = "Receipt";
  return m;
}

Json& PrintMapData::getXZReportMap(const ZXReportResponse& response) {
  payment_.reset();
  sale_.reset();
  orderCheck_.reset();
  orderHistory_.reset();
  orderLines_.clear();
  saleLines_.clear();
  initCommonData();
  Json& m = bindData_;
  if (!response.Data) return m;
  const ZXReportResponseData& d = *response.Data;
  m["REPORT_NUMBER"] = integerText(d.ReportNumber);
  m["TAX_PAYER_NAME"] = optional(d.TaxPayerName);
  m["TAX_PAYER_IN"] = optional(d.TaxPayerIN);
  m["TAX_PAYER_VAT"] = optional(d.TaxPayerVAT);
  m["TAX_PAYER_VAT_SERIA"] = optional(d.TaxPayerVATSeria);
  m["TAX_PAYER_VAT_NUMBER"] = optional(d.TaxPayerVATNumber);
  m["CASHBOX_SN"] = optional(d.CashboxSN);
  m["CASHBOX_RN"] = optional(d.CashboxRN);
  m["CASHBOX_IN"] = optional(d.CashboxIN);
  m["CASHIER_CODE"] = optional(d.CashierCode);
  m["SHIFT_NO"] = optional(d.ShiftNumber);
  m["DOCUMENT_COUNT"] = optional(d.DocumentCount);
  m["CONTROL_SUM"] = optional(d.ControlSum);
  m["START_ON"] = optional(d.StartOn);
  m["REPORT_ON"] = optional(d.ReportOn);
  m["CLOSE_ON"] = optional(d.CloseOn);
  m["PUT_MONEY_SUM"] = money(d.PutMoneySum);
  m["TAKE_MONEY_SUM"] = money(d.TakeMoneySum);
  m["SUM_IN_CASHBOX"] = money(d.SumInCashbox);
  m["OFFLINE_MODE"] = optional(d.OfflineMode);
  m["CASHBOX_OFFLINE_MODE"] = optional(d.CashboxOfflineMode);
  m["OPERATION_TYPE_SELL"] = operationMap(d.Sell);
  m["OPERATION_TYPE_BUY"] = operationMap(d.Buy);
  m["OPERATION_TYPE_RETURN_SELL"] = operationMap(d.ReturnSell);
  m["OPERATION_TYPE_RETURN_BUY"] = operationMap(d.ReturnBuy);
  const NonNullableType start = d.StartNonNullable.value_or(NonNullableType{});
  const NonNullableType end = d.EndNonNullable.value_or(NonNullableType{});
  m["NON_NULLABLE_TYPE_START_SELL"] = optional(start.Sell);
  m["NON_NULLABLE_TYPE_START_BUY"] = optional(start.Buy);
  m["NON_NULLABLE_TYPE_START_RETURN_SELL"] = optional(start.ReturnSell);
  m["NON_NULLABLE_TYPE_START_RETURN_BUY"] = optional(start.ReturnBuy);
  m["NON_NULLABLE_TYPE_END_SELL"] = optional(end.Sell);
  m["NON_NULLABLE_TYPE_END_BUY"] = optional(end.Buy);
  m["NON_NULLABLE_TYPE_END_RETURN_SELL"] = optional(end.ReturnSell);
  m["NON_NULLABLE_TYPE_END_RETURN_BUY"] = optional(end.ReturnBuy);
  const OfdInformation ofd = d.Ofd.value_or(OfdInformation{});
  m["OFD_NAME"] = optional(ofd.Name);
  m["OFD_HOST"] = optional(ofd.Host);
  m["OFD_CODE"] = optional(ofd.Code);
  m["START"] = "Receipt";
  return m;
}

}  // namespace pelmo::serviceprint
