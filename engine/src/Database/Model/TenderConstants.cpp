/*
 * Holds the payment tables as constexpr arrays and answers code questions by exact text match
 * against them. Sections and approval types are found by linear search and returned as references
 * or pointers into those arrays, so callers can compare results by address, as isCash does. The
 * cash-receipt identity types are seven static objects, listed by values(). The receipt texts read
 * terms through the caller's lookup, and getReceiptTitle turns a missing term into
 * std::out_of_range.
 */
#include "Database/Model/TenderConstants.h"

#include <algorithm>
#include <stdexcept>

#include "Database/Entity/SalesAccountHistory.h"

namespace pelmo {

namespace {

// getSection returns the first entry whose code matches, in this order. Several codes share a
// receipt term number, and only "001", "050" and "KRC204" have cashYn set.
constexpr std::array<TenderConstants_Section, 35> kSections = {{
    {"000", 1598, "Tender", false},
    {"001", 1584, "Cash", true},
    {"002", 5198, "Card", false},
    {"003", 1586, "Check", false},
    {"004", 9186, "Union Pay", false},
    {"005", 9310, "Mobile Pay", false},
    {"006", 9469, "KiwiPG", false},
    {"007", 9563, "Authorization", false},
    {"008", 9563, "Authorization Confirmation", false},
    {"009", 9479, "Purchase Return", false},
    {"050", 1584, "Cash", true},
    {"051", 9421, "Bank Card", false},
    {"052", 9419, "Credit Payment", false},
    {"053", 9420, "Payment Packaging", false},
    {"100", 5198, "DUMMY", false},
    {"101", 5198, "NICE", false},
    {"102", 5198, "KSNET", false},
    {"103", 5198, "KICC", false},
    {"104", 5198, "FDIK", false},
    {"105", 5198, "KCP", false},
    {"106", 5198, "JTNET", false},
    {"107", 5198, "KOVAN", false},
    {"108", 5198, "KOCES", false},
    {"200", 9505, "Manual Payment", false},
    {"201", 9529, "Coupon", false},
    {"202", 5198, "KAZCRM", false},
    {"203", 5198, "KIWIPG", false},
    {"204", 5198, "EX_PAY", false},
    {"205", 5198, "EASY_CARD", false},
    {"206", 5198, "COMBINED_PAY", false},
    {"400", 5198, "OPEN_WAY", false},
    {"KZB402", 5198, "OPEN_WAY_BCC", false},
    {"KRC204", 1584, "Cash", true},
    {"KZB201", 5198, "QRPay", false},
    {"KRY201", 5198, "BrimsoPay", false},
}};

// isCard checks membership in this list rather than anything stored in a section entry, so a code
// that getSection maps to card is not a card here unless it is listed.
constexpr std::array<std::string_view, 15> kCardCodes = {"002", "051", "100", "101", "102",
                                                         "103", "104", "105", "106", "107",
                                                         "108", "204", "205", "400", "KZB402"};

// Signs per approval type: "8" and "9" carry 0 in both columns, and "11" and "12" carry opposite
// signs in their two columns.
constexpr std::array<TenderConstants_APRVL_TP_CD, 11> kApprovalTypes = {{
    {"1", 1, 1},
    {"2", -1, -1},
    {"3", 1, 1},
    {"4", -1, -1},
    {"5", -1, -1},
    {"6", 1, 1},
    {"7", -1, -1},
    {"8", 0, 0},
    {"9", 0, 0},
    {"11", -1, 1},
    {"12", 1, -1},
}};

// An unset code equals nothing, so every test built on this returns false for it.
bool is(TenderCode code, std::string_view value) {
  return code && *code == value;
}

// Folds over the listed values with ||, stopping at the first match.
template <class... Values>
bool isAny(TenderCode code, Values... values) {
  return (is(code, values) || ...);
}

// Turns a missing term into std::out_of_range naming its number, so a title is never built with a
// gap.
std::string term(const TenderConstants::ReceiptTerms& terms, int number) {
  std::optional<std::string> text = terms(number);
  if (!text) throw std::out_of_range("Receipt term " + std::to_string(number) + " is missing");
  return *text;
}

}  // namespace

const std::array<TenderConstants_Section, 35>& TenderConstants_Section::values() {
  return kSections;
}

const TenderConstants_Section& TenderConstants_Section::cash() {
  return kSections[1];
}
const TenderConstants_Section& TenderConstants_Section::card() {
  return kSections[2];
}

// Traces: "001" is found in the table. An unlisted "XYC9" has 'C' as its third character and gives
// cash, while "ABB1" gives card. A short code such as "9" falls through to the last line and gives
// card.
const TenderConstants_Section& TenderConstants_Section::getSection(TenderCode code) {
  if (!code) return cash();
  for (const TenderConstants_Section& section : kSections)
    if (section.paymentSectionCode == *code) return section;
  if (code->size() >= 3) {
    if ((*code)[2] == 'C') return cash();
    if ((*code)[2] == 'B') return card();
  }
  return code->starts_with("KRC") ? cash() : card();
}

// Compares addresses, so only the "001" entry itself counts. "050" and "KRC204" are found as their
// own entries and give false, despite cashYn.
bool TenderConstants_Section::isCash() const {
  return &getSection(paymentSectionCode) == &cash();
}

// True for the 15 listed codes only.
bool TenderConstants_Section::isCard() const {
  return std::find(kCardCodes.begin(), kCardCodes.end(), paymentSectionCode) != kCardCodes.end();
}

const std::array<TenderConstants_APRVL_TP_CD, 11>& TenderConstants_APRVL_TP_CD::values() {
  return kApprovalTypes;
}

// Gives nullptr for both an unset code and an unknown one, so callers must check before use.
const TenderConstants_APRVL_TP_CD* TenderConstants_APRVL_TP_CD::getType(TenderCode code) {
  if (!code) return nullptr;
  for (const TenderConstants_APRVL_TP_CD& type : kApprovalTypes)
    if (type.approvalTypeCode == *code) return &type;
  return nullptr;
}

// Positions 0 to 6 follow the order of values(), and operator== compares positions only.
const TenderConstants_CASH_RECPT_ID_TP_CD TenderConstants_CASH_RECPT_ID_TP_CD::CASH{0, "C", "CASH"};
const TenderConstants_CASH_RECPT_ID_TP_CD TenderConstants_CASH_RECPT_ID_TP_CD::CARD{1, "CC",
                                                                                    "CARD"};
const TenderConstants_CASH_RECPT_ID_TP_CD TenderConstants_CASH_RECPT_ID_TP_CD::CASH_RECEIPT_CARD{
    2, "CRC", "CASH_RECEIPT_CARD"};
const TenderConstants_CASH_RECPT_ID_TP_CD TenderConstants_CASH_RECPT_ID_TP_CD::CASH_RECEIPT_ID{
    3, "CRI", "CASH_RECEIPT_ID"};
const TenderConstants_CASH_RECPT_ID_TP_CD TenderConstants_CASH_RECPT_ID_TP_CD::GC{4, "GC", "GC"};
const TenderConstants_CASH_RECPT_ID_TP_CD TenderConstants_CASH_RECPT_ID_TP_CD::BC{5, "BC", "BC"};
const TenderConstants_CASH_RECPT_ID_TP_CD TenderConstants_CASH_RECPT_ID_TP_CD::VOLUNTARILY_ISSUED{
    6, "VI", "VOLUNTARILY_ISSUED"};

// Built once on first call; it holds the addresses of the statics above, so identity comparisons
// keep working.
const std::array<const TenderConstants_CASH_RECPT_ID_TP_CD*, 7>&
TenderConstants_CASH_RECPT_ID_TP_CD::values() {
  static const std::array<const TenderConstants_CASH_RECPT_ID_TP_CD*, 7> all = {
      &CASH, &CARD, &CASH_RECEIPT_CARD, &CASH_RECEIPT_ID, &GC, &BC, &VOLUNTARILY_ISSUED};
  return all;
}

std::string TenderConstants_CASH_RECPT_ID_TP_CD::toString() const {
  return "TenderConstants_CASH_RECPT_ID_TP_CD." + std::string(name_);
}

// Compares the type's letter code, so an unset payment code is never equal.
bool ExtTenderConstants_CASH_RECPT_ID_TP_CD::equals(const TenderConstants_CASH_RECPT_ID_TP_CD& type,
                                                    TenderCode code) {
  return is(code, type.code());
}

// Only the exact code "001" counts; unlike getSection, "050", "KRC204" and an unset code give
// false.
bool TenderConstants::isCash(TenderCode paymentSectionCode) {
  return is(paymentSectionCode, "001");
}

// "5" counts even though getCancelAppTypeCode has no pair for it, and "12" counts while its pair
// "11" does not.
bool TenderConstants::isCanceled(TenderCode approvalTypeCode) {
  return isAny(approvalTypeCode, "2", "4", "5", "7", "12");
}

// The pairs are symmetric, so applying this twice gives back the original code. "5", "8", "9" and
// an unset code give none.
std::optional<std::string_view> TenderConstants::getCancelAppTypeCode(TenderCode approvalTypeCode) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kPairs = {{
      {"1", "2"},
      {"2", "1"},
      {"3", "4"},
      {"4", "3"},
      {"6", "7"},
      {"7", "6"},
      {"11", "12"},
      {"12", "11"},
  }};
  for (const auto& [type, counterpart] : kPairs)
    if (is(approvalTypeCode, type)) return counterpart;
  return std::nullopt;
}

