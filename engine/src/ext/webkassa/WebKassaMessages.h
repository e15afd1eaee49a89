// The fiscal register service's request and reply messages. Field names are the
// service's member names; see DataSet.h for how they are read and written. A new request
// starts with its lists empty; a reply read from JSON always has its "Data" (read from {}
// when missing), an empty failure reply has none and writes "Errors" only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ext/webkassa/DataSet.h"

namespace pelmo::webkassa {

// One entry of an Errors list. Its Code and Text are optional, so an absent member can be told
// apart from 0 or an empty text, which ErrorEntry cannot do.
struct ErrorsResponse : DataSet {
  std::optional<std::int64_t> Code;
  std::optional<std::string> Text;

  // Each fields visitor calls f once per member, in the order listed, with the service's key and
  // the member itself, so one visitor can serve for both reading and writing.
  template <class F>
  void fields(F&& f) {
    f("Code", Code);
    f("Text", Text);
  }
};

// One entry of a reply's "Errors" as the error readers take it: its integer "Code" (0 when
// the entry lacks it or holds another type) and its "Text" ("" likewise). An entry that is
// no object has neither. Reads only keys that are there, so any reply is safe to give it.
struct ErrorEntry {
  std::int64_t code = 0;
  std::string text;
};

// Reads raw JSON, so a malformed entry still yields a value: {"Code": 3.5, "Text": 7} gives code 0
// and text "", and {"Code": 12} gives 12 and "".
inline ErrorEntry errorEntryOf(const Json& entry) {
  ErrorEntry out;
  if (!entry.is_object()) return out;
  // is_number_integer holds for signed and unsigned JSON integers but not for 12.0, which is a
  // float and leaves code 0.
  if (auto code = entry.find("Code"); code != entry.end() && code->is_number_integer())
    out.code = code->get<std::int64_t>();
  if (auto text = entry.find("Text"); text != entry.end() && text->is_string())
    out.text = text->get<std::string>();
  return out;
}

// Credentials request: two optional texts sent under the keys Login and Password.
struct AuthCredentialsRequest : DataSet {
  std::optional<std::string> Login;
  std::optional<std::string> Password;

  template <class F>
  void fields(F&& f) {
    f("Login", Login);
    f("Password", Password);
  }
};

// One element of CheckOperationRequest's Positions list. Count, Price, Tax, Discount and Markup
// are doubles, while TaxType and UnitCode are integers.
struct PositionsType : DataSet {
  std::optional<double> Count;
  std::optional<double> Price;
  std::optional<double> Tax;
  std::optional<std::int64_t> TaxType;
  std::optional<std::string> PositionName;
  std::optional<std::string> PositionCode;
  std::optional<double> Discount;
  std::optional<double> Markup;
  std::optional<std::string> SectionCode;
  // The three flags are optional, so an unset flag differs from false.
  std::optional<bool> IsStorno;
  std::optional<bool> MarkupDeleted;
  std::optional<bool> DiscountDeleted;
  std::optional<std::int64_t> UnitCode;

  template <class F>
  void fields(F&& f) {
    f("Count", Count);
    f("Price", Price);
    f("Tax", Tax);
    f("TaxType", TaxType);
    f("PositionName", PositionName);
    f("PositionCode", PositionCode);
    f("Discount", Discount);
    f("Markup", Markup);
    f("SectionCode", SectionCode);
    f("IsStorno", IsStorno);
    f("MarkupDeleted", MarkupDeleted);
    f("DiscountDeleted", DiscountDeleted);
    f("UnitCode", UnitCode);
  }
};

// One element of CheckOperationRequest's Payments list.
struct PaymentsType : DataSet {
  std::optional<double> Sum;
  std::optional<std::int64_t> PaymentType;

