#include "Database/BusinessLogic/TraceBL.h"

#include <gtest/gtest.h>

#include "Database/Dao/TraceLogDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Sqlite/Connection.h"
#include "Database/TraceDatabase.h"
#include "Database/testing/TempDatabaseFolder.h"
#include "Util/Clock.h"

namespace pelmo {
namespace {

using namespace std::chrono_literals;

class TraceBLTest : public ::testing::Test {
 protected:
  TraceBLTest()
      : clock_(LocalDateTime(std::chrono::sys_days(2024y / 5 / 1).time_since_epoch())),
        scoped_(clock_) {
    traceDatabaseSlot.set(TraceDatabaseFactory::databaseBuilder("trace.db").build());
    trace_.setPosInfo("S1", "T1");
    trace_.use(true);
  }
  ~TraceBLTest() override { traceDatabaseSlot.set(nullptr); }

  dao::TraceLogDao& dao() { return traceDatabaseSlot.get().traceLogDao(); }
  std::int64_t stored() { return dao().count()->count.value_or(-1); }

  testing::TempDatabaseFolder folder_;
  TestClock clock_;
  ScopedClock scoped_;
  TraceBL trace_;
};

TEST_F(TraceBLTest, EntriesAreBufferedThenStoredInOneFlush) {
  EXPECT_EQ(stored(), 0);
  EXPECT_TRUE(dao().findAll().empty());
  EXPECT_TRUE(dao().findAllOld(0).empty());
  trace_.log("DEBUG", "Order", "saved");
  trace_.log("ERR", "Pay", std::nullopt);
  trace_.log("WARN", "Long", std::string(2000, 'x'));
  EXPECT_EQ(stored(), 0);
  trace_.saveLogs();
  EXPECT_TRUE(trace_.buffer().empty());
  auto all = dao().findNotSynced();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].id, 1);
  EXPECT_EQ(all[0].log, "[DEBUG][Order]saved");
  EXPECT_EQ(all[0].storeId, "S1");
  EXPECT_EQ(all[0].lastRevisionDatetime, "20240501000000000");
  EXPECT_EQ(all[1].log, "[ERR][Pay]");
  EXPECT_EQ(all[2].log->size(), 1024u);
}

TEST_F(TraceBLTest, AFailedFlushKeepsTheBuffer) {
  trace_.log("DEBUG", "A", "one");
  auto open = traceDatabaseSlot.shared();
  traceDatabaseSlot.set(nullptr);
  EXPECT_THROW(trace_.saveLogs(), DatabaseNotOpen);
  EXPECT_EQ(trace_.buffer().size(), 1u);
  traceDatabaseSlot.set(open);
  trace_.saveLogs();
  EXPECT_EQ(stored(), 1);
}

TEST_F(TraceBLTest, PruningKeepsTheNewest900Once1000AreExceeded) {
  for (int i = 0; i < 1000; ++i) {
    trace_.log("DEBUG", "T", std::to_string(i));
    clock_.advance(1ms);
  }
  trace_.saveLogs();
  EXPECT_EQ(stored(), 1000);
  trace_.log("DEBUG", "T", "newest");
  trace_.saveLogs();
  EXPECT_EQ(stored(), 900);
  auto oldest = dao().findAllOld(1);
  ASSERT_EQ(oldest.size(), 1u);
  EXPECT_EQ(oldest[0].log, "[DEBUG][T]101");
}

TEST_F(TraceBLTest, OnlyWhatWasSentIsMarked) {
  trace_.log("DEBUG", "T", "first");
  trace_.saveLogs();
  auto sent = trace_.getNotSynced();
  ASSERT_EQ(sent.size(), 1u);

  // The table is emptied and a new entry takes the same id before the acknowledgement.
  trace_.deleteAll();
  clock_.advance(5ms);
  trace_.log("DEBUG", "T", "second");
  trace_.saveLogs();
  ASSERT_EQ(dao().findById(1)->log, "[DEBUG][T]second");
  trace_.setSynced(sent[0]);
  EXPECT_EQ(dao().findNotSynced().size(), 1u);

  trace_.setSynced(trace_.getNotSynced()[0]);
  EXPECT_TRUE(dao().findNotSynced().empty());
  EXPECT_EQ(dao().findById(1)->synchronizedYn, true);

  // A pruned entry is simply not found.
  entity::TraceLog gone;
  gone.id = 77;
  trace_.setSynced(gone);
  dao().updateOne(gone);
}

TEST_F(TraceBLTest, UnsyncedListingLeavesOutNullFlags) {
  traceDatabaseSlot.get().database().exec(
      "INSERT INTO SY1_TRACE_LOG (LOG, LAST_REV_DTTM, SYNCD_YN) VALUES ('x', '1', NULL)");
  EXPECT_TRUE(trace_.getNotSynced().empty());
  EXPECT_FALSE(dao().findAll()[0].synchronizedYn.has_value());
}

TEST_F(TraceBLTest, SwitchingOffEmptiesEverything) {
  trace_.log("DEBUG", "T", "x");
  trace_.saveLogs();
  trace_.log("DEBUG", "T", "y");
  trace_.use(false);
  EXPECT_TRUE(trace_.buffer().empty());
  EXPECT_EQ(stored(), 0);
  trace_.log("DEBUG", "T", "z");
  EXPECT_TRUE(trace_.buffer().empty());
}

}  // namespace
}  // namespace pelmo