bool TenderConstants::isQRPay(TenderCode paymentCode) {
  return isAny(paymentCode, "KZB201", "KZB202");
}
bool TenderConstants::isHalykQR(TenderCode paymentCode) {
  return is(paymentCode, "KZB203");
}
bool TenderConstants::isBrimsoPay(TenderCode paymentCode) {
  return is(paymentCode, "KRY201");
}

// "7" follows the terminal setting, while "6" is never counted as cancelled here.
bool TenderConstants::isCanceledForReport(const entity::SalesAccountHistory& payment,
                                          bool includeSrSalesResult) {
  const TenderCode type = payment.approvalTypeCode;
  if (isAny(type, "2", "4")) return true;
  if (is(type, "7")) return includeSrSalesResult;
  return false;
}

// Only "6" and "7" depend on the setting; an unset type gives true.
bool TenderConstants::includeSalesResult(const entity::SalesAccountHistory& payment,
                                         bool includeSrSalesResult) {
  return isAny(payment.approvalTypeCode, "6", "7") ? includeSrSalesResult : true;
}

// Both named purposes return the lookup's result directly, so a missing term gives none instead of
// throwing.
std::optional<std::string> TenderConstants::getPurchaseName(std::string_view name,
                                                            const ReceiptTerms& terms) {
  if (name == "simple_receipt") return terms(9337);
  if (name == "voluntarily_issued") return terms(1584);
  return std::string(name);
}

