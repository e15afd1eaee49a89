#include "payment/InterruptedPayment.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Database/BusinessLogic/TraceBL.h"
#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Database/Dao/ApprovalMasterDao.h"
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
    const std::string store = MyPrefs::instance().storeId();
    Json box = Json::object();
    if (!number.is_null()) box[store + ".transactionNo"] = number;
    if (!data.is_null()) box[store + ".transactionData"] = data;
    std::ofstream(prefs_ / "store.json") << box.dump();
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
  marker(kNumber, "20261215_00042");

  const auto kept = InterruptedPayment::keep(prefs_);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->starts_with("interrupted card payment: order id 20261215_00042, "
                                "transaction number " + std::string(kNumber) +
                                ", amount 11000, time "))
      << *kept;
  EXPECT_EQ(kept->find("time unknown"), std::string::npos) << *kept;
  // A start interrupted after the record: the next start keeps no second one.
  EXPECT_FALSE(InterruptedPayment::keep(prefs_));
  const auto stored = records();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored[0].find(*kept), std::string::npos);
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
    const auto kept = InterruptedPayment::keep(prefs_);
    ASSERT_TRUE(kept) << c.number.dump();
    for (const auto& text : c.shown) EXPECT_NE(kept->find(text), std::string::npos) << *kept;
    EXPECT_FALSE(InterruptedPayment::keep(prefs_));
    EXPECT_EQ(records().size(), 1u) << *kept;
  }
}

TEST_F(InterruptedPaymentTest, NoMarkerNoRecord) {
  for (const auto& [number, data] : std::vector<std::pair<Json, Json>>{
           {nullptr, nullptr}, {"", ""}, {"", nullptr}}) {
    marker(number, data);
    EXPECT_FALSE(InterruptedPayment::keep(prefs_));
  }
  fs::remove(prefs_ / "store.json");
  EXPECT_FALSE(InterruptedPayment::keep(prefs_));
  EXPECT_TRUE(records().empty());
}

}  // namespace
}  // namespace pelmo::payment
