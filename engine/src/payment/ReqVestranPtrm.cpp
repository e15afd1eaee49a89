/*
 * Drives the card terminal through Vestran. approve and cancel check the request and build an
 * ordered list of code/value fields. trade logs the request row, checks the stored transaction,
 * runs Vestran::exchange, logs the reply and hands it to fillResult, which maps the reply codes
 * into the VAN result map and decides approval. The helpers trim ASCII blanks, read integers
 * leniently, read amounts strictly, and count or split UTF-8 text by code points rather than
 * bytes.
 */
#include "payment/ReqVestranPtrm.h"

#include <charconv>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "Database/BusinessLogic/ApprovalBL.h"
#include "Util/Log.h"
#include "pelmo/ApiException.h"

namespace pelmo::payment {
namespace {

constexpr const char* kTag = "ReqVestranPtrm";

// The reply codes, in the order they are read and logged.
const std::vector<std::string> kReplyCodes = {"0073", "0091", "0101", "0064", "0063",
                                              "0051", "0065", "0036", "0035", "0019",
                                              "0015", "0039", "0033", "0075"};

// Strips ASCII whitespace from both ends and returns a copy; blank input gives "".
std::string trimmed(std::string_view text) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// Returns 0 for empty, non-numeric, partly numeric ("12a"), signed with a plus, or out-of-range
// text. An empty 0064 therefore gives a total of 0.
std::int64_t integerOf(const std::string& text) {
  const std::string t = trimmed(text);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || error != std::errc() || end != t.data() + t.size()) return 0;
  return value;
}

// The first `count` characters (UTF-8 code points) and the rest.
std::pair<std::string, std::string> splitAt(const std::string& text, std::size_t count) {
  // Each step moves past one lead byte and then skips continuation bytes (10xxxxxx), so the split
  // falls on a code-point boundary. For example, ("0200ACQUIRER", 4) gives "0200" and "ACQUIRER";
  // text shorter than count gives the whole text and "".
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size() && seen < count; ++seen) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return {text.substr(0, at), text.substr(at)};
}

std::size_t characters(const std::string& text) {
  std::size_t n = 0;
  // Counts the bytes that are not continuation bytes, which for valid UTF-8 is the number of code
  // points.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// The request's amount as a whole number, fraction dropped.
std::string wholeAmount(const Json& request) {
  // A JSON number or a fully numeric string is accepted; a missing key, another type or any
  // trailing text throws invalid_argument. trunc cuts toward zero, so 150.7 becomes "150" and -2.5
  // becomes "-2". Infinity and NaN are refused.
  const auto found = request.find("amount");
  double amount = 0;
  if (found != request.end() && found->is_number()) {
    amount = found->get<double>();
  } else if (found != request.end() && found->is_string()) {
    const std::string text = trimmed(found->get<std::string>());
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), amount);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
      throw std::invalid_argument("The amount \"" + text + "\" is not a number");
  } else {
    throw std::invalid_argument("The card payment has no amount");
  }
  if (!std::isfinite(amount)) throw std::invalid_argument("The amount is not a finite number");
  return std::to_string(static_cast<std::int64_t>(std::trunc(amount)));
}

// A missing key, a non-string value and an empty string all raise the same 400 with the given
// message.
std::string textParam(const Json& request, const char* key, const char* missing) {
  const auto found = request.find(key);
  if (found == request.end() || !found->is_string() || found->get<std::string>().empty())
    throw ApiException(400, missing);
  return found->get<std::string>();
}

}  // namespace

ReqVestranPtrm& ReqVestranPtrm::instance() {
  static auto* driver = new ReqVestranPtrm();
  return *driver;
}

asio::awaitable<bool> ReqVestranPtrm::approve(std::string tranNo, Json request, Json& result) {
  // Sent in this order; wholeAmount can throw here, before any log row is written.
  Vestran::Fields fields = {{"0062", "0101"},
                            {"0021", "01"},
                            {"0064", wholeAmount(request)},
                            {"0094", "00"},
                            {"0058", "2"}};
  co_return co_await trade(std::move(tranNo), "Approve", std::move(fields), result);
}

asio::awaitable<bool> ReqVestranPtrm::cancel(std::string tranNo, Json request, Json& result) {
  // Both checks run before any telegram or log row, so a 400 leaves nothing behind.
  const std::string approvalNo = textParam(request, "approvalNo", "Missing approval no");
  const std::string approvalDate = textParam(request, "approvalDate", "Missing approval date");
  // Counts code points, not bytes. A 7-character date such as "2026121" is reported with the same
  // message as a missing one.
  if (characters(approvalDate) < 8) throw ApiException(400, "Missing approval date");
  // 0071 gets the first 8 code points of the approval date, so "20261214093000" becomes
  // "20261214".
  Vestran::Fields fields = {
      {"0062", "2101"}, {"0021", "01"},       {"0064", wholeAmount(request)},
      {"0094", "00"},   {"0065", approvalNo}, {"0071", splitAt(approvalDate, 8).first},
      {"0058", "2"}};
  co_return co_await trade(std::move(tranNo), "Cancel", std::move(fields), result);
}

asio::awaitable<bool> ReqVestranPtrm::trade(std::string tranNo, std::string label,
                                            Vestran::Fields fields, Json& result) {
  // The request row, type "0", is written first, so when the exchange fails it is the only row
  // left.
  _logVanMessage(tranNo, "0", label, fields);
  // Only now: the marker's flush ran beside the request row's.
  requireStoredTransaction(tranNo);
  const Vestran::Exchange done =
      co_await Vestran::exchange(std::move(fields), kReplyCodes, port_, kTimeoutSeconds);
  // A result of 0 or below is a failed exchange. The reply is neither logged nor read, so the
  // result map stays as it was and the caller gets "Error (n)" with the library's code.
  if (done.result <= 0) throw ApiException(500, "Error (" + std::to_string(done.result) + ")");
  _logVanMessage(tranNo, "1", label, done.reply);
  co_return fillResult(done.reply, result);
}

