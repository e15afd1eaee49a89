/*
 * Tests the tender code tables: the payment sections, the approval types and the cash-receipt
 * identity types. They also cover the fallbacks for codes outside those tables, the report rules
 * that change with a setting, and receipt titles built from a term lookup the caller supplies.
 * Each table check walks an expected list and the table's values() side by side by index, so the
 * order of the rows is part of what is tested. The payment helper builds the sales record that the
 * report and receipt functions read.
 */
#include "Database/Model/TenderConstants.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Database/Entity/SalesAccountHistory.h"

namespace pelmo {
namespace {

using Section = TenderConstants_Section;
using IdType = TenderConstants_CASH_RECPT_ID_TP_CD;

// Builds a payment record with only the given codes set. An empty code leaves its field at its
// default, so the tests can check missing section, approval type or cash-receipt type.
entity::SalesAccountHistory payment(TenderCode section, TenderCode type,
                                    TenderCode cashReceiptType = {}) {
  entity::SalesAccountHistory p;
  if (section) p.paymentSectionCode = std::string(*section);
  if (type) p.approvalTypeCode = std::string(*type);
  if (cashReceiptType) p.cashReceiptTypeCode = std::string(*cashReceiptType);
  return p;
}

TEST(TenderConstantsTest, EveryCodeIsRecognisedAndNamed) {
  // One row per section: code, term, name, cashYn, isCash of its lookup, isCard.
  struct Row {
    std::string_view code;
    int term;
    std::string_view name;
    bool cashYn, isCash, isCard;
  };
  // The rows follow the order of Section::values(), because each one is compared with the entry at
  // the same index.
  const std::vector<Row> sections = {
      {"000", 1598, "Tender", false, false, false},
      {"001", 1584, "Cash", true, true, false},
      {"002", 5198, "Card", false, false, true},
      {"003", 1586, "Check", false, false, false},
      {"004", 9186, "Union Pay", false, false, false},
      {"005", 9310, "Mobile Pay", false, false, false},
      {"006", 9469, "KiwiPG", false, false, false},
      {"007", 9563, "Authorization", false, false, false},
      {"008", 9563, "Authorization Confirmation", false, false, false},
      {"009", 9479, "Purchase Return", false, false, false},
      {"050", 1584, "Cash", true, false, false},
      {"051", 9421, "Bank Card", false, false, true},
      {"052", 9419, "Credit Payment", false, false, false},
      {"053", 9420, "Payment Packaging", false, false, false},
      {"100", 5198, "DUMMY", false, false, true},
      {"101", 5198, "NICE", false, false, true},
      {"102", 5198, "KSNET", false, false, true},
      {"103", 5198, "KICC", false, false, true},
      {"104", 5198, "FDIK", false, false, true},
      {"105", 5198, "KCP", false, false, true},
      {"106", 5198, "JTNET", false, false, true},
      {"107", 5198, "KOVAN", false, false, true},
      {"108", 5198, "KOCES", false, false, true},
      {"200", 9505, "Manual Payment", false, false, false},
      {"201", 9529, "Coupon", false, false, false},
      {"202", 5198, "KAZCRM", false, false, false},
      {"203", 5198, "KIWIPG", false, false, false},
      {"204", 5198, "EX_PAY", false, false, true},
      {"205", 5198, "EASY_CARD", false, false, true},
      {"206", 5198, "COMBINED_PAY", false, false, false},
      {"400", 5198, "OPEN_WAY", false, false, true},
      {"KZB402", 5198, "OPEN_WAY_BCC", false, false, true},
      {"KRC204", 1584, "Cash", true, false, false},
      {"KZB201", 5198, "QRPay", false, false, false},
      {"KRY201", 5198, "BrimsoPay", false, false, false},
  };
  // Asserted rather than expected, so a size mismatch stops the test before the loop indexes past
  // the end of values().
  ASSERT_EQ(Section::values().size(), sections.size());
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const Row& row = sections[i];
    const Section& entry = Section::values()[i];
    EXPECT_EQ(entry.paymentSectionCode, row.code);
    EXPECT_EQ(entry.receiptTermNumber, row.term) << row.code;
    EXPECT_EQ(entry.sectionName, row.name) << row.code;
    EXPECT_EQ(entry.cashYn, row.cashYn) << row.code;
    // Compares addresses: getSection must return the table entry itself, not a copy with equal
    // fields.
    EXPECT_EQ(&Section::getSection(row.code), &entry) << row.code;
    // The isCash column differs from cashYn. "050" and "KRC204" carry cashYn true but report
    // isCash false, so only "001" is cash by this test.
    EXPECT_EQ(Section::getSection(row.code).isCash(), row.isCash) << row.code;
    EXPECT_EQ(entry.isCard(), row.isCard) << row.code;
    // The free function agrees with the section method: only the code "001" counts as cash.
    EXPECT_EQ(TenderConstants::isCash(row.code), row.code == "001");
  }