  template <class F>
  void fields(F&& f) {
    f("Sum", Sum);
    f("PaymentType", PaymentType);
  }
  // The setters only assign the optional, turning it from unset to set; no range is checked, so a
  // zero or negative Sum is stored as given.
  void setSum(double value) { Sum = value; }
  void setPaymentType(std::int64_t value) { PaymentType = value; }
};

// One element of CheckOperationRequest's TicketModifiers list; it has its own Tax and TaxType,
// like a position.
struct TicketModifiersType : DataSet {
  std::optional<double> Sum;
  std::optional<std::string> Text;
  std::optional<std::int64_t> Type;
  std::optional<double> Tax;
  std::optional<std::int64_t> TaxType;

  template <class F>
  void fields(F&& f) {
    f("Sum", Sum);
    f("Text", Text);
    f("Type", Type);
    f("Tax", Tax);
    f("TaxType", TaxType);
  }
  void setTaxType(std::int64_t value) { TaxType = value; }
};

// Each list element is itself a DataSet with its own fields visitor, so the whole check is one
// nested object.
struct CheckOperationRequest : DataSet {
  std::optional<std::string> Token;
  std::optional<std::string> CashboxUniqueNumber;
  std::optional<std::int64_t> OperationType;
  std::vector<PositionsType> Positions;
  std::vector<TicketModifiersType> TicketModifiers;
  std::vector<PaymentsType> Payments;
  std::optional<double> Change;
  std::optional<std::int64_t> RoundType;
  std::optional<std::string> ExternalCheckNumber;
  std::optional<std::string> CustomerEmail;

  template <class F>
  void fields(F&& f) {
    f("Token", Token);
    f("CashboxUniqueNumber", CashboxUniqueNumber);
    f("OperationType", OperationType);
    f("Positions", Positions);
    f("TicketModifiers", TicketModifiers);
    f("Payments", Payments);
    f("Change", Change);
    f("RoundType", RoundType);
    f("ExternalCheckNumber", ExternalCheckNumber);
    f("CustomerEmail", CustomerEmail);
  }
  // The only setter of this request; every other member is set by direct assignment.
  void setRoundType(std::int64_t value) { RoundType = value; }
};

// Money operation: one Sum and an OperationType, with no lists, unlike CheckOperationRequest.
struct MoneyOperationRequest : DataSet {
  std::optional<std::string> Token;
  std::optional<std::string> CashboxUniqueNumber;
  std::optional<std::int64_t> OperationType;
  std::optional<double> Sum;
  std::optional<std::string> ExternalCheckNumber;

  template <class F>
  void fields(F&& f) {
    f("Token", Token);
    f("CashboxUniqueNumber", CashboxUniqueNumber);
    f("OperationType", OperationType);
    f("Sum", Sum);
    f("ExternalCheckNumber", ExternalCheckNumber);
  }
  void setSum(double value) { Sum = value; }
};

// Carries only Token and CashboxUniqueNumber.
struct ZreportRequest : DataSet {
  std::optional<std::string> Token;
  std::optional<std::string> CashboxUniqueNumber;

  template <class F>
  void fields(F&& f) {
    f("Token", Token);
    f("CashboxUniqueNumber", CashboxUniqueNumber);
  }
};

// Paged query. Skip and Take are optional integers with no range check here;
// ShiftHistoryResponseData has members of the same names plus Total.
struct ShiftHistoryRequest : DataSet {
  std::optional<std::string> CashboxUniqueNumber;
  std::optional<std::string> Token;
  std::optional<std::int64_t> Skip;
  std::optional<std::int64_t> Take;

  template <class F>
  void fields(F&& f) {
    f("CashboxUniqueNumber", CashboxUniqueNumber);
    f("Token", Token);
    f("Skip", Skip);
    f("Take", Take);
  }
};

// The Data object of TokenResponse, which holds nothing but Token.
struct TokenResponseData : DataSet {
  std::optional<std::string> Token;

  template <class F>
  void fields(F&& f) {
    f("Token", Token);
  }
};

// Nested object used by CashboxParameters and ZXReportResponseData; Code is an integer, while Name
// and Host are texts.
struct OfdInformation : DataSet {
  std::optional<std::string> Name;
  std::optional<std::string> Host;
  std::optional<std::int64_t> Code;

