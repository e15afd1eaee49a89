/*
 * Tests InterruptedPayment. Each test writes a crash-left marker, meaning a transaction number and
 * its data, into a temporary preferences folder, may seed approval-log and sales-history rows, and
 * then calls keep or approvedVoid. keep must turn a marker into exactly one trace-log record, with
 * details taken from the approval log or a stored payment where they exist and from the marker's
 * raw text where they do not. A second keep must return nothing. approvedVoid must find only an
 * approved void that nothing recorded and that matches the marker, the receipt number and the
 * total. The fixture installs a trace database and removes the folder when the test ends.
 */
#include "payment/InterruptedPayment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "Database/BusinessLogic/TraceBL.h"
#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Database/Dao/ApprovalMasterDao.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Sqlite/Connection.h"
#include "Database/TraceDatabase.h"
#include "Database/testing/TempDatabaseFolder.h"
#include "Util/MyPrefs.h"
#include "pelmo/Json.h"

namespace pelmo::payment {
namespace {

namespace fs = std::filesystem;

// The transaction number shared by markers, approval-log rows and sales lines, so that keep and
// approvedVoid can tie them together; record texts are checked against it.
constexpr const char* kNumber = "0b7c3a52-9d1e-4f6a-8c2b-5e4d3c2b1a09";

class InterruptedPaymentTest : public ::testing::Test {
 protected:
  // The body runs after folder_ and world_ are constructed. mkdtemp rewrites the X's in place and
  // creates the directory, so pattern must be a writable array, not a string literal.
  InterruptedPaymentTest() {
    traceDatabaseSlot.set(TraceDatabaseFactory::databaseBuilder("trace.db").build());
    char pattern[] = "/tmp/pelmo-marker-XXXXXX";
    prefs_ = mkdtemp(pattern);
  }
  // Empties the trace slot before the members folder_ and world_ are destroyed, then deletes the
  // marker files with the folder.
  ~InterruptedPaymentTest() override {
    traceDatabaseSlot.set(nullptr);
    fs::remove_all(prefs_);
  }

  // The store box as a crash left it: the two marker values as given (absent when null).
  void marker(const Json& number, const Json& data) {
    // The keys written to store.json below carry the S1 prefix named by this store id.
    std::ofstream(prefs_ / "default.json") << R"({"storeId": "S1"})";
    Json box = Json::object();
    // A null Json leaves its key out, so marker(nullptr, nullptr) writes an empty object. An empty
    // string is written as a present, empty value, which NoMarkerNoRecord also treats as no
    // marker.
    if (!number.is_null()) box["S1.transactionNo"] = number;
    if (!data.is_null()) box["S1.transactionData"] = data;
    std::ofstream(prefs_ / "store.json") << box.dump();
  }

  // A start on the preferences folder as it stands.
  std::optional<std::string> keep() {
    // A MyPrefs is built for each call, so every start reads the files as they stand at that
    // moment.
    MyPrefs prefs;
    prefs.init(prefs_);
    return InterruptedPayment::keep(prefs);
  }

  // Every trace line that contains kind. SQLite's instr gives a 1-based position, so > 0 means
  // kind occurs anywhere in LOG. The default matches only card-payment records; cancel tests pass
  // "interrupted " to count records of every kind.
  std::vector<std::string> records(const char* kind = "interrupted card payment") {
    std::vector<std::string> lines;
    auto rows = traceDatabaseSlot.get().database().prepare(
        "SELECT LOG FROM SY1_TRACE_LOG WHERE instr(LOG, ?1) > 0");
    rows->bindText(1, kind);
    while (rows->step()) lines.emplace_back(rows->columnText(0));
    return lines;
  }

  // The approval log of a cancel: its begin row and, with a result code, the terminal's
  // reply row.
  void cancelLogged(const std::string& amount, std::optional<std::string> resCode,
                    const std::string& approvalNo = "40088842") {
    // The begin row carries kNumber, which ties the cancel to the marker, and the requested amount
    // that approvedVoid compares with the total.
    entity::ApprovalMaster begin;
    begin.createId();
    begin.approvalTransactionNumber = kNumber;
    begin.transactionType = "0";
    begin.requestType = "C";
    begin.amount = amount;
    begin.startTime = "1797335183143";
    begin.synchronizedYn = false;
    world_.db().approvalMasterDao().insertOne(begin);
    // With no result code only the begin row exists: the "no answer logged" case.
    if (!resCode) return;
    // Copied from begin, so it keeps kNumber, the amount and requestType. createId is called again
    // so the two rows do not share an id.
    entity::ApprovalMaster reply = begin;
    reply.createId();
    reply.transactionType = "1";
    reply.responseCode = resCode;
    reply.approvalNumber = approvalNo;
    reply.approvalDate = "20261215";
    reply.approvalTime = "103000";
    // The terminal's reply; approvedVoid exposes it as vanResult, where the tests read cardName.
    reply.resVan = R"({"appType":"2","totalAmount":11000,"amount":10000,"tax":1000,)"
                   R"("appNo":"40088842","appDate":"20261215103000","cardName":"VISA"})";
    world_.db().approvalMasterDao().insertOne(reply);
  }

