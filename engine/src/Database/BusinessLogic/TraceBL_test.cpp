/*
 * Runs TraceBL against a real trace database: each fixture test starts with a test clock, loaded
 * preferences, a filled trace slot, store "S1" and terminal "T1", and the switch on, and ends
 * switched off with the slot emptied. The tests push lines in with `log` or `keep`, flush them
 * with `saveLogs`, then read the table back through the DAO. They cover batch writes, failed
 * flushes, pruning, kept evidence, acknowledgement matching, masking and the bounded buffer. The
 * timer test uses the singleton on the engine loop instead, because the flush timer lives there.
 */
#include "Database/BusinessLogic/TraceBL.h"

#include <gtest/gtest.h>

#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Database/Dao/TraceLogDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/Sqlite/Connection.h"
#include "Database/TraceDatabase.h"
#include "Database/testing/TempDatabaseFolder.h"
#include "Util/Clock.h"
#include "Util/Log.h"
#include "Util/MyPrefs.h"
#include "pelmo/FacadeTesting.h"

namespace pelmo {
namespace {

using namespace std::chrono_literals;

class TraceBLTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the clock exists before `scoped_` takes it, and the
  // folder exists before the database is built in the body.
  TraceBLTest()
      : clock_(LocalDateTime(std::chrono::sys_days(2024y / 5 / 1).time_since_epoch())),
        scoped_(clock_) {
    // Preferences come first: `use` stores the switch in them, and while they are not loaded the
    // switch reads off.
    testing::SettingsWorld::prefs();
    traceDatabaseSlot.set(TraceDatabaseFactory::databaseBuilder("trace.db").build());
    trace_.setPosInfo("S1", "T1");
    trace_.use(true);
  }
  // The destructor body runs before the members are destroyed, so the table is emptied and the
  // slot released while the temporary folder still exists.
  ~TraceBLTest() override {
    trace_.use(false);
    traceDatabaseSlot.set(nullptr);
  }

  dao::TraceLogDao& dao() { return traceDatabaseSlot.get().traceLogDao(); }
  // -1 tells a missing count apart from an empty table.
  std::int64_t stored() { return dao().count()->count.value_or(-1); }

  testing::TempDatabaseFolder folder_;
  TestClock clock_;
  ScopedClock scoped_;
  TraceBL trace_;
};

// Nothing reaches the table until the flush: the three lines wait in the buffer, then arrive in
// logging order with ids from 1 on a fresh table.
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
  EXPECT_EQ(all[1].log, "[ERR]Pay");  // a tag alone is the line's text
  // The cut applies to the whole composed line, prefix included, so 2000 characters of message
  // give exactly 1024.
  EXPECT_EQ(all[2].log->size(), 1024u);
}