  // Approval types: code, signs, counterpart, cancelled.
  struct Type {
    std::string_view code;
    int first, second;
    std::optional<std::string_view> counterpart;
    bool canceled;
  };
  const std::vector<Type> types = {
      {"1", 1, 1, "2", false},    {"2", -1, -1, "1", true},  {"3", 1, 1, "4", false},
      {"4", -1, -1, "3", true},   {"5", -1, -1, {}, true},   {"6", 1, 1, "7", false},
      {"7", -1, -1, "6", true},   {"8", 0, 0, {}, false},    {"9", 0, 0, {}, false},
      {"11", -1, 1, "12", false}, {"12", 1, -1, "11", true},
  };
  // Asserted for the same reason as the section table: the loop below reads values()[i].
  ASSERT_EQ(TenderConstants_APRVL_TP_CD::values().size(), types.size());
  for (std::size_t i = 0; i < types.size(); ++i) {
    const Type& t = types[i];
    const auto* entry = TenderConstants_APRVL_TP_CD::getType(t.code);
    // ASSERT stops this test on a null lookup before the dereferences below.
    ASSERT_EQ(entry, &TenderConstants_APRVL_TP_CD::values()[i]) << t.code;
    EXPECT_EQ(entry->firstSign, t.first) << t.code;
    EXPECT_EQ(entry->secondSign, t.second) << t.code;
    // Counterparts run in pairs, such as "1" and "2" or "11" and "12". "5" is cancelled but has no
    // counterpart, and "8" and "9" have neither.
    EXPECT_EQ(TenderConstants::getCancelAppTypeCode(t.code), t.counterpart) << t.code;
    EXPECT_EQ(TenderConstants::isCanceled(t.code), t.canceled) << t.code;
  }