bool ReqVestranPtrm::fillResult(const Vestran::Fields& reply, Json& result) {
  // Lookup by code; if a code repeats, the map keeps its first occurrence.
  std::map<std::string, std::string> field(reply.begin(), reply.end());
  const auto at = [&](const char* code) {
    auto found = field.find(code);
    // An absent code reads as "".
    return found == field.end() ? std::string() : found->second;
  };
  result["vanCode"] = kVanCode;
  result["cardNo"] = at("0091");
  result["vanResMsg"] = trimmed(at("0101"));
  const std::int64_t total = integerOf(at("0064"));
  const std::int64_t tax = integerOf(at("0063"));
  const std::int64_t charge = integerOf(at("0051"));
  result["totalAmount"] = total;
  // For example, a total of 150, a tax of 13 and a charge of 0 give 137. An empty total with a tax
  // of 3 and a charge of 2 gives -5.
  result["amount"] = total - tax - charge;
  result["tax"] = tax;
  result["gratuity"] = charge;
  result["appNo"] = trimmed(at("0065"));
  // The date field followed by the time field.
  result["appDate"] = at("0036") + at("0035");
  result["appDatePriPtn"] = at("0036") + at("0035");
  result["appSeqNo"] = at("0019");
  result["companyNo"] = trimmed(at("0015"));
  // Text of up to 4 code points fills both keys, so "0100" gives "0100" twice. Longer text splits
  // after 4 code points, so "0300KOREAN_BANK" gives "0300" and "KOREAN_BANK".
  const auto codeAndName = [&](const std::string& text, const char* codeKey, const char* nameKey) {
    if (characters(text) <= 4) {
      result[codeKey] = text;
      result[nameKey] = text;
    } else {
      auto [code, name] = splitAt(text, 4);
      result[codeKey] = code;
      result[nameKey] = name;
    }
  };
  codeAndName(at("0039"), "ctCode", "ctName");
  codeAndName(at("0033"), "aqCode", "aqName");
  // ctName has just been set above, so cardName copies it; in the approval test that is "0100".
  result["cardName"] = result.contains("ctName") ? result["ctName"] : result["aqName"];
  result["inmn"] = "00";
  result["vanPrintMsg"] = trimmed(at("0075"));
  // Approved only when 0073 is exactly "00", untrimmed. An absent 0073 reads as "" and counts as a
  // decline, while the map is still filled.
  return at("0073") == "00";
}

void ReqVestranPtrm::_logVanMessage(const std::string& tranNo, const std::string& type,
                                    const std::string& label, const Vestran::Fields& fields) {
  // One "NAME (code) = value" line per field, separated by newlines with none at the end. An empty
  // value still gets its line.
  std::string text = "[Vestran][" + label + "]";
  bool first = true;
  for (const auto& [code, value] : fields) {
    if (!first) text += '\n';
    first = false;
    text += _keyName(code) + " (" + code + ") = " + value;
  }
  try {
    entity::ApprovalSrLog row = ApprovalBL::instance().getNewApprovalSrLog();
    row.approvalTransactionNumber = tranNo;
    row.srType = type;
    row.logData = std::move(text);
    // The access object scrubs the card data before the row is written. The request is
    // stored before the terminal sees it; the reply goes with the transaction's end row,
    // which the platform writes as soon as the reply is delivered, before the payment is
    // recorded (and on its own right after this piece of work, should no row follow).
    if (type == "0")
      ApprovalBL::instance().insertApprovalSrLog(std::move(row));
    else
      ApprovalBL::instance().holdApprovalSrLog(std::move(row));
  } catch (const std::exception& error) {
    // The telegram log must never fail the payment it describes.
    Log::e(kTag, std::string("Cannot write the send/receive log: ") + error.what());
  }
}

std::string ReqVestranPtrm::_keyName(std::string_view code) {
  // Names for logging only, looked up by code; codes not listed here are logged as UNKNOWN.
  static const std::map<std::string_view, std::string_view> kNames = {
      {"0015", "TELE_FRANCHISE_ID"},
      {"0019", "TELE_TRADE_UNIQUE_ID"},
      {"0021", "TELE_TRADE_SEPARATE_CODE"},
      {"0029", "TELE_TERMINAL_NUMBER"},
      {"0033", "TELE_PURCHASE"},
      {"0035", "TELE_SALES_TIME"},
      {"0036", "TELE_SALES_DATE"},
      {"0039", "TELE_ISSUE"},
      {"0051", "TELE_SERVICE_CHARGE"},
      {"0058", "TELE_SIGN_SET"},
      {"0062", "TELE_SERVICE_TYPE"},
      {"0063", "TELE_TAX"},
      {"0064", "TELE_APPROVAL_AMOUNT"},
      {"0065", "TELE_APPROVAL_ID"},
      {"0071", "TELE_BASE_TRADE_DATE"},
      {"0073", "TELE_RESPONSE_CODE"},
      {"0075", "TELE_PRINT_MSG"},
      {"0091", "TELE_CARD_NUMBER"},
      {"0094", "TELE_INSTALLMENT_PERIOD_USED_CHECK"},
      {"0101", "TELE_DISPLAY_MSG"},
  };
  auto found = kNames.find(code);
  return std::string(found == kNames.end() ? "UNKNOWN" : found->second);
}

}  // namespace pelmo::payment