  // A card payment line of 11000 with its receipt number and approval number.
  void payment(const std::string& receiptNo, const std::string& approvalNo = "30077731") {
    // approvalTransactionNo is not kNumber. The line is therefore a stored payment found by its
    // receipt number, not a recorded outcome of the marker's transaction; compare
    // AMarkerOfARecordedPaymentKeepsNothing.
    entity::SalesAccountHistory line;
    line.commonDate = "20261215";
    line.saleSerialNumber = 42;
    line.salesAccountSerialNumber = 1;
    line.createId();
    line.approvalTransactionNo = "a-transaction-of-the-approval";
    line.paymentApprovalNumber = approvalNo;
    line.receiptNumber = receiptNo;
    line.totalAmount = 11000;
    line.cancelSerialNumber = "";
    line.stateCode = "00";
    world_.db().salesAccountHistoryDao().insertOne(line);
  }

  // Empties the three tables that the table-driven cases seed, so no trace record, approval row or
  // payment line carries over from one case to the next; marker simply overwrites the files.
  void clear() {
    traceDatabaseSlot.get().database().exec("DELETE FROM SY1_TRACE_LOG");
    world_.db().database().exec("DELETE FROM PA1_APPR_MASTER");
    world_.db().database().exec("DELETE FROM SL1_SLS_ACC_HIS");
  }

  // Built the same way as keep: a fresh MyPrefs on the folder for each call.
  std::optional<ApprovedCancel> approvedVoid(const std::string& receiptNo, double total) {
    MyPrefs prefs;
    prefs.init(prefs_);
    return InterruptedPayment::approvedVoid(prefs, receiptNo, total);
  }