TEST_F(TraceBLTest, AFailedFlushKeepsTheBuffer) {
  trace_.log("DEBUG", "A", "one");
  // A shared handle keeps the open database alive while the slot is empty, so it can be put back.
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

// Evidence of an interrupted payment waits for the upload however much is logged after it;
// once uploaded it is pruned like any other line.
TEST_F(TraceBLTest, PruningKeepsTheEvidenceNotYetUploaded) {
  // `keep` writes at once, without a flush. Marking this first copy as synced makes it prunable.
  trace_.keep("ERR", "InterruptedPayment", "interrupted card payment: uploaded");
  trace_.setSynced(dao().findAll().front());
  clock_.advance(1ms);
  trace_.keep("ERR", "InterruptedPayment", "interrupted card payment: waiting");
  clock_.advance(1ms);
  // The text only looks like evidence; its tag is "Order", so it is pruned like any other line.
  trace_.log("ERR", "Order", "[InterruptedPayment]lookalike");
  // 2000 lines flushed in batches of 500 prune several times. The waiting evidence counts toward
  // the 900, so 899 ordinary lines remain (1101..1999), as the next check computes.
  for (int i = 0; i < 2 * TraceBL::kPruneAbove; ++i) {
    clock_.advance(1ms);
    trace_.log("DEBUG", "T", std::to_string(i));
    if (i % 500 == 499) trace_.saveLogs();
  }
  trace_.saveLogs();
  EXPECT_EQ(stored(), TraceBL::kKeepAfterPrune);
  const auto oldest = dao().findAllOld(2);
  ASSERT_EQ(oldest.size(), 2u);
  EXPECT_EQ(oldest[0].log, "[ERR][InterruptedPayment]interrupted card payment: waiting");
  // The rest are the newest ordinary lines.
  EXPECT_EQ(oldest[1].log,
            "[DEBUG][T]" + std::to_string(2 * TraceBL::kPruneAbove - TraceBL::kKeepAfterPrune + 1));
  EXPECT_FALSE(trace_.holds("interrupted card payment: uploaded"));

  // Once acknowledged, the evidence is ordinary. "one more" plus 101 fillers bring 900 up to 1002,
  // which is above 1000, and the prune now removes it as the oldest line.
  trace_.setSynced(oldest[0]);
  trace_.log("DEBUG", "T", "one more");
  for (int i = 0; i <= TraceBL::kPruneAbove - TraceBL::kKeepAfterPrune; ++i)
    trace_.log("DEBUG", "T", "filler");
  trace_.saveLogs();
  EXPECT_FALSE(trace_.holds("interrupted card payment: waiting"));
}

// `getNotSynced` hands out copies, so `sent` still describes the first line after the table
// changes.
TEST_F(TraceBLTest, OnlyWhatWasSentIsMarked) {
  trace_.log("DEBUG", "T", "first");
  trace_.saveLogs();
  auto sent = trace_.getNotSynced();
  ASSERT_EQ(sent.size(), 1u);

  // The table is emptied and a new entry takes the same id before the acknowledgement.
  trace_.deleteAll();
  // The new line differs from the sent one in both text and time, although `deleteAll` lets it
  // reuse id 1.
  clock_.advance(5ms);
  trace_.log("DEBUG", "T", "second");
  trace_.saveLogs();
  ASSERT_EQ(dao().findById(1)->log, "[DEBUG][T]second");
  // The late acknowledgement finds id 1 but not what was sent, so the newer line stays unsent.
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
  // A raw insert leaves the flag NULL, a state that `log`, `keep` and `saveLogs` in these tests
  // never produce.
  traceDatabaseSlot.get().database().exec(
      "INSERT INTO SY1_TRACE_LOG (LOG, LAST_REV_DTTM, SYNCD_YN) VALUES ('x', '1', NULL)");
  EXPECT_TRUE(trace_.getNotSynced().empty());
  EXPECT_FALSE(dao().findAll()[0].synchronizedYn.has_value());
}

// "x" is stored and "y" only buffered; switching off removes both, and later lines are not
// buffered.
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

TEST_F(TraceBLTest, SecretValuesAreMaskedWhateverTheirKind) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Each case pairs an input with its expected output. Masked values cover escaped quotes,
  // numbers, null, booleans, and maps whose strings hold a closing brace. A dotted key ending in a
  // secret name is masked, but "pinned" and "PWR" are not. JSON escaped inside a text is masked
  // too. Spaces around the colon are dropped, and prose or a key with nothing after its colon
  // passes unchanged.
  const Case cases[] = {
      {R"({"loginId":"kim","password":"hunter2"})", R"({"loginId":"kim","password":"********"})"},
      {R"({"password" : "a\"b", "x":1})", R"({"password":"********", "x":1})"},
      {R"({"pin": 1234, "token": null, "loginPassword": true})",
       R"({"pin":"********", "token":"********", "loginPassword":"********"})"},
      {R"({"kiosk.adminPin":"0000","pinned":"yes"})",
       R"({"kiosk.adminPin":"********","pinned":"yes"})"},
      {R"({"PW":"p","CLIENT_SECRET":{"a":[1,"}"]},"PWR":"keep"})",
       R"({"PW":"********","CLIENT_SECRET":"********","PWR":"keep"})"},
      {R"(body="{\"token\":\"abc\",\"n\":2}")", R"(body="{\"token\":\"********\",\"n\":2}")"},
      {R"({"newPassword":"n","cardNo":"9410123456781234","storeId":"S1"})",
       R"({"newPassword":"********","cardNo":"********","storeId":"S1"})"},
      {"password is not a key here", "password is not a key here"},
      {R"({"password":)", R"({"password":)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TraceBL::_filter(c.in), c.out) << c.in;
  }
  // `log` applies the same filter before buffering.
  trace_.log("DEBUG", "sync.login", R"( >> {"loginId":"kim","password":"hunter2"})");
  EXPECT_EQ(trace_.buffer().back().log,
            R"([DEBUG][sync.login] >> {"loginId":"kim","password":"********"})");
}

TEST_F(TraceBLTest, WithoutATraceDatabaseOnlyTheNewestLinesAreKept) {
  traceDatabaseSlot.set(nullptr);
  for (int i = 0; i < 1005; ++i) trace_.log("DEBUG", "T", std::to_string(i));
  ASSERT_EQ(trace_.buffer().size(), TraceBL::kMaxBuffered);
  EXPECT_EQ(trace_.buffer().front().log, "[DEBUG][T]5");
  EXPECT_EQ(trace_.buffer().back().log, "[DEBUG][T]1004");
  // Switching off without a database drops the buffer and stores the switch.
  EXPECT_FALSE(trace_.use(false));
  EXPECT_TRUE(trace_.buffer().empty());
  EXPECT_FALSE(MyPrefs::instance().useTraceLog());
}