// A section that getSection does not map to the "001" entry, "050" included, gives an empty title
// first. With a non-empty cash-receipt type code, the title is term 9173, plus 9144 for types "1"
// and "3" or 1100 for "2" and "4". Otherwise types "5" to "9" each pick their own terms, for
// example "6" gives term 9337 followed by term 9144 in brackets. Every other type, unset included,
// gets term 1443.
std::string TenderConstants::getReceiptTitle(const entity::SalesAccountHistory& payment,
                                             const ReceiptTerms& terms) {
  if (!TenderConstants_Section::getSection(payment.paymentSectionCode).isCash()) return {};
  const TenderCode type = payment.approvalTypeCode;
  if (payment.cashReceiptTypeCode && !payment.cashReceiptTypeCode->empty()) {
    std::string title = term(terms, 9173);
    if (isAny(type, "1", "3")) title += term(terms, 9144);
    if (isAny(type, "2", "4")) title += term(terms, 1100);
    return title;
  }
  if (is(type, "5")) return term(terms, 1766);
  if (is(type, "6")) return term(terms, 9337) + "(" + term(terms, 9144) + ")";
  if (is(type, "7")) return term(terms, 9337) + "(" + term(terms, 1100) + ")";
  if (isAny(type, "8", "9")) return term(terms, 9381);
  return term(terms, 1443);
}

}  // namespace pelmo
