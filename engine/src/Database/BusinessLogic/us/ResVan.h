// The terminal result record: what a payment executor (card terminal, cash-receipt issue,
// QR, own pay service) answered for one approval or cancellation, before anything is
// stored. The payment-line code reads it field by field into the payment and detail rows.
//
// It also owns the reply-details text `vanResMsg` kept on the detail row: pairs
// "key=value;" of the eight details batchId, rrn, currencyCode, secureReference,
// transactionFee, aid, resCode, authorizedAmount, in that order, each present only when
// its field is set. Values are written unescaped, so a value holding ";" is cut there on
// reading; the text format is shared with stored rows and cannot change.
//
// A plain mutable value owned by the payment flow for one payment. `fromMap` throws
// std::invalid_argument when a text key holds a non-text value (fields read before it
// keep their new values); nothing else throws.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "pelmo/Json.h"

namespace pelmo {

class ResVan {
 public:
  using Text = std::optional<std::string>;

  Text transactionNo = "";
  Text paymentMethodCode = "";
  Text appType = "";
  Text appNo = "";
  Text orderNo = "";
  Text appDate = "";
  Text appDatePriPtn = "";
  Text yyyymm = "";
  Text inmm = "";
  Text cardName = "";
  Text cardNo = "";
  Text ctCode = "";
  Text ctName = "";
  Text aqCode = "";
  Text aqName = "";
  Text companyNo = "";
  double requestedAmount = 0;
  double amount = 0;
  double taxExempt = 0;
  double tax = 0;
  double gratuity = 0;
  double gratuityTax = 0;
  Text trType = "";
  Text trCode = "";
  Text idStr = "";
  Text iin = "";
  std::int64_t cardReadType = 1;
  Text issueType = "";
  Text vanResMsg = "";
  Text vanPrintMsg = "";
  Text batchId;
  Text stan;
  Text rrn;
  Text currencyCode;
  Text secureReference;
  Text transactionFee;
  Text aid;
  Text resCode;
  Text authorizedAmount;
  Text transactionId;
  Text tokenId;
  Text userAddress;
  Text exchangeDateIndex;
  Text exchangeRate;
  Text exchangeAmount;
  Text tokenAmount;

  // Fills the record from a VAN result map (absent text keys become none; transactionNo,
  // requestedAmount, taxExempt and iin are left alone) and rebuilds `vanResMsg`.
  void fromMap(const Json& map);
  // Rebuilds `vanResMsg` from the eight reply details.
  void setVanResMsg();
  // Clears the record for the next payment: texts empty, except transactionNo none and
  // issueType "99"; amounts 0; cardReadType 1; the sixteen reply details none.
  void reset();

  // The map's "cardReadType" as an integer; 1 when absent or unreadable.
  static std::int64_t intValue(const Json& map);
  // The map's number under the key; 0 when absent or unreadable.
  static double doubleValue(const Json& map, std::string_view key);

  // The value of one key of a reply-details text (exact, case-sensitive key match); none
  // for none or when the key is missing.
  static std::optional<std::string> parseVanResMsg(const Text& text, std::string_view key);
  // Every pair of a reply-details text; a repeated key keeps its later value.
  static std::map<std::string, std::string> parseVanResMsgToMap(const Text& text);
};

}  // namespace pelmo
