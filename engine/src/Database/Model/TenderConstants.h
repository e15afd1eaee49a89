// The fixed vocabulary of payments: the tender sections, the approval types with their report
// signs, the cash-receipt identity types, and the tests and receipt texts built on them.
//
// Sections and approval types are constant table entries; callers compare entries by
// identity (address). Every code comparison is exact text equality and an unset code matches
// nothing, except getSection, which reads an unset code as cash.
//
// The report tests take the terminal setting "include SR sales result" from their caller, and
// the receipt texts take the receipt-language terms as a lookup (term number to text, none
// when missing; the lookup itself throws while no terms are loaded). Constant data and pure
// functions otherwise; any thread. getReceiptTitle throws std::out_of_range naming a missing
// term it needs.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelmo::entity {
struct SalesAccountHistory;
}

namespace pelmo {

using TenderCode = std::optional<std::string_view>;

struct TenderConstants_Section {
  std::string_view paymentSectionCode;
  int receiptTermNumber;
  std::string_view sectionName;
  bool cashYn;

  // The 35 sections, in the order the reports walk them.
  static const std::array<TenderConstants_Section, 35>& values();
  // The section of a payment section or payment method code: the entry with that code; else,
  // for codes of 3 or more characters, a third character "C" gives cash and "B" card; else a
  // code beginning "KRC" gives cash and any other code card. Unset gives cash.
  static const TenderConstants_Section& getSection(TenderCode code);
  // The "001" and "002" entries.
  static const TenderConstants_Section& cash();
  static const TenderConstants_Section& card();

  // Whether getSection of this entry's code is the "001" entry ("050" and "KRC204" are not,
  // whatever their cashYn).
  bool isCash() const;
  // Whether this is one of the 15 card entries.
  bool isCard() const;
};

struct TenderConstants_APRVL_TP_CD {
  std::string_view approvalTypeCode;
  int firstSign;
  int secondSign;

  static const std::array<TenderConstants_APRVL_TP_CD, 11>& values();
  // The entry of an approval type code, or nullptr.
  static const TenderConstants_APRVL_TP_CD* getType(TenderCode code);
};

// The identity of a cash receipt, stored as its letter code in a payment line.
class TenderConstants_CASH_RECPT_ID_TP_CD {
 public:
  static const TenderConstants_CASH_RECPT_ID_TP_CD CASH;                // "C"
  static const TenderConstants_CASH_RECPT_ID_TP_CD CARD;                // "CC"
  static const TenderConstants_CASH_RECPT_ID_TP_CD CASH_RECEIPT_CARD;   // "CRC"
  static const TenderConstants_CASH_RECPT_ID_TP_CD CASH_RECEIPT_ID;     // "CRI"
  static const TenderConstants_CASH_RECPT_ID_TP_CD GC;                  // "GC"
  static const TenderConstants_CASH_RECPT_ID_TP_CD BC;                  // "BC"
  static const TenderConstants_CASH_RECPT_ID_TP_CD VOLUNTARILY_ISSUED;  // "VI"

  // The seven values by position.
  static const std::array<const TenderConstants_CASH_RECPT_ID_TP_CD*, 7>& values();

  int position() const { return position_; }
  std::string_view code() const { return code_; }
  std::string_view name() const { return name_; }
  // "TenderConstants_CASH_RECPT_ID_TP_CD." followed by the name.
  std::string toString() const;

  bool operator==(const TenderConstants_CASH_RECPT_ID_TP_CD& other) const {
    return position_ == other.position_;
  }

 private:
  constexpr TenderConstants_CASH_RECPT_ID_TP_CD(int position, std::string_view code,
                                                std::string_view name)
      : position_(position), code_(code), name_(name) {}
  int position_;
  std::string_view code_;
  std::string_view name_;
};

struct ExtTenderConstants_CASH_RECPT_ID_TP_CD {
  // Whether the letter code of `type` is `code`.
  static bool equals(const TenderConstants_CASH_RECPT_ID_TP_CD& type, TenderCode code);
};

class TenderConstants {
 public:
  // Receipt-language term number to text; none when the term is missing.
  using ReceiptTerms = std::function<std::optional<std::string>(int)>;

  static bool isCash(TenderCode paymentSectionCode);
  static bool isCanceled(TenderCode approvalTypeCode);
  // The cancelling counterpart: "1"<->"2", "3"<->"4", "6"<->"7", "11"<->"12"; else none.
  static std::optional<std::string_view> getCancelAppTypeCode(TenderCode approvalTypeCode);
  static bool isQRPay(TenderCode paymentCode);
  static bool isHalykQR(TenderCode paymentCode);
  static bool isBrimsoPay(TenderCode paymentCode);

  // Whether the reports count the line as cancelled: types "2" and "4", and "7" when the
  // terminal includes SR sales results.
  static bool isCanceledForReport(const entity::SalesAccountHistory& payment,
                                  bool includeSrSalesResult);
  // Whether the reports include the line in the sales results: types "6" and "7" only when
  // the terminal includes SR sales results, every other type always.
  static bool includeSalesResult(const entity::SalesAccountHistory& payment,
                                 bool includeSrSalesResult);

  // The receipt text of a cash-receipt purpose ("simple_receipt", "voluntarily_issued"); any
  // other name unchanged; none when the term is missing.
  static std::optional<std::string> getPurchaseName(std::string_view name,
                                                    const ReceiptTerms& terms);
  // The receipt title of a payment line: empty for non-cash sections.
  static std::string getReceiptTitle(const entity::SalesAccountHistory& payment,
                                     const ReceiptTerms& terms);
};

}  // namespace pelmo
