/*
 * Renders fiscal-ticket and X/Z-report maps into plain-text receipts, one label-and-value line at
 * a time, with the labels taken from BaseBL's receipt-term table. MapUtils turns map values into
 * text and reads the PAYMENT_LIST and IS_COPY entries. parseTicketMap and parseReportMap build on
 * MapUtils with the local line helpers, and parseReportMap hands each operation kind to
 * makeXZReportPayment. A missing term or required field throws std::runtime_error and stops the
 * whole document, while a null or absent source gives an empty string.
 */
#include "device/serviceprint/CrmPrintMap.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "Database/BusinessLogic/BaseBL.h"
#include "Util/TLog.h"

namespace pelmo::serviceprint {
namespace {

constexpr std::string_view kTag = "CrmPrintMap";
constexpr std::string_view kSeparator = "=========================\n";
constexpr std::string_view kRule = "-------------------------\n";
// The closing line of a ticket: where the buyer can check it.
constexpr std::string_view kServiceSite = "webkassa.kz";

// Throws rather than printing a blank label, so the receipt terms must be loaded before any
// rendering starts.
std::string term(std::int64_t number) {
  const auto& terms = BaseBL::receiptLang();
  auto found = terms.find(number);
  if (found == terms.end())
    throw std::runtime_error("Receipt term " + std::to_string(number) + " is missing");
  return found->second;
}

// Absent or null values throw and name the key; an empty string passes as a value.
std::string required(const Json& map, const std::string& key) {
  auto value = MapUtils::getString(map, key);
  if (!value) throw std::runtime_error("The fiscal document has no " + key);
  return *value;
}

// "label : value\n"
void line(StringBuilder& out, std::string_view label, const std::string& value) {
  out.append(label).append(" : ").append(value).append("\n");
}
// The numbered-label overload requires its field, while lineIfSet drops the whole line when the
// field is absent or null.
void line(StringBuilder& out, std::int64_t label, const Json& map, const std::string& key) {
  line(out, term(label), required(map, key));
}
void lineIfSet(StringBuilder& out, std::int64_t label, const Json& map, const std::string& key) {
  if (auto value = MapUtils::getString(map, key)) line(out, term(label), *value);
}

}  // namespace

// A map that is not an object gives nullopt. Integers print as JSON does. Floats print with 15
// significant digits, and ".0" is added when no point or exponent shows: 2.0 prints "2" and
// becomes "2.0", while 10.5 stays "10.5". Arrays and objects come back as their JSON dump.
std::optional<std::string> MapUtils::getString(const Json& map, const std::string& key) {
  if (!map.is_object()) return std::nullopt;
  auto found = map.find(key);
  if (found == map.end() || found->is_null()) return std::nullopt;
  if (found->is_string()) return found->get<std::string>();
  if (found->is_boolean()) return found->get<bool>() ? "true" : "false";
  if (found->is_number_integer()) return found->dump();
  if (found->is_number_float()) {
    std::ostringstream out;
    out.precision(15);
    out << found->get<double>();
    std::string text = out.str();
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
  }
  return found->dump();
}

// Looks only at PAYMENT_LIST, whatever its kind. A null entry still comes back engaged, which is
// why callers also check is_array.
std::optional<Json> MapUtils::getObject(const Json& map) {
  if (!map.is_object()) return std::nullopt;
  auto found = map.find("PAYMENT_LIST");
  if (found == map.end()) return std::nullopt;
  return *found;
}

// Numbers are truncated toward zero, so 0.7 reads false and 1.5 reads true. Among strings only "1"
// and "true" count as true. Any other kind, or a missing key, gives nullopt.
std::optional<bool> MapUtils::getbool(const Json& map) {
  if (!map.is_object()) return std::nullopt;
  auto found = map.find("IS_COPY");
  if (found == map.end()) return std::nullopt;
  if (found->is_boolean()) return found->get<bool>();
  if (found->is_number()) return std::trunc(found->get<double>()) != 0;
  if (found->is_string()) {
    const std::string text = found->get<std::string>();
    return text == "1" || text == "true";
  }
  return std::nullopt;
}

std::string CrmPrintMap::parseTicketMap(const std::optional<Json>& source) {
  if (!source || source->is_null()) return "";
  const Json& map = *source;
  StringBuilder out;
  const std::optional<bool> copy = MapUtils::getbool(map);
  // IS_COPY is mandatory: a missing or unreadable one throws before any text is built. A copy gets
  // an extra term line at the top.
  if (!copy) throw std::runtime_error("The fiscal document has no IS_COPY");
  if (*copy) out.append(term(9703)).append("\n");
  out.append(required(map, "STORE_NAME")).append("\n");
  line(out, 9588, map, "BRN_NUMBER");
  out.append(kSeparator);
  line(out, 9595, map, "SHIFT_NO");
  line(out, 9872, map, "CHECK_ORDER_NUMBER");
  line(out, 5375, map, "EMPLOYEE_NAME");
  line(out, 6498, map, "CHECK_NUMBER");
  out.append(required(map, "TRANSACTION_TYPE")).append("\n");
  out.append(kSeparator);
  auto items = map.find("ITEM_LIST");
  // An ITEM_LIST that is absent or not an array skips the item block. Each row must hold the name,
  // quantity, price, amount and total, and gets discount and markup lines only when those are
  // present.
  if (items != map.end() && items->is_array()) {
    for (const Json& row : *items) {
      out.append(required(row, "ITEM_PRODUCT_NAME")).append("\n");
      // With qty "2", price "500" and amount "1000", this line reads "   2  x  500     1000".
      out.append("   ").append(required(row, "ITEM_QTY")).append("  x  ");
      out.append(required(row, "ITEM_PRICE")).append("     ");
      out.append(required(row, "ITEM_AMOUNT")).append("\n");
      if (auto discount = MapUtils::getString(row, "ITEM_DISCOUNT"))
        line(out.append("   "), term(1612), *discount);
      if (auto markup = MapUtils::getString(row, "ITEM_MARKUP"))
        line(out.append("   "), term(9398), *markup);
      line(out.append("   "), term(1713), required(row, "ITEM_TOTAL_AMOUNT"));
      out.append(kRule);
    }
  }
  // When ORDER_DISCOUNT is present, its subject text becomes the label, so the subject is then
  // required too; the markup below works the same way.
  if (MapUtils::getString(map, "ORDER_DISCOUNT"))
    line(out, required(map, "ORDER_DISCOUNT_SUBJECT"), required(map, "ORDER_DISCOUNT"));
  if (MapUtils::getString(map, "ORDER_MARKUP"))
    line(out, required(map, "ORDER_MARKUP_SUBJECT"), required(map, "ORDER_MARKUP"));
  out.append(kSeparator);
  lineIfSet(out, 9421, map, "PAYMENT_CARD_AMOUNT");
  lineIfSet(out, 9419, map, "PAYMENT_CREDIT_AMOUNT");
  lineIfSet(out, 9420, map, "PAYMENT_TARE_AMOUNT");
  // The change line is printed only under a cash line; without cash, CHANGED_AMOUNT is ignored
  // even when it is set.
  if (MapUtils::getString(map, "PAYMENT_CASH_AMOUNT")) {
    line(out, 1584, map, "PAYMENT_CASH_AMOUNT");
    lineIfSet(out, 5272, map, "CHANGED_AMOUNT");
  }
  lineIfSet(out, 1612, map, "TOTAL_DISCOUNT");
  lineIfSet(out, 9398, map, "TOTAL_MARKUP");
  line(out, 1645, map, "TOTAL_AMOUNT");
  // The tax line appears only when IS_TAXFREE_STORE reads exactly "false", whether as a boolean or
  // as a string. A missing value or any other text leaves the line out; OFFLINE_MODE below is
  // tested the same way against "true".
  if (MapUtils::getString(map, "IS_TAXFREE_STORE") == "false")
    out.append(term(9873)).append(" ").append(required(map, "TAX_PERCENT")).append("% : ")
        .append(required(map, "TAX")).append("\n");
  out.append(kSeparator);
  line(out, 9874, map, "CHECK_NUMBER");
  line(out, 1775, map, "PAYMENT_TIME");
  out.append(required(map, "CASHBOX_ADDRESS")).append("\n");
  line(out, 9875, map, "OFD_NAME");
  line(out, 9876, map, "OFD_HOST");
  if (MapUtils::getString(map, "OFFLINE_MODE") == "true") out.append(term(9881)).append("\n");
  out.append(kSeparator);
  out.append(term(9877)).append("\n");
  line(out, "TicketUrl", required(map, "TICKET_URL"));
  line(out, 9878, map, "CASHBOX_IDENTITY_NUMBER");
  line(out, 9879, map, "CASHBOX_REGISTRATION_NUMBER");
  line(out, 9880, map, "CASHBOX_UNIQUE_NUMBER");
  out.append(kServiceSite).append("\n");
  TLog::d(kTag, "Receipt = \n" + out.toString());
  return out.toString();
}

void CrmPrintMap::makeXZReportPayment(StringBuilder& out, const Json& operation,
                                      const std::string& title) {
  const std::string gap = "        ";
  // A non-object operation, such as the null passed when an OPERATION_TYPE_ key is absent, prints
  // the title followed by two zeros.
  if (!operation.is_object()) {
    out.append(title).append(gap).append("0").append(gap).append("0\n");
    return;
  }
  out.append(title).append(gap).append(required(operation, "OPERATION_COUNT")).append(gap);
  out.append(required(operation, "OPERATION_TAKEN")).append("\n");
  const std::optional<Json> payments = MapUtils::getObject(operation);
  if (payments && payments->is_array()) {
    for (const Json& payment : *payments) {
      const std::string typeText = required(payment, "PAYMENT_TYPE");
      std::int64_t type = 0;
      // The whole PAYMENT_TYPE must parse as an integer: "2" and "-1" pass, while " 2" and "2a"
      // throw.
      const auto [end, error] =
          std::from_chars(typeText.data(), typeText.data() + typeText.size(), type);
      if (error != std::errc() || end != typeText.data() + typeText.size())
        throw std::runtime_error("The payment type \"" + typeText + "\" is not a number");
      static const std::int64_t kTitles[] = {1584, 9421, 9419, 9420};
      // Types 0 to 3 index kTitles; any other number, negative ones included, gets the same label
      // as type 1, so type 7 prints with term 9421.
      const std::int64_t label = type >= 0 && type <= 3 ? kTitles[type] : 9421;
      line(out.append("   "), term(label), required(payment, "PAYMENT_SUM"));
    }
  }
  line(out.append("   "), term(5274), required(operation, "OPERATION_TAKEN"));
  line(out.append("   "), term(5272), required(operation, "OPERATION_CHANGE"));
  line(out.append("   "), term(1612), required(operation, "OPERATION_DISCOUNT"));
  line(out.append("   "), term(9398), required(operation, "OPERATION_MARKUP"));
  line(out.append("   "), term(9600), required(operation, "OPERATION_VAT"));
}

std::string CrmPrintMap::parseReportMap(const std::optional<Json>& source) {
  if (!source || source->is_null()) return "";
  const Json& map = *source;
  StringBuilder out;
  out.append(required(map, "TAX_PAYER_NAME")).append("\n");
  line(out, 9588, map, "BRN_NUMBER");
  out.append(kSeparator);
  out.append(term(6235)).append("\n");
  line(out, "Report No.", required(map, "REPORT_NUMBER"));
  line(out, "Cashier code", required(map, "CASHIER_CODE"));
  line(out, 9499, map, "SHIFT_NO");
  // The shift's start and close times are joined by "~" and followed by a blank line.
  out.append(required(map, "START_ON")).append("~").append(required(map, "CLOSE_ON")).append("\n\n");
  // The four kinds drive three blocks in this same order: the start sums, the operations and the
  // end sums. The sum keys of every kind are required, while a missing operation block prints
  // zeros.
  const std::pair<std::int64_t, const char*> kinds[] = {
      {9405, "SELL"}, {9404, "BUY"}, {9407, "RETURN_SELL"}, {9406, "RETURN_BUY"}};
  out.append("НЕОБНУЛЯЕМАЯ СУММА НА НАЧАЛО СМЕНЫ\n");
  for (const auto& [label, kind] : kinds)
    line(out.append("   "), label, map, std::string("NON_NULLABLE_TYPE_START_") + kind);
  out.append("\n");
  out.append("Количество\n");
  for (const auto& [label, kind] : kinds) {
    auto operation = map.find(std::string("OPERATION_TYPE_") + kind);
    makeXZReportPayment(out, operation == map.end() ? Json() : *operation, term(label));
  }
  line(out, 9618, map, "PUT_MONEY_SUM");
  line(out, 9617, map, "TAKE_MONEY_SUM");
  line(out, 9611, map, "SUM_IN_CASHBOX");
  out.append("НЕОБНУЛЯЕМАЯ СУММА НА КОНЕЦ СМЕНЫ\n");
  for (const auto& [label, kind] : kinds)
    line(out.append("   "), label, map, std::string("NON_NULLABLE_TYPE_END_") + kind);
  line(out, "Контрольное значение", required(map, "CONTROL_SUM"));
  line(out, "Количество документов сформированных за смену", required(map, "DOCUMENT_COUNT"));
  line(out, "Сформировано оператором фискальных данных", required(map, "OFD_NAME"));
  out.append(kSeparator);
  line(out.append("        "), 9878, map, "CASHBOX_IN");
  line(out.append("        "), 9879, map, "CASHBOX_RN");
  line(out.append("        "), 9880, map, "CASHBOX_SN");
  out.append(kSeparator);
  out.append("        *** Конец отчета ***\n");
  TLog::d(kTag, "Report = \n" + out.toString());
  return out.toString();
}

}  // namespace pelmo::serviceprint