TEST_F(TraceBLTest, WhileTheTraceDatabaseRefusesWritesOnlyTheNewestLinesAreKept) {
  std::vector<std::string> warnings;
  // Only warning lines ("W:") are collected. The previous sink is restored at the end.
  auto previous = Log::setSink([&](std::string_view line) {
    if (line.starts_with("W:")) warnings.emplace_back(line);
  });
  // SQLite now refuses writes, so each flush at i = 0, 500, …, 2000 throws and keeps the buffer.
  // Of 2010 lines, 1010..2009 remain, and the failed flushes never re-arm the warning.
  traceDatabaseSlot.get().database().exec("PRAGMA query_only = ON");
  for (int i = 0; i < 2010; ++i) {
    trace_.log("DEBUG", "T", std::to_string(i));
    if (i % 500 == 0) {
      EXPECT_ANY_THROW(trace_.saveLogs());
    }
  }
  ASSERT_EQ(trace_.buffer().size(), TraceBL::kMaxBuffered);
  EXPECT_EQ(trace_.buffer().front().log, "[DEBUG][T]1010");
  EXPECT_EQ(trace_.buffer().back().log, "[DEBUG][T]2009");
  EXPECT_EQ(warnings.size(), 1u) << "one warning, not one per dropped line";

  // Writes work again: the kept lines are stored, and a later overflow warns again.
  traceDatabaseSlot.get().database().exec("PRAGMA query_only = OFF");
  // The first successful flush stores all 1000 lines, which is not above the prune limit, and
  // re-arms the warning.
  trace_.saveLogs();
  EXPECT_EQ(stored(), 1000);
  EXPECT_TRUE(trace_.buffer().empty());
  traceDatabaseSlot.get().database().exec("PRAGMA query_only = ON");
  // 1001 lines overflow by one, which is enough for the second warning.
  for (int i = 0; i < 1001; ++i) trace_.log("DEBUG", "T", "again");
  EXPECT_EQ(trace_.buffer().size(), TraceBL::kMaxBuffered);
  EXPECT_EQ(warnings.size(), 2u);
  traceDatabaseSlot.get().database().exec("PRAGMA query_only = OFF");
  Log::setSink(previous);
}

TEST_F(TraceBLTest, NothingIsBufferedWhileOffOrWithoutATerminal) {
  trace_.use(false);
  trace_.log("DEBUG", "T", "off");
  EXPECT_TRUE(trace_.buffer().empty());
  trace_.use(true);
  // An empty terminal id is treated like none.
  trace_.setPosInfo("S1", "");
  trace_.log("DEBUG", "T", "no terminal");
  EXPECT_TRUE(trace_.buffer().empty());
  trace_.setPosInfo("S1", "T1");
  trace_.log("DEBUG", "T", "on");
  EXPECT_EQ(trace_.buffer().size(), 1u);
}

// Kept evidence was stored for the back office whatever the switch: switching off drops it
// only once it has been uploaded.
TEST_F(TraceBLTest, SwitchingOffKeepsTheEvidenceNotYetUploaded) {
  trace_.keep("ERR", "InterruptedPayment", "interrupted card payment: uploaded");
  trace_.setSynced(dao().findAll().front());
  trace_.keep("ERR", "InterruptedPayment", "interrupted card payment: waiting");
  trace_.log("ERR", "Order", "[InterruptedPayment]lookalike");
  trace_.log("DEBUG", "Order", "saved");
  trace_.saveLogs();
  // The two kept lines were stored at once; the flush adds the lookalike and "saved".
  ASSERT_EQ(stored(), 4);
  EXPECT_THROW(trace_.keep("ERR", "Order", "not a keeper"), std::invalid_argument);

  // Switching off leaves only evidence that has not been uploaded.
  trace_.use(false);
  const auto left = dao().findAll();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].log, "[ERR][InterruptedPayment]interrupted card payment: waiting");
  // Once uploaded it goes with the next switch-off.
  trace_.setSynced(left[0]);
  // Switching on and off again now removes the evidence, because it was acknowledged.
  trace_.use(true);
  trace_.use(false);
  EXPECT_EQ(stored(), 0);
}

TEST(TraceTimerTest, TheFlushTimerWritesWhileOnAndStopsWhenSwitchedOff) {
  testing::TempDatabaseFolder folder;
  auto& trace = TraceBL::instance();
  // `onEngine` runs the lambda on the engine loop and returns its result. The interval is set
  // before the timer starts, because it only applies to timers started later.
  testing::onEngine([&] {
    testing::SettingsWorld::prefs();
    traceDatabaseSlot.set(TraceDatabaseFactory::databaseBuilder("trace.db").build());
    trace.setFlushInterval(std::chrono::milliseconds(1));
    trace.use(true);
    trace.setPosInfo("S1", "T1");
    EXPECT_TRUE(trace.timerRunning());
    trace.log("DEBUG", "T", "tick");
  });
  std::int64_t stored = 0;
  // The loop polls the count on the engine thread in 1 ms steps, for about 2 s at most, until the
  // timer's flush has stored the line.
  for (int i = 0; i < 2000 && stored == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stored = testing::onEngine(
        [] { return traceDatabaseSlot.get().traceLogDao().count()->count.value_or(0); });
  }
  EXPECT_EQ(stored, 1);
  // Restores the singleton's interval, ids and slot, so later tests that use the instance start
  // from defaults.
  testing::onEngine([&] {
    trace.use(false);
    EXPECT_FALSE(trace.timerRunning());
    EXPECT_EQ(traceDatabaseSlot.get().traceLogDao().count()->count.value_or(-1), 0);
    trace.setFlushInterval(TraceBL::kFlushInterval);
    trace.setPosInfo(std::nullopt, std::nullopt);
    traceDatabaseSlot.set(nullptr);
  });
}

}  // namespace
}  // namespace pelmo
