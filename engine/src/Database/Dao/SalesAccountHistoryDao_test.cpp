/*
 * Checks the payment-line access object against a database built anew for each test inside a
 * temporary folder. Most fixtures go through store(), which turns compact Line values into records
 * and writes them with insertOne, so each one passes the card-data scrub. Two tests write rows
 * with raw SQL instead, to set sync flags and registration stamps directly. Each test then
 * compares the ids a query returns with the expected ones, sorted where the query promises no
 * order. Together they trace the state, cancel, approval-type, receipt, time and sync rules.
 */
#include "Database/Dao/SalesAccountHistoryDao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "Database/Dao/SalesHistoryDao.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/testing/RecordFill.h"
#include "Database/testing/StatementCounter.h"
#include "Database/testing/TempDatabaseFolder.h"

namespace pelmo::dao {
namespace {

using namespace std::chrono_literals;
using entity::SalesAccountHistory;
using Ids = std::vector<std::string>;

// One payment line of the fixtures; unset columns stay NULL.
struct Line {
  // Only id and day are plain values; every optional left unset is stored as NULL, and the
  // defaults describe a live, uncancelled type "1" line of section "002" that counts as sold.
  std::string id;
  std::int64_t sale = 1;
  std::optional<std::string> type = "1";
  std::optional<std::string> state = "00";
  // The empty text, not NULL, is what marks a line as not cancelled for findAllBySaleInAppTypes;
  // the approval-type test shows that a NULL cancel is left out.
  std::optional<std::string> cancel = "";
  std::optional<std::string> receipt{};
  std::optional<std::string> approved{};
  std::optional<std::string> section = "002";
  std::optional<double> supply = 100;
  std::optional<bool> notInSales = false;
  std::optional<std::string> registered{};
  std::optional<std::string> revised{};
  std::string day = "D";
};

// A row without an id shows as "null", so it still takes a place in the comparison instead of
// being skipped.
Ids idsOf(const std::vector<SalesAccountHistory>& lines) {
  Ids ids;
  for (const auto& l : lines) ids.push_back(l.id.value_or("null"));
  return ids;
}

// Used for queries whose row order is not part of their promise, so that only the set of ids is
// checked.
Ids sorted(Ids ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

class SalesAccountHistoryDaoTest : public ::testing::Test {
 protected:
  SalesAccountHistoryDaoTest()
      : db_(PosDatabaseFactory::databaseBuilder("pandro-P.db").build()),
        lines_(db_->salesAccountHistoryDao()) {}

  // The serial counts up across the whole call rather than per sale, so no two fixtures of one
  // call share the key (day, sale, serial); a shared key would make insertOne replace the earlier
  // line, as RoundTripsAndKeyLookups shows.
  void store(const std::vector<Line>& lines) {
    std::int64_t serial = 0;
    for (const Line& l : lines) {
      SalesAccountHistory r;
      r.id = l.id;
      r.commonDate = l.day;
      r.saleSerialNumber = l.sale;
      r.salesAccountSerialNumber = ++serial;
      r.approvalTypeCode = l.type;
      r.stateCode = l.state;
      r.cancelSerialNumber = l.cancel;
      r.receiptNumber = l.receipt;
      r.approvalDatePrimaryPattern = l.approved;
      r.paymentSectionCode = l.section;
      r.supplyValue = l.supply;
      r.notInSalesYn = l.notInSales;
      r.firstRegistrationDatetime = l.registered;
      r.lastRevisionDatetime = l.revised;
      lines_.insertOne(r);
    }
  }

  // Declared before db_, so the folder exists before the database is built and is destroyed only
  // after db_ when the fixture is torn down.
  pelmo::testing::TempDatabaseFolder folder_;
  std::shared_ptr<PosDatabase> db_;
  SalesAccountHistoryDao& lines_;
};

TEST_F(SalesAccountHistoryDaoTest, RoundTripsAndKeyLookups) {
  // The round trip compares each field given by fieldsOf with what was written.
  auto line = pelmo::testing::filledRecord<SalesAccountHistory>(4);
  lines_.insertOne(line);
  EXPECT_EQ(pelmo::testing::fieldsOf(*lines_.findById(*line.id)), pelmo::testing::fieldsOf(line));
  EXPECT_EQ(
      lines_.findByKey(*line.commonDate, *line.saleSerialNumber, *line.salesAccountSerialNumber)
          ->id,
      line.id);
  EXPECT_FALSE(lines_.findById("missing"));
  EXPECT_FALSE(lines_.findByKey(*line.commonDate, *line.saleSerialNumber, 999));
  // The same key under another id replaces the stored line.
  auto sameKey = line;
  sameKey.id = "other";
  lines_.insertOne(sameKey);
  EXPECT_FALSE(lines_.findById(*line.id));
  // An update of an unknown id changes nothing.
  sameKey.id = "unknown";
  lines_.updateOne(sameKey);
  EXPECT_FALSE(lines_.findById("unknown"));
}

TEST_F(SalesAccountHistoryDaoTest, SaleListsKeepDeletedLinesButStateTestsDropThemAndNullStates) {
  store({{.id = "live"},
         {.id = "deleted", .state = "99"},
         {.id = "stateless", .state = std::nullopt},
         {.id = "other-sale", .sale = 2}});
  // A sale's list ignores the state: the deleted and stateless lines come back, and the line of
  // sale 2 does not.
  EXPECT_EQ(sorted(idsOf(lines_.findAllBySale("D", 1))), (Ids{"deleted", "live", "stateless"}));
  // STAT_CD <> '99' is NULL for a NULL state, and WHERE drops NULL, so only "live" is left once
  // both of those lines fall out.
  EXPECT_EQ(idsOf(lines_.findAllBySaleNotInAppTypes("D", 1, {"8", "9"})), Ids{"live"});
}

TEST_F(SalesAccountHistoryDaoTest, ReceiptNumberOrderIsTextOrderWithoutUnnumberedLines) {
  store({{.id = "nine", .receipt = "D9"},
         {.id = "ten", .receipt = "D10"},
         {.id = "none"},
         {.id = "deleted", .state = "99", .receipt = "D8"}});
  // Descending text order compares character by character: after "D", '9' beats '8' beats '1',
  // giving "D9", "D8", "D10". The deleted line stays, and the line without a receipt number is
  // left out.
  EXPECT_EQ(idsOf(lines_.findAllBySaleOrderByReceiptNo("D", 1)), (Ids{"nine", "deleted", "ten"}));
}

TEST_F(SalesAccountHistoryDaoTest, ReceiptSearchTreatsTheCallersTextAsPlainText) {
  store({{.id = "a", .sale = 1, .receipt = "20240101000000101", .approved = "20240101100000"},
         {.id = "b", .sale = 2, .receipt = "20240101000000102", .approved = "20240101110000"},
         {.id = "pct", .sale = 3, .receipt = "R%1", .approved = "1"},
         {.id = "und", .sale = 4, .receipt = "R_2", .approved = "2"},
         {.id = "slash", .sale = 5, .receipt = "R\\3", .approved = "3"},
         {.id = "upper", .sale = 6, .receipt = "ABC", .approved = "4"},
         {.id = "dead", .sale = 7, .state = "99", .receipt = "20240101000000103"}});
  struct Case {
    std::string text;
    Ids found;
  };
  // If the text were used as a LIKE pattern, "%" would match every row and "R_" would also match
  // "R%1" and "R\3"; each case finding exactly one row shows that the text is matched literally.
  const std::vector<Case> cases = {
      {"0000001", {"b", "a"}},  // contained, latest approval first
      {"%", {"pct"}},
      {"_", {"und"}},
      {"\\", {"slash"}},
      {"R_", {"und"}},
      {"R%", {"pct"}},
      {"abc", {"upper"}},  // ASCII letters without regard to case
      {"103", {}},         // deleted lines are left out
  };
  for (const Case& c : cases)
    EXPECT_EQ(idsOf(lines_.findAllByReceiptNo(c.text)), c.found) << c.text;
  // Each of the three special characters gets one backslash in front of it, the backslash itself
  // included.
  EXPECT_EQ(SalesAccountHistoryDao::escapeLike("a%b_c\\d"), "a\\%b\\_c\\\\d");
}

TEST_F(SalesAccountHistoryDaoTest, ExactReceiptLookupFindsOneSaleOrSaysWhy) {
  store({{.id = "a1", .sale = 1, .receipt = "D101", .approved = "1"},
         {.id = "a2", .sale = 1, .receipt = "D101", .approved = "2"},
         {.id = "b", .sale = 2, .receipt = "D1011"},
         {.id = "c1", .sale = 3, .receipt = "D300"},
         {.id = "c2", .sale = 4, .receipt = "D300"},
         {.id = "gone", .sale = 5, .state = "99", .receipt = "D500"}});
  // Both lines of sale 1 come back, the one approved "2" before the one approved "1"; "D1011" is
  // not picked up, since it is no exact match.
  EXPECT_EQ(idsOf(lines_.findAllByExactReceiptNo("D101")), (Ids{"a2", "a1"}));
  EXPECT_EQ(idsOf(lines_.findAllByExactReceiptNo("D1011")), Ids{"b"});
  // A prefix finds nothing.
  EXPECT_TRUE(lines_.findAllByExactReceiptNo("D10").empty());
  // "%" gives no wildcard here: "D10%" is compared as plain text.
  EXPECT_TRUE(lines_.findAllByExactReceiptNo("D10%").empty());
  // The only line holding "D500" is given up, so the result is empty rather than an error.
  EXPECT_TRUE(lines_.findAllByExactReceiptNo("D500").empty());
  // Two live sales, 3 and 4, share "D300", so no single sale can be chosen.
  EXPECT_THROW(lines_.findAllByExactReceiptNo("D300"), AmbiguousReceiptNumber);
}

TEST_F(SalesAccountHistoryDaoTest, ApprovalTypeListsAndTheCancelSerialRule) {
  store({{.id = "approved", .type = "1", .approved = "3"},
         {.id = "cash", .type = "3", .approved = "1"},
         {.id = "cancelled", .type = "1", .cancel = "2", .approved = "5"},
         {.id = "null-cancel", .type = "6", .cancel = std::nullopt, .approved = "2"},
         {.id = "void", .type = "2", .approved = "4"},
         {.id = "info", .type = "8", .approved = "6"},
         {.id = "deleted", .type = "11", .state = "99"}});
  // Of the listed types, "cancelled" has a cancel serial, "null-cancel" a NULL one and "deleted"
  // the state "99"; "void" and "info" are of types not in the list. That leaves these two.
  const Ids inTypes = {"approved", "cash"};
  EXPECT_EQ(sorted(idsOf(lines_.findAllBySaleInAppTypes("D", 1, {"1", "3", "6", "11"}))), inTypes);
  EXPECT_EQ(sorted(idsOf(lines_.findAllNotCanceled("D", 1, {"1", "3", "6", "11"}))), inTypes);
  // An empty IN list matches nothing.
  EXPECT_TRUE(lines_.findAllBySaleInAppTypes("D", 1, {}).empty());
  // Excluding types 8 and 9 keeps five live lines, cancelled or not, ordered by approval stamp
  // descending: 5, 4, 3, 2, 1.
  EXPECT_EQ(idsOf(lines_.findAllBySaleNotInAppTypesOrderByApprovalDate("D", 1, {"8", "9"})),
            (Ids{"cancelled", "void", "approved", "null-cancel", "cash"}));
  // An empty NOT IN list excludes nothing, so all seven lines come back except the one in state
  // "99".
  EXPECT_EQ(lines_.findAllBySaleNotInAppTypes("D", 1, {}).size(), 6u);
}

// What an order's earlier sales keep: every line not given up ("99") of a sale not given up,
// approvals (voided or not) beside the negative lines of their voids and refunds, leaving
// out the order's own sale and what is no payment at all.
TEST_F(SalesAccountHistoryDaoTest, KeptLinesOfAnOrdersSalesLeaveOutGivenUpNotPaymentsAndItsOwn) {
  // Sales 1, 2 and 6 share check link L1 and are live, sale 3 is under L2, and sale 5 is under L1
  // but given up; sale 4 gets no header at all.
  for (const auto& [sale, link, state] :
       {std::tuple{1, "L1", "00"}, std::tuple{2, "L1", "00"}, std::tuple{3, "L2", "00"},
        std::tuple{5, "L1", "99"}, std::tuple{6, "L1", "00"}}) {
    entity::SalesHistory header;
    header.id = "S" + std::to_string(sale);
    header.commonDate = "D";
    header.saleSerialNumber = sale;
    header.checkLink = link;
    header.stateCode = state;
    db_->salesHistoryDao().insertOne(header);
  }
  store({{.id = "live"},
         {.id = "voided", .cancel = "D_1_9"},
         {.id = "null-cancel", .cancel = std::nullopt},
         {.id = "given-up", .state = "99"},
         {.id = "stateless", .state = std::nullopt},
         {.id = "void-row", .type = "2"},
         {.id = "info", .type = "8"},
         {.id = "own", .sale = 2},
         {.id = "other-order", .sale = 3},
         {.id = "no-sale", .sale = 4},
         {.id = "given-up-sale", .sale = 5},
         {.id = "refund-row", .sale = 6, .type = "5"}});
  const SalesAccountHistoryDao::Codes notPayments = {"8", "9"};
  // Leaving out sale 2 keeps the six lines of sale 1 that are neither given up nor of type 8, plus
  // the refund line of sale 6. Sale 3 adds nothing because of its link, sale 4 because it has no
  // header, and sale 5 because of its state.
  EXPECT_EQ(sorted(idsOf(lines_.findAllKeptOfCheckLink("L1", "D", 2, notPayments))),
            (Ids{"live", "null-cancel", "refund-row", "stateless", "void-row", "voided"}));
  // Leaving out sale 1 instead drops all of its lines and brings in the line of sale 2.
  EXPECT_EQ(sorted(idsOf(lines_.findAllKeptOfCheckLink("L1", "D", 1, notPayments))),
            (Ids{"own", "refund-row"}));
  // No sale has check link L3.
  EXPECT_TRUE(lines_.findAllKeptOfCheckLink("L3", "D", 9, notPayments).empty());
}

TEST_F(SalesAccountHistoryDaoTest, SoldByPaymentSectionNeedsASupplyValueAndAFalseFlag) {
  store({{.id = "sold"},
         {.id = "no-supply", .supply = std::nullopt},
         {.id = "flag-null", .notInSales = std::nullopt},
         {.id = "flag-set", .notInSales = true},
         {.id = "refund-type", .type = "11"},
         {.id = "other-section", .section = "001"},
         {.id = "other-day", .day = "E"},
         {.id = "deleted", .state = "99"}});
  // Here the code list acts as types to leave out, so "refund-type" of type "11" drops. Of the
  // rest, only "sold" has a supply value, a false flag, section "002", day "D" and a live state.
  EXPECT_EQ(idsOf(lines_.findAllSoldByPaymentSection("002", "D", {"8", "9", "11", "12"})),
            Ids{"sold"});
}

TEST_F(SalesAccountHistoryDaoTest, CreationPeriodIncludesBothBounds) {
  store({{.id = "before", .registered = "20240101235959999"},
         {.id = "from", .registered = "20240102000000000"},
         {.id = "to", .registered = "20240102235959999"},
         {.id = "after", .registered = "20240103000000000"},
         {.id = "unset"},
         {.id = "info", .type = "9", .registered = "20240102100000000"}});
  // Stamps equal to either bound are kept. "unset" has no stamp, and "info" is of an excluded type
  // even though it falls inside the period.
  EXPECT_EQ(sorted(idsOf(lines_.findAllByCreationDate("20240102000000000", "20240102235959999",
                                                      {"8", "9"}))),
            (Ids{"from", "to"}));
}

TEST_F(SalesAccountHistoryDaoTest, TodayRunsFromMidnightUpToTheNextMidnight) {
  store({{.id = "yesterday", .revised = "20240301235959999"},
         {.id = "midnight", .revised = "20240302000000000"},
         {.id = "late", .revised = "20240302235959999"},
         {.id = "tomorrow", .revised = "20240303000000000"},
         {.id = "cash", .section = "001", .revised = "20240302100000000"},
         {.id = "deleted", .state = "99", .revised = "20240302100000000"}});
  // 23:30 local on 2 March; the machine's zone plays no part.
  TestClock clock(
      LocalDateTime(std::chrono::sys_days(std::chrono::year(2024) / 3 / 2).time_since_epoch() +
                    23h + 30min),
      9h);
  ScopedClock scoped(clock);
  // The bounds are the 15-character "202403020000000" and "202403030000000". "midnight" matches
  // the first 15 characters and is longer, so it sorts after the lower bound; "tomorrow" sorts
  // after the upper bound the same way. "late" differs at '2' < '3', so it stays below the upper
  // bound. "cash" is of section "001".
  EXPECT_EQ(sorted(idsOf(lines_.findAllOfToday({"002"}))), (Ids{"late", "midnight"}));
  // With the same bounds and both sections, the "001" line joins in; the deleted line still stays
  // out.
  EXPECT_EQ(
      sorted(idsOf(lines_.findAllBetween({"001", "002"}, "202403020000000", "202403030000000"))),
      (Ids{"cash", "late", "midnight"}));
  // With no sections, no lines come back.
  EXPECT_TRUE(lines_.findAllBetween({}, "202403020000000", "202403030000000").empty());
}

TEST_F(SalesAccountHistoryDaoTest, UploadListsAndTheDownloadPattern) {
  // Raw SQL sets the sync flag directly, including the value 2, and gives one row a NULL
  // registration stamp.
  db_->database().exec(
      "INSERT INTO SL1_SLS_ACC_HIS (ID, COM_DT, SL_SNO, SLS_ACC_SNO, SYNCD_YN, FRST_REG_DTTM, "
      "STAT_CD) VALUES ('a', 'D', 1, 1, NULL, '1', '00'), ('b', 'D', 1, 2, 0, '3', '99'),"
      "('c', 'D', 1, 3, 1, '2', '00'), ('d', 'D', 1, 4, 2, '4', '00'), ('e', 'D', 1, 5, 0, NULL, "
      "'00')");
  // Flags NULL and 0 count as not synced, the given-up "b" included. Registration stamps descend
  // 3, 1 and then NULL, which SQLite sorts lowest.
  EXPECT_EQ(idsOf(lines_.findAllNotSynced()), (Ids{"b", "a", "e"}));
  // Only a flag of exactly 1 counts as synced, so "d" with 2 is in neither list even though its
  // entity reads true.
  EXPECT_EQ(idsOf(lines_.findAllSynced()), Ids{"c"});
  EXPECT_EQ(lines_.findById("d")->synchronizedYn, true);

  SalesAccountHistory fromServer;
  fromServer.id = "s";
  fromServer.commonDate = "D";
  fromServer.saleSerialNumber = 2;
  fromServer.salesAccountSerialNumber = 1;
  fromServer.synchronizedYn = true;
  // This is the download's pattern: drop what was synced, then write the server's lines, while
  // rows still waiting for upload stay.
  lines_.deleteAll(lines_.findAllSynced());
  lines_.insertAll(std::vector{fromServer});
  EXPECT_EQ(sorted(idsOf(lines_.findAllBySale("D", 1))), (Ids{"a", "b", "d", "e"}));
  EXPECT_EQ(idsOf(lines_.findAllSynced()), Ids{"s"});

  pelmo::testing::StatementCounter statements(db_->database());
  lines_.insertAll(std::vector<SalesAccountHistory>{});
  lines_.deleteAll(std::vector<SalesAccountHistory>{});
  // Empty batches reach the database with no statement at all.
  EXPECT_EQ(statements.count(), 0);
}

TEST_F(SalesAccountHistoryDaoTest, WritesMaskACardNumberHeldAsTheCashReceiptIdentity) {
  SalesAccountHistory line;
  line.id = "card";
  line.commonDate = "D";
  line.saleSerialNumber = 1;
  line.salesAccountSerialNumber = 1;
  line.cashReceiptIdentifyNumber = "9410123456781234";
  lines_.insertOne(line);
  // Sixteen digits keep their first six and last four, and the middle six become "*".
  EXPECT_EQ(lines_.findById("card")->cashReceiptIdentifyNumber, "941012******1234");
  EXPECT_EQ(line.cashReceiptIdentifyNumber, "9410123456781234");  // the caller's copy stays
  line.cashReceiptIdentifyNumber = "01012345678";                 // a phone number passes
  lines_.updateOne(line);
  EXPECT_EQ(lines_.findById("card")->cashReceiptIdentifyNumber, "01012345678");
}

}  // namespace
}  // namespace pelmo::dao