  template <class F>
  void fields(F&& f) {
    f("Name", Name);
    f("Host", Host);
    f("Code", Code);
  }
};

// Nested object shared by CheckOperationResponseData and MoneyOperationResponseData; its Ofd is
// itself an optional nested object.
struct CashboxParameters : DataSet {
  std::optional<std::string> UniqueNumber;
  std::optional<std::string> RegistrationNumber;
  std::optional<std::string> IdentityNumber;
  std::optional<std::string> Address;
  std::optional<OfdInformation> Ofd;

  template <class F>
  void fields(F&& f) {
    f("UniqueNumber", UniqueNumber);
    f("RegistrationNumber", RegistrationNumber);
    f("IdentityNumber", IdentityNumber);
    f("Address", Address);
    f("Ofd", Ofd);
  }
};

// Data of CheckOperationResponse. It has an Errors list of its own besides the envelope's, and
// getErrors returns this inner list.
struct CheckOperationResponseData : DataSet {
  std::vector<ErrorsResponse> Errors;
  std::optional<std::string> CheckNumber;
  std::optional<std::string> DateTime;
  std::optional<bool> OfflineMode;
  std::optional<bool> CashboxOfflineMode;
  std::optional<CashboxParameters> Cashbox;
  std::optional<std::int64_t> CheckOrderNumber;
  std::optional<std::int64_t> ShiftNumber;
  std::optional<std::string> EmployeeName;
  std::optional<std::string> TicketUrl;
  std::optional<std::string> TicketPrintUrl;

  template <class F>
  void fields(F&& f) {
    f("Errors", Errors);
    f("CheckNumber", CheckNumber);
    f("DateTime", DateTime);
    f("OfflineMode", OfflineMode);
    f("CashboxOfflineMode", CashboxOfflineMode);
    f("Cashbox", Cashbox);
    f("CheckOrderNumber", CheckOrderNumber);
    f("ShiftNumber", ShiftNumber);
    f("EmployeeName", EmployeeName);
    f("TicketUrl", TicketUrl);
    f("TicketPrintUrl", TicketPrintUrl);
  }
  // Returns a reference into this object, valid only while the object lives and its Errors is not
  // reassigned.
  const std::vector<ErrorsResponse>& getErrors() const { return Errors; }
};

// Data of MoneyOperationResponse. Unlike the check, report and shift-history Data types, it has no
// Errors list and no getErrors.
struct MoneyOperationResponseData : DataSet {
  std::optional<bool> OfflineMode;
  std::optional<bool> CashboxOfflineMode;
  std::optional<std::string> DateTime;
  std::optional<double> Sum;
  std::optional<CashboxParameters> Cashbox;

  template <class F>
  void fields(F&& f) {
    f("OfflineMode", OfflineMode);
    f("CashboxOfflineMode", CashboxOfflineMode);
    f("DateTime", DateTime);
    f("Sum", Sum);
    f("Cashbox", Cashbox);
  }
};

// One element of OperationTypeSummaryApiModel's list of sums per Type.
struct PaymentsByTypesApiModel : DataSet {
  std::optional<double> Sum;
  std::optional<std::int64_t> Type;

  template <class F>
  void fields(F&& f) {
    f("Sum", Sum);
    f("Type", Type);
  }
};

// Summary used four times in ZXReportResponseData: as Sell, Buy, ReturnSell and ReturnBuy.
struct OperationTypeSummaryApiModel : DataSet {
  std::vector<webkassa::PaymentsByTypesApiModel> PaymentsByTypes;
  std::optional<double> Discount;
  std::optional<double> Markup;
  std::optional<double> Taken;
  std::optional<double> Change;
  std::optional<std::int64_t> Count;
  std::optional<double> VAT;