  // Cash-receipt identity types by position.
  const std::vector<std::pair<std::string_view, std::string_view>> identities = {
      {"C", "CASH"}, {"CC", "CARD"}, {"CRC", "CASH_RECEIPT_CARD"}, {"CRI", "CASH_RECEIPT_ID"},
      {"GC", "GC"},  {"BC", "BC"},   {"VI", "VOLUNTARILY_ISSUED"}};
  ASSERT_EQ(IdType::values().size(), identities.size());
  for (std::size_t i = 0; i < identities.size(); ++i) {
    // values() holds pointers, and each identity type's position() must equal its index, from 0
    // for "C" to 6 for "VI".
    const IdType& type = *IdType::values()[i];
    EXPECT_EQ(type.position(), static_cast<int>(i));
    EXPECT_EQ(type.code(), identities[i].first);
    EXPECT_EQ(type.toString(),
              "TenderConstants_CASH_RECPT_ID_TP_CD." + std::string(identities[i].second));
    EXPECT_TRUE(ExtTenderConstants_CASH_RECPT_ID_TP_CD::equals(type, identities[i].first));
  }
  EXPECT_EQ(IdType::CASH_RECEIPT_ID.position(), 3);
  EXPECT_EQ(IdType::VOLUNTARILY_ISSUED.position(), 6);
  // equals compares the full code, so "CRC" does not match CASH_RECEIPT_ID, whose code is "CRI".
  EXPECT_FALSE(ExtTenderConstants_CASH_RECPT_ID_TP_CD::equals(IdType::CASH_RECEIPT_ID, "CRC"));
  // A missing code never matches any type.
  EXPECT_FALSE(ExtTenderConstants_CASH_RECPT_ID_TP_CD::equals(IdType::CASH, std::nullopt));
}

TEST(TenderConstantsTest, CodesOutsideTheTables) {
  struct Case {
    TenderCode code;
    const Section* section;
  };
  // Unknown codes still resolve to a section. The expected results fit one pattern: null, or a
  // code whose third character is 'C', gives cash. Anything else gives card, including codes
  // shorter than three characters such as "" and "ZZ".
  const std::vector<Case> cases = {
      {std::nullopt, &Section::cash()}, {"KRC208", &Section::cash()}, {"XXC", &Section::cash()},
      {"KRB208", &Section::card()},     {"KZB203", &Section::card()}, {"ZZ", &Section::card()},
      {"KRC", &Section::cash()},        {"", &Section::card()},       {"AB9", &Section::card()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(&Section::getSection(c.code), c.section) << c.code.value_or("null");
  // "10" lies between "9" and "11" but is not in the table, so the lookup returns null.
  EXPECT_EQ(TenderConstants_APRVL_TP_CD::getType("10"), nullptr);
  EXPECT_EQ(TenderConstants_APRVL_TP_CD::getType(std::nullopt), nullptr);
  EXPECT_FALSE(TenderConstants::isCanceled(std::nullopt));
  EXPECT_FALSE(TenderConstants::getCancelAppTypeCode(std::nullopt));
  EXPECT_FALSE(TenderConstants::isCash(std::nullopt));

  EXPECT_TRUE(TenderConstants::isQRPay("KZB201"));
  // QR pay accepts "KZB202" as well as the table's "KZB201". "KZB203" is instead recognised by
  // isHalykQR.
  EXPECT_TRUE(TenderConstants::isQRPay("KZB202"));
  EXPECT_FALSE(TenderConstants::isQRPay("KZB203"));
  EXPECT_TRUE(TenderConstants::isHalykQR("KZB203"));
  EXPECT_TRUE(TenderConstants::isBrimsoPay("KRY201"));
  EXPECT_FALSE(TenderConstants::isBrimsoPay(std::nullopt));
}

TEST(TenderConstantsTest, ReportTests) {
  // Every approval type is checked with the setting off and on, on a card payment.
  for (bool setting : {false, true}) {
    for (TenderCode type :
         {TenderCode{"1"}, TenderCode{"2"}, TenderCode{"4"}, TenderCode{"5"}, TenderCode{"6"},
          TenderCode{"7"}, TenderCode{"12"}, TenderCode{std::nullopt}}) {
      const auto p = payment("002", type);
      // In the report, "2" and "4" are always cancelled and "7" only with the setting on. "5" and
      // "12" are not cancelled here, although isCanceled reports both as cancelled.
      const bool canceled = type == TenderCode{"2"} || type == TenderCode{"4"} ||
                            (type == TenderCode{"7"} && setting);
      // "6" and "7" are included in sales results only when the setting is on. Every other type, a
      // missing one included, is always included.
      const bool included = (type == TenderCode{"6"} || type == TenderCode{"7"}) ? setting : true;
      EXPECT_EQ(TenderConstants::isCanceledForReport(p, setting), canceled)
          << type.value_or("null") << setting;
      EXPECT_EQ(TenderConstants::includeSalesResult(p, setting), included)
          << type.value_or("null") << setting;
    }
  }
}

TEST(TenderConstantsTest, ReceiptTexts) {
  const std::map<int, std::string> texts = {
      {9337, "Simple"}, {1584, "Voluntary"}, {9173, "CashReceipt"}, {9144, "Approval"},
      {1100, "Cancel"}, {1766, "Void"},      {9381, "Info"},        {1443, "Receipt"}};
  // Stands in for the term table. A known number returns its text and any other number returns
  // nothing.
  const TenderConstants::ReceiptTerms terms = [&](int n) -> std::optional<std::string> {
    auto it = texts.find(n);
    return it == texts.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  EXPECT_EQ(TenderConstants::getPurchaseName("simple_receipt", terms), "Simple");
  EXPECT_EQ(TenderConstants::getPurchaseName("voluntarily_issued", terms), "Voluntary");
  // A name that is not one of the recognised keys comes back unchanged.
  EXPECT_EQ(TenderConstants::getPurchaseName("Acme", terms), "Acme");

  struct Case {
    TenderCode section, type, cashReceiptType;
    std::string title;
  };
  // Only a cash section gets a title; "002" and "050" give "". "KRC208" reaches one through the
  // cash fallback. With a cash-receipt type, "1" and "3" give approval, "4" cancel and "6" the
  // plain cash-receipt term. An empty cash-receipt type on "6" gives the combined
  // "Simple(Approval)".
  const std::vector<Case> cases = {
      {"002", "1", {}, ""},
      {"002", "5", "1", ""},
      {"001", "1", "1", "CashReceiptApproval"},
      {"001", "3", "1", "CashReceiptApproval"},
      {"001", "4", "1", "CashReceiptCancel"},
      {"001", "6", "1", "CashReceipt"},
      {"001", "5", {}, "Void"},
      {"001", "6", "", "Simple(Approval)"},
      {"KRC208", "7", {}, "Simple(Cancel)"},
      {"001", "8", {}, "Info"},
      {"001", "9", {}, "Info"},
      {"001", "1", {}, "Receipt"},
      {"001", std::nullopt, {}, "Receipt"},
      {"050", "1", {}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        TenderConstants::getReceiptTitle(payment(c.section, c.type, c.cashReceiptType), terms),
        c.title)
        << c.section.value_or("null") << "/" << c.type.value_or("null");

  const TenderConstants::ReceiptTerms none = [](int) { return std::optional<std::string>(); };
  EXPECT_EQ(TenderConstants::getPurchaseName("simple_receipt", none), std::nullopt);
  // A cash title needs its terms, so a lookup that finds none makes it throw std::out_of_range.
  EXPECT_THROW(TenderConstants::getReceiptTitle(payment("001", "1"), none), std::out_of_range);
  // A card payment produces no title and so never reads the terms, even the empty ones.
  EXPECT_EQ(TenderConstants::getReceiptTitle(payment("002", "1"), none), "");
}

}  // namespace
}  // namespace pelmo