  // Declared before world_, so it is constructed first and destroyed last.
  testing::TempDatabaseFolder folder_;
  testing::SettingsWorld world_;
  fs::path prefs_;
};

TEST_F(InterruptedPaymentTest, AMarkerBecomesOneRecordWithTheApprovalLogsDetails) {
  // Asserting that trace logging is off proves that the record below is written regardless of that
  // setting.
  ASSERT_FALSE(TraceBL::instance().use());  // kept although trace logging is off
  entity::ApprovalMaster begin;
  begin.createId();
  begin.approvalTransactionNumber = kNumber;
  begin.transactionType = "0";
  begin.amount = "11000";
  begin.startTime = "1797335183143";
  begin.synchronizedYn = false;
  world_.db().approvalMasterDao().insertOne(begin);
  // The reply row's approvalNumber appears at the end of the record.
  entity::ApprovalMaster reply = begin;
  reply.createId();
  reply.transactionType = "1";
  reply.approvalNumber = "30077731";
  world_.db().approvalMasterDao().insertOne(reply);
  // Plain-text data is shown in the record as the order id.
  marker(kNumber, "20261215_00042");

  const auto kept = keep();
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->starts_with("interrupted card payment: order id 20261215_00042, "
                                "transaction number " + std::string(kNumber) +
                                ", amount 11000, time "))
      << *kept;
  // The time comes from startTime converted to local time, so only its presence is checked, not
  // its text.
  EXPECT_EQ(kept->find("time unknown"), std::string::npos) << *kept;
  EXPECT_TRUE(kept->ends_with(", approval number 30077731")) << *kept;
  // A start interrupted after the record: the next start keeps no second one.
  EXPECT_FALSE(keep());
  const auto stored = records();
  ASSERT_EQ(stored.size(), 1u);
  // The stored trace line contains the returned text, possibly with more around it.
  EXPECT_NE(stored[0].find(*kept), std::string::npos);
}

// The marker's clearing runs after the sale's commit: a crash in between leaves a marker
// whose outcome is recorded, and that is no interrupted payment.
TEST_F(InterruptedPaymentTest, AMarkerOfARecordedPaymentKeepsNothing) {
  // A sales line whose approvalTransactionNo is the marker's number: the payment's outcome is
  // already recorded.
  entity::SalesAccountHistory line;
  line.commonDate = "20261215";
  line.saleSerialNumber = 42;
  line.salesAccountSerialNumber = 1;
  line.createId();
  line.approvalTransactionNo = kNumber;
  line.cancelSerialNumber = "";
  world_.db().salesAccountHistoryDao().insertOne(line);
  marker(kNumber, "20261215_00042");
  EXPECT_FALSE(keep());
  EXPECT_TRUE(records().empty());
}

TEST_F(InterruptedPaymentTest, MarkersThatCannotBeReadAreKeptAsTheirText) {
  // Each case makes one part of the marker unreadable: a number instead of text, text that is not
  // a transaction number, an object as data, broken JSON, and JSON with an unknown cancel value.
  // The record must still show the raw text.
  struct Case {
    Json number, data;
    std::vector<std::string> shown;  // in the record
  } cases[] = {
      {12345, true, {"unreadable marker", "12345", "true"}},
      {"not-a-transaction-number", "20261215_00042", {"not-a-transaction-number", "20261215_00042"}},
      {kNumber, Json::object({{"dateTime", "20261215103000000"}}), {kNumber, "dateTime"}},
      {kNumber, "{broken", {kNumber, "{broken"}},
      {kNumber, R"({"cancel":"swap","receiptNo":"202612150001"})", {kNumber, "swap"}},
  };
  for (const auto& c : cases) {
    // Only the trace log is emptied. No approval or payment rows exist, so the record can only
    // fall back to the marker's text.
    traceDatabaseSlot.get().database().exec("DELETE FROM SY1_TRACE_LOG");
    marker(c.number, c.data);
    const auto kept = keep();
    ASSERT_TRUE(kept) << c.number.dump();
    for (const auto& text : c.shown) EXPECT_NE(kept->find(text), std::string::npos) << *kept;
    // The second start finds nothing to keep, and exactly one record exists for the case.
    EXPECT_FALSE(keep());
    EXPECT_EQ(records().size(), 1u) << *kept;
  }
}

// A cancel's marker describes it; one written before that holds the payment's receipt
// number alone, and its approval log row or the stored payment tells it from an order id.
TEST_F(InterruptedPaymentTest, ACancelsMarkerBecomesARecordOfTheVoidOrRefund) {
  // Only the century is fixed, because the rest of the local time depends on the machine's time
  // zone.
  const std::string time = ", time 20";  // the request time as local time: "2026-…"
  struct Case {
    const char* what;
    std::string data;
    std::function<void()> stored;
    // The expected start of the record. The refused void ends with "", which every text matches;
    // in that case the absence of a cancel approval number is checked separately.
    std::string record;    // how it begins
    std::string endsWith;  // its end
  } cases[] = {
      {"a void the terminal approved",
       InterruptedPayment::cancelMarker(CancelKind::kVoid, "202612150001", "11000.0", "30077731"),
       [&] { cancelLogged("11000.0", "200"); },
       "interrupted void: receipt number 202612150001, transaction number " + std::string(kNumber) +
           ", amount 11000.0, original approval number 30077731" + time,
       ", cancel approval number 40088842"},
      {"a void the terminal refused",
       InterruptedPayment::cancelMarker(CancelKind::kVoid, "202612150001", "11000.0", "30077731"),
       [&] { cancelLogged("11000.0", "500", ""); },
       "interrupted void: receipt number 202612150001, transaction number " + std::string(kNumber) +
           ", amount 11000.0, original approval number 30077731" + time,
       ""},
      {"a refund not logged",
       InterruptedPayment::cancelMarker(CancelKind::kRefund, "202612150001", "5000.0", ""),
       [&] { payment("202612150001", "30077799"); },
       "interrupted refund: receipt number 202612150001, transaction number " +
           std::string(kNumber) +
           ", amount 5000.0, original approval number 30077799, time unknown",
       "time unknown"},
      {"an old marker the approval log names a cancel", "202612150001",
       [&] {
         // Old marker with a logged cancel: the amount comes from the begin row and the original
         // approval number from the payment line.
         cancelLogged("11000.0", "200");
         payment("202612150001");
       },
       "interrupted void or refund: receipt number 202612150001, transaction number " +
           std::string(kNumber) + ", amount 11000.0, original approval number 30077731" + time,
       ", cancel approval number 40088842"},
      {"an old marker of a stored payment", "202612150001", [&] { payment("202612150001"); },
       "interrupted void or refund: receipt number 202612150001, transaction number " +
           std::string(kNumber) +
           ", amount unknown, original approval number 30077731, time unknown",
       "time unknown"},
  };
  // Each case starts from empty tables, seeds its rows, writes the marker with kNumber and then
  // starts once.
  for (const Case& c : cases) {
    clear();
    c.stored();
    marker(kNumber, c.data);
    const auto kept = keep();
    ASSERT_TRUE(kept) << c.what;
    EXPECT_TRUE(kept->starts_with(c.record)) << c.what << ": " << *kept;
    EXPECT_TRUE(kept->ends_with(c.endsWith)) << c.what << ": " << *kept;
    if (c.endsWith.empty())
      EXPECT_EQ(kept->find("cancel approval"), std::string::npos) << c.what << ": " << *kept;
    // A cancel's marker must not also be recorded as a card payment.
    EXPECT_EQ(kept->find("interrupted card payment"), std::string::npos) << *kept;
    EXPECT_FALSE(keep()) << c.what;
    // "interrupted " matches records of every kind, so this checks that exactly one record was
    // written in total.
    EXPECT_EQ(records("interrupted ").size(), 1u) << c.what;
  }
}

// A void that the terminal approved and nothing recorded is found for that very payment
// only: the marker must still name its void, and the approval log must hold the approval.
TEST_F(InterruptedPaymentTest, OnlyAnApprovedUnrecordedVoidOfThePaymentIsFound) {
  // A void marker for receipt 202612150001 with amount 11000.0 and original approval 30077731;
  // most cases reuse it.
  const std::string voidOf =
      InterruptedPayment::cancelMarker(CancelKind::kVoid, "202612150001", "11000.0", "30077731");
  struct Case {
    const char* what;
    std::string data;
    std::function<void()> stored;
    std::string receiptNo = "202612150001";
    double total = 11000;
    // The cases vary one condition at a time: the terminal refused, no reply row, another receipt
    // number, another total (12000 against the logged 11000.0), a refund marker, an old marker
    // whose logged amount is 5000.0, and a sales line already carrying kNumber.
    bool found;
  } cases[] = {
      {"approved", voidOf, [&] { cancelLogged("11000.0", "200"); }, "202612150001", 11000, true},
      {"an old marker", "202612150001", [&] { cancelLogged("11000.0", "200"); }, "202612150001",
       11000, true},
      {"refused", voidOf, [&] { cancelLogged("11000.0", "500"); }, "202612150001", 11000, false},
      {"no answer logged", voidOf, [&] { cancelLogged("11000.0", std::nullopt); }, "202612150001",
       11000, false},
      {"another payment", voidOf, [&] { cancelLogged("11000.0", "200"); }, "202612150002", 11000,
       false},
      {"another amount", voidOf, [&] { cancelLogged("11000.0", "200"); }, "202612150001", 12000,
       false},
      {"a refund",
       InterruptedPayment::cancelMarker(CancelKind::kRefund, "202612150001", "11000.0", "30077731"),
       [&] { cancelLogged("11000.0", "200"); }, "202612150001", 11000, false},
      {"an old marker of a partial refund", "202612150001", [&] { cancelLogged("5000.0", "200"); },
       "202612150001", 11000, false},
      {"recorded already", voidOf,
       [&] {
         cancelLogged("11000.0", "200");
         entity::SalesAccountHistory line;
         line.commonDate = "20261215";
         line.saleSerialNumber = 42;
         // The sales line with kNumber makes the void recorded, so it must not be found again.
         line.salesAccountSerialNumber = 2;
         line.createId();
         line.approvalTransactionNo = kNumber;
         world_.db().salesAccountHistoryDao().insertOne(line);
       },
       "202612150001", 11000, false},
  };
  for (const Case& c : cases) {
    clear();
    c.stored();
    marker(kNumber, c.data);
    const auto found = approvedVoid(c.receiptNo, c.total);
    ASSERT_EQ(found.has_value(), c.found) << c.what;
    // Nothing more to compare when nothing was found.
    if (!found) continue;
    EXPECT_EQ(found->transactionNo, kNumber);
    EXPECT_EQ(found->approvalNo, "40088842");
    // Equals both the reply row's approvalDate followed by its approvalTime and the appDate inside
    // resVan.
    EXPECT_EQ(found->approvalDate, "20261215103000");
    EXPECT_EQ(found->vanResult.value("cardName", ""), "VISA");
  }
  // The tables of the last case stay in place; only the marker changes, first to unreadable data
  // and then to no marker at all.
  marker(kNumber, "{broken");
  EXPECT_FALSE(approvedVoid("202612150001", 11000));
  marker(nullptr, nullptr);
  EXPECT_FALSE(approvedVoid("202612150001", 11000));
}

TEST_F(InterruptedPaymentTest, NoMarkerNoRecord) {
  // A null number and data, empty strings, and an empty number with no data all count as no
  // marker.
  for (const auto& [number, data] : std::vector<std::pair<Json, Json>>{
           {nullptr, nullptr}, {"", ""}, {"", nullptr}}) {
    marker(number, data);
    EXPECT_FALSE(keep());
  }
  // A store box file that does not exist at all also counts as no marker, and nothing is ever
  // recorded.
  fs::remove(prefs_ / "store.json");
  EXPECT_FALSE(keep());
  EXPECT_TRUE(records().empty());
}

}  // namespace
}  // namespace pelmo::payment
