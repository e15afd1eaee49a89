/*
 * Exercises ApprovalBL's storage of approval log rows and approval master rows: fresh log ids,
 * upload marking, reply rows held until the next master row, begin rows parked until a later row
 * or their release, and server rows replacing the uploaded ones. Each test builds its own
 * SettingsWorld around the shared ApprovalBL singleton. The tests of held and parked rows run
 * their calls through onEngine, so a write deferred to the end of the engine's current work shows
 * up only in a later onEngine call or after drainEngine. Anything a test changes on the singleton
 * or on TLog, such as the park limit or the trace sink, it sets back before it ends.
 */
#include "Database/BusinessLogic/ApprovalBL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Database/Dao/ApprovalMasterDao.h"
#include "Database/Dao/ApprovalSrLogDao.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Connection.h"
#include "Util/TLog.h"
#include "pelmo/FacadeTesting.h"

namespace pelmo {
namespace {

// Sets only the id, the transaction number and the upload flag; the first test expects
// insertApprovalMaster to fill in the state code "00" itself.
entity::ApprovalMaster master(const std::string& id, bool synced, const std::string& tranNo) {
  entity::ApprovalMaster row;
  row.id = id;
  row.approvalTransactionNumber = tranNo;
  row.synchronizedYn = synced;
  return row;
}

TEST(ApprovalBLTest, LogRowsGetFreshIdsAndLeaveTheUploadOnceMarked) {
  testing::SettingsWorld world;
  auto& approvals = ApprovalBL::instance();
  std::set<std::string> ids;
  // Fifty fresh rows go into a set, so a size of 50 proves that no id came back twice.
  for (int i = 0; i < 50; ++i) ids.insert(*approvals.getNewApprovalSrLog().id);
  EXPECT_EQ(ids.size(), 50u);

  auto log = approvals.getNewApprovalSrLog();
  log.approvalTransactionNumber = "T-1";
  log.srType = "0";
  log.logData = "request";
  approvals.insertApprovalSrLog(log);
  auto pending = approvals.getNotSyncedApprovalSrLog();
  ASSERT_EQ(pending.size(), 1u);
  // The test never sets the registrant; the insert fills it with "EMP1", the employee the
  // SettingsWorld fixture is expected to provide.
  EXPECT_EQ(pending[0].firstRegistrantId, "EMP1");
  approvals.setApprovalSrLogSynced(*log.id);
  // An id with no row must neither throw nor touch the row marked just before.
  approvals.setApprovalSrLogSynced("no-such-row");
  EXPECT_TRUE(approvals.getNotSyncedApprovalSrLog().empty());

  auto row = master("M-1", true, "T-1");  // stored as not uploaded, whatever it says
  approvals.insertApprovalMaster(row);
  ASSERT_EQ(approvals.getNotSyncedApprovalMaster().size(), 1u);
  // The test never sets a state code, so "00" must come from the insert.
  EXPECT_EQ(approvals.getNotSyncedApprovalMaster()[0].stateCode, "00");
  approvals.setApprovalMasterSynced("M-1");
  EXPECT_TRUE(approvals.getNotSyncedApprovalMaster().empty());
}

// A terminal's reply row is held for the transaction's end row, which follows it at once:
// both are stored before the engine moves on, and the reply is never lost with the end row.
TEST(ApprovalBLTest, AHeldReplyRowIsStoredWithTheNextRowOrRightAfterItsWork) {
  using pelmo::testing::onEngine;
  ::pelmo::testing::SettingsWorld world;
  auto& approvals = ApprovalBL::instance();
  // Builds an unsaved reply row (type "1") for a transaction; nothing is written until it is held.
  const auto reply = [&](const char* tranNo) {
    auto row = approvals.getNewApprovalSrLog();
    row.approvalTransactionNumber = tranNo;
    row.srType = "1";
    row.logData = "reply";
    return row;
  };
  // Sorted so that the comparisons do not depend on the order in which rows come back.
  const auto replyRows = [&] {
    std::vector<std::string> tranNos;
    for (const auto& row : approvals.getNotSyncedApprovalSrLog())
      tranNos.push_back(row.approvalTransactionNumber.value_or(""));
    std::sort(tranNos.begin(), tranNos.end());
    return tranNos;
  };
  std::vector<std::string> errors;
  // The sink is swapped on the engine thread to collect ERR lines, and the sink it returns is put
  // back at the end of the test.
  auto previous = onEngine([&] {
    return TLog::setTraceSink([&](std::string_view level, std::string_view, std::string_view text) {
      if (level == "ERR") errors.emplace_back(text);
    });
  });

  // No row follows: the reply is stored once the engine's current work is done.
  EXPECT_TRUE(onEngine([&] {
    // The hold and the read run in the same engine task, so the read must still find nothing; the
    // next onEngine call runs after that task and finds T-1.
    approvals.holdApprovalSrLog(reply("T-1"));
    return replyRows();
  }).empty());
  EXPECT_EQ(onEngine(replyRows), (std::vector<std::string>{"T-1"}));

  // The end row follows: it stores the reply in its commit; an end row that cannot be
  // written keeps the reply stored all the same.
  const auto stored = onEngine([&] {
    // The trigger aborts any insert of a master row for T-2, so M-2 fails; M-3 is still inserted
    // after it, so that failure must not escape the task.
    world.db().database().exec(
        "CREATE TRIGGER refused BEFORE INSERT ON PA1_APPR_MASTER WHEN NEW.APPR_TR_NO = 'T-2' "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    approvals.holdApprovalSrLog(reply("T-2"));
    approvals.insertApprovalMaster(master("M-2", false, "T-2"));
    approvals.holdApprovalSrLog(reply("T-3"));
    approvals.insertApprovalMaster(master("M-3", false, "T-3"));
    return replyRows();
  });
  // All three replies are visible inside the same task, so T-2 and T-3 were written by the master
  // inserts that followed them, not by a deferred write.
  EXPECT_EQ(stored, (std::vector<std::string>{"T-1", "T-2", "T-3"}));
  ::pelmo::testing::drainEngine();
  // Draining afterwards must neither add nor drop a reply row.
  EXPECT_EQ(onEngine(replyRows), stored);
  const auto masters = onEngine([&] { return approvals.getNotSyncedApprovalMaster(); });
  ASSERT_EQ(masters.size(), 1u);
  EXPECT_EQ(masters[0].id, "M-3");
  // The refused insert must reach the trace sink exactly once.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("disk full"), std::string::npos) << errors[0];
  onEngine([&] { TLog::setTraceSink(std::move(previous)); });
}

// A parked begin row waits for the next row and goes with it; released, it is stored once
// the engine's current work is done; left alone, the park limit stores it.
TEST(ApprovalBLTest, AParkedRowWaitsForTheNextRowOrItsRelease) {
  using pelmo::testing::onEngine;
  ::pelmo::testing::SettingsWorld world;
  auto& approvals = ApprovalBL::instance();
  const auto ids = [&] {
    std::vector<std::string> stored;
    for (const auto& row : approvals.getNotSyncedApprovalMaster()) stored.push_back(*row.id);
    std::sort(stored.begin(), stored.end());
    return stored;
  };
  using Ids = std::vector<std::string>;

  // Unlike a held reply, a parked row is not stored when the task ends: even after drainEngine
  // nothing is found.
  const auto parkedAt = onEngine([&] {
    approvals.parkApprovalMaster(master("B-1", false, "T-1"));
    return approvals.getNotSyncedApprovalMaster();
  });
  EXPECT_TRUE(parkedAt.empty());
  ::pelmo::testing::drainEngine();
  EXPECT_EQ(onEngine(ids), Ids{});
  auto request = approvals.getNewApprovalSrLog();
  request.approvalTransactionNumber = "T-1";
  // The next log row insert carries the parked B-1 into the database along with it.
  onEngine([&] { approvals.insertApprovalSrLog(request); });
  EXPECT_EQ(onEngine(ids), Ids{"B-1"});
  EXPECT_EQ(onEngine([&] { return approvals.getNotSyncedApprovalSrLog().size(); }), 1u);

  onEngine([&] {
    approvals.parkApprovalMaster(master("B-2", false, "T-2"));
    // Released inside the task, B-2 is stored once the task is done, so the next onEngine call
    // sees it.
    approvals.releaseParked();
  });
  EXPECT_EQ(onEngine(ids), (Ids{"B-1", "B-2"}));

  onEngine([&] {
    // With a 1 ms limit, B-3 must be stored with no further row; the loop below polls about 2000
    // times with 1 ms sleeps before giving up.
    approvals.setParkLimit(std::chrono::milliseconds(1));
    approvals.parkApprovalMaster(master("B-3", false, "T-3"));
  });
  for (int i = 0; i < 2000 && onEngine(ids).size() < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(onEngine(ids), (Ids{"B-1", "B-2", "B-3"}));
  // Sets the limit back to five minutes so that the 1 ms limit does not carry over to later tests
  // on the same singleton.
  onEngine([&] { approvals.setParkLimit(std::chrono::minutes(5)); });
}

// Every row, uploaded or not, by id; a synced row would overwrite a pending one with the same id.
std::map<std::string, std::string> allRows(dao::ApprovalMasterDao& dao) {
  std::map<std::string, std::string> rows;
  for (const auto& row : dao.findNotSynced()) rows[*row.id] = *row.approvalTransactionNumber;
  for (const auto& row : dao.findAllSynced()) rows[*row.id] = *row.approvalTransactionNumber;
  return rows;
}

TEST(ApprovalBLTest, TheServersRowsReplaceOnlyTheUploadedOnes) {
  testing::SettingsWorld world;
  auto& approvals = ApprovalBL::instance();
  auto& dao = world.db().approvalMasterDao();
  // Two uploaded rows, one local row, and a local row CLASH whose id the server list also carries.
  dao.insertOne(master("UP-1", true, "old"));
  dao.insertOne(master("UP-2", true, "old"));
  dao.insertOne(master("LOCAL", false, "mine"));
  dao.insertOne(master("CLASH", false, "mine"));

  // Expected: UP-1 and UP-2 are gone, LOCAL stays, and CLASH is taken over by the server's version
  // even though it was a local row.
  approvals.addAll({master("SRV-1", true, "server"), master("CLASH", true, "server")});
  EXPECT_EQ(allRows(dao), (std::map<std::string, std::string>{
                              {"CLASH", "server"}, {"LOCAL", "mine"}, {"SRV-1", "server"}}));

  // Even an empty list removes the uploaded rows, here SRV-1 and CLASH, and leaves LOCAL.
  approvals.addAll({});
  EXPECT_EQ(allRows(dao), (std::map<std::string, std::string>{{"LOCAL", "mine"}}));
}

}  // namespace
}  // namespace pelmo
