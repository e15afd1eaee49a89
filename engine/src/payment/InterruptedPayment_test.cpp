#include "payment/InterruptedPayment.h"

#include <gtest/gtest.h>

#include <fstream>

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

constexpr const char* kNumber = "0b7c3a52-9d1e-4f6a-8c2b-5e4d3c2b1a09";

class InterruptedPaymentTest : public ::testing::Test {
 protected:
  InterruptedPaymentTest() {
    traceDatabaseSlot.set(TraceDatabaseFactory::databaseBuilder("trace.db").build());
    char pattern[] = "/tmp/pelmo-marker-XXXXXX";
    prefs_ = mkdtemp(pattern);
  }
  ~InterruptedPaymentTest() override {
    traceDatabaseSlot.set(nullptr);
    fs::remove_all(prefs_);
  }

  // The store box as a crash left it: the two marker values as given (absent when null).
  void marker(const Json& number, const Json& data) {
    std::ofstream(prefs_ / "default.json") << R"({"storeId": "S1"})";
    Json box = Json::object();
    if (!number.is_null()) box["S1.transactionNo"] = number;
    if (!data.is_null()) box["S1.transactionData"] = data;
    std::ofstream(prefs_ / "store.json") << box.dump();
  }

  // A start on the preferences folder as it stands.
  std::optional<std::string> keep() {
    MyPrefs prefs;
    prefs.init(prefs_);
    return InterruptedPayment::keep(prefs);
  }

  std::vector<std::string> records() {
    std::vector<std::string> lines;
    auto rows = traceDatabaseSlot.get().database().prepare(
        "SELECT LOG FROM SY1_TRACE_LOG WHERE instr(LOG, 'interrupted card payment') > 0");
    while (rows->step()) lines.emplace_back(rows->columnText(0));
    return lines;
  }

  testing::TempDatabaseFolder folder_;
  testing::SettingsWorld world_;
  fs::path prefs_;
};

TEST_F(InterruptedPaymentTest, AMarkerBecomesOneRecordWithTheApprovalLogsDetails) {
  ASSERT_FALSE(TraceBL::instance().use());  // kept although trace logging is off
  entity::ApprovalMaster begin;
  begin.createId();
  begin.approvalTransactionNumber = kNumber;
  begin.transactionType = "0";
  begin.amount = "11000";
  begin.startTime = "1797335183143";
  begin.synchronizedYn = false;
  world_.db().approvalMasterDao().insertOne(begin);
  entity::ApprovalMaster reply = begin;
  reply.createId();
  reply.transactionType = "1";
  reply.approvalNumber = "30077731";
  world_.db().approvalMasterDao().insertOne(reply);
  marker(kNumber, "20261215_00042");

  const auto kept = keep();
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->starts_with("interrupted card payment: order id 20261215_00042, "
                                "transaction number " + std::string(kNumber) +
                                ", amount 11000, time "))
      << *kept;
  EXPECT_EQ(kept->find("time unknown"), std::string::npos) << *kept;
  EXPECT_TRUE(kept->ends_with(", approval number 30077731")) << *kept;
  // A start interrupted after the record: the next start keeps no second one.
  EXPECT_FALSE(keep());
  const auto stored = records();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored[0].find(*kept), std::string::npos);
}

// The marker's clearing runs after the sale's commit: a crash in between leaves a marker
// whose outcome is recorded, and that is no interrupted payment.
TEST_F(InterruptedPaymentTest, AMarkerOfARecordedPaymentKeepsNothing) {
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
  struct Case {
    Json number, data;
    std::vector<std::string> shown;  // in the record
  } cases[] = {
      {12345, true, {"unreadable marker", "12345", "true"}},
      {"not-a-transaction-number", "20261215_00042", {"not-a-transaction-number", "20261215_00042"}},
      {kNumber, Json::object({{"dateTime", "20261215103000000"}}), {kNumber, "dateTime"}},
  };
  for (const auto& c : cases) {
    traceDatabaseSlot.get().database().exec("DELETE FROM SY1_TRACE_LOG");
    marker(c.number, c.data);
    const auto kept = keep();
    ASSERT_TRUE(kept) << c.number.dump();
    for (const auto& text : c.shown) EXPECT_NE(kept->find(text), std::string::npos) << *kept;
    EXPECT_FALSE(keep());
    EXPECT_EQ(records().size(), 1u) << *kept;
  }
}

TEST_F(InterruptedPaymentTest, NoMarkerNoRecord) {
  for (const auto& [number, data] : std::vector<std::pair<Json, Json>>{
           {nullptr, nullptr}, {"", ""}, {"", nullptr}}) {
    marker(number, data);
    EXPECT_FALSE(keep());
  }
  fs::remove(prefs_ / "store.json");
  EXPECT_FALSE(keep());
  EXPECT_TRUE(records().empty());
}

}  // namespace
}  // namespace pelmo::payment