  template <class F>
  void fields(F&& f) {
    // The key is PaymentsByTypesApiModel, not the member name PaymentsByTypes, so the list is read
    // and written under that key.
    f("PaymentsByTypesApiModel", PaymentsByTypes);
    f("Discount", Discount);
    f("Markup", Markup);
    f("Taken", Taken);
    f("Change", Change);
    f("Count", Count);
    f("VAT", VAT);
  }
};

// Four optional amounts, used as StartNonNullable and EndNonNullable in ZXReportResponseData; each
// of the four may still be unset.
struct NonNullableType : DataSet {
  std::optional<double> Sell;
  std::optional<double> Buy;
  std::optional<double> ReturnSell;
  std::optional<double> ReturnBuy;

  template <class F>
  void fields(F&& f) {
    f("Sell", Sell);
    f("Buy", Buy);
    f("ReturnSell", ReturnSell);
    f("ReturnBuy", ReturnBuy);
  }
};

// Data of ZXReportResponse, with its own Errors list returned by getErrors. The summaries, the two
// NonNullable members and Ofd are each an optional nested object.
struct ZXReportResponseData : DataSet {
  std::vector<ErrorsResponse> Errors;
  std::optional<std::int64_t> ReportNumber;
  std::optional<std::string> TaxPayerName;
  std::optional<std::string> TaxPayerIN;
  std::optional<bool> TaxPayerVAT;
  std::optional<std::string> TaxPayerVATSeria;
  std::optional<std::string> TaxPayerVATNumber;
  std::optional<std::string> CashboxSN;
  // CashboxIN is an integer, whereas CashboxSN, CashboxRN and TaxPayerIN are texts.
  std::optional<std::int64_t> CashboxIN;
  std::optional<std::string> CashboxRN;
  // The three time members are kept as the service's texts; nothing here parses them.
  std::optional<std::string> StartOn;
  std::optional<std::string> ReportOn;
  std::optional<std::string> CloseOn;
  std::optional<std::int64_t> CashierCode;
  std::optional<std::int64_t> ShiftNumber;
  std::optional<std::int64_t> DocumentCount;
  std::optional<double> PutMoneySum;
  std::optional<double> TakeMoneySum;
  std::optional<std::int64_t> ControlSum;
  std::optional<bool> OfflineMode;
  std::optional<bool> CashboxOfflineMode;
  std::optional<double> SumInCashbox;
  std::optional<OperationTypeSummaryApiModel> Sell;
  std::optional<OperationTypeSummaryApiModel> Buy;
  std::optional<OperationTypeSummaryApiModel> ReturnSell;
  std::optional<OperationTypeSummaryApiModel> ReturnBuy;
  std::optional<NonNullableType> StartNonNullable;
  std::optional<NonNullableType> EndNonNullable;
  std::optional<OfdInformation> Ofd;

  template <class F>
  void fields(F&& f) {
    f("Errors", Errors);
    f("ReportNumber", ReportNumber);
    f("TaxPayerName", TaxPayerName);
    f("TaxPayerIN", TaxPayerIN);
    f("TaxPayerVAT", TaxPayerVAT);
    f("TaxPayerVATSeria", TaxPayerVATSeria);
    f("TaxPayerVATNumber", TaxPayerVATNumber);
    f("CashboxSN", CashboxSN);
    f("CashboxIN", CashboxIN);
    f("CashboxRN", CashboxRN);
    f("StartOn", StartOn);
    f("ReportOn", ReportOn);
    f("CloseOn", CloseOn);
    f("CashierCode", CashierCode);
    f("ShiftNumber", ShiftNumber);
    f("DocumentCount", DocumentCount);
    f("PutMoneySum", PutMoneySum);
    f("TakeMoneySum", TakeMoneySum);
    f("ControlSum", ControlSum);
    f("OfflineMode", OfflineMode);
    f("CashboxOfflineMode", CashboxOfflineMode);
    f("SumInCashbox", SumInCashbox);
    f("Sell", Sell);
    f("Buy", Buy);
    f("ReturnSell", ReturnSell);
    f("ReturnBuy", ReturnBuy);
    f("StartNonNullable", StartNonNullable);
    f("EndNonNullable", EndNonNullable);
    f("Ofd", Ofd);
  }
  const std::vector<ErrorsResponse>& getErrors() const { return Errors; }
};

// One element of ShiftHistoryResponseData's Shifts list; OpenDate and CloseDate stay texts as
// sent.
struct ShiftsType : DataSet {
  std::optional<std::int64_t> ShiftNumber;
  std::optional<std::string> OpenDate;
  std::optional<std::string> CloseDate;

  template <class F>
  void fields(F&& f) {
    f("ShiftNumber", ShiftNumber);
    f("OpenDate", OpenDate);
    f("CloseDate", CloseDate);
  }
};

// Data of ShiftHistoryResponse. The page members sit beside an inner Errors list, which getErrors
// returns.
struct ShiftHistoryResponseData : DataSet {
  std::vector<ErrorsResponse> Errors;
  std::optional<std::string> CashboxUniqueNumber;
  std::optional<std::int64_t> Skip;
  std::optional<std::int64_t> Take;
  std::optional<std::int64_t> Total;
  std::vector<ShiftsType> Shifts;

  template <class F>
  void fields(F&& f) {
    f("Errors", Errors);
    f("CashboxUniqueNumber", CashboxUniqueNumber);
    f("Skip", Skip);
    f("Take", Take);
    f("Total", Total);
    f("Shifts", Shifts);
  }
  const std::vector<ErrorsResponse>& getErrors() const { return Errors; }
};

// A reply with nothing but Errors and no Data member.
struct OutputMessage : DataSet {
  std::vector<ErrorsResponse> Errors;

  template <class F>
  void fields(F&& f) {
    f("Errors", Errors);
  }
  const std::vector<ErrorsResponse>& getErrors() const { return Errors; }
};

// TokenResponse and the four envelopes below pair an outer Errors list with an optional Data
// object. getErrors on an envelope returns only that outer list, never Data's own Errors.
struct TokenResponse : DataSet {
  std::vector<ErrorsResponse> Errors;
  std::optional<TokenResponseData> Data;

  template <class F>
  void fields(F&& f) {
    f("Errors", Errors);
    // Only Data is given omitWhenUnset; Errors is passed to f like any other member.
    f("Data", Data, omitWhenUnset);
  }
  const std::vector<ErrorsResponse>& getErrors() const { return Errors; }
};

// Errors may sit in getErrors() or, when Data is set, in Data->getErrors(); the two lists are
// separate.
struct CheckOperationResponse : DataSet {
  std::vector<ErrorsResponse> Errors;
  std::optional<CheckOperationResponseData> Data;

  template <class F>
  void fields(F&& f) {
    f("Errors", Errors);
    f("Data", Data, omitWhenUnset);
  }
  const std::vector<ErrorsResponse>& getErrors() const { return Errors; }
};

// Its Data type has no Errors of its own, so this getErrors is the only error list.
struct MoneyOperationResponse : DataSet {
  std::vector<ErrorsResponse> Errors;
  std::optional<MoneyOperationResponseData> Data;

  template <class F>
  void fields(F&& f) {
    f("Errors", Errors);
    f("Data", Data, omitWhenUnset);
  }
  const std::vector<ErrorsResponse>& getErrors() const { return Errors; }
};

// Envelope for ZXReportResponseData, which carries its own Errors list as well.
struct ZXReportResponse : DataSet {
  std::vector<ErrorsResponse> Errors;
  std::optional<ZXReportResponseData> Data;

  template <class F>
  void fields(F&& f) {
    f("Errors", Errors);
    f("Data", Data, omitWhenUnset);
  }
  const std::vector<ErrorsResponse>& getErrors() const { return Errors; }
};

// Envelope for ShiftHistoryResponseData, which carries its own Errors list as well.
struct ShiftHistoryResponse : DataSet {
  std::vector<ErrorsResponse> Errors;
  std::optional<ShiftHistoryResponseData> Data;

  template <class F>
  void fields(F&& f) {
    f("Errors", Errors);
    f("Data", Data, omitWhenUnset);
  }
  const std::vector<ErrorsResponse>& getErrors() const { return Errors; }
};
}  // namespace pelmo::webkassa
