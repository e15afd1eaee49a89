#include "Database/BusinessLogic/ApprovalBL.h"

#include <gtest/gtest.h>

#include <set>

#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Database/Dao/ApprovalMasterDao.h"
#include "Database/Dao/ApprovalSrLogDao.h"

namespace pelmo {
namespace {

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
  for (int i = 0; i < 50; ++i) ids.insert(*approvals.getNewApprovalSrLog().id);
  EXPECT_EQ(ids.size(), 50u);

  auto log = approvals.getNewApprovalSrLog();
  log.approvalTransactionNumber = "T-1";
  log.srType = "0";
  log.logData = "request";
  approvals.insertApprovalSrLog(log);
  auto pending = approvals.getNotSyncedApprovalSrLog();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].firstRegistrantId, "EMP1");
  approvals.setApprovalSrLogSynced(*log.id);
  approvals.setApprovalSrLogSynced("no-such-row");
  EXPECT_TRUE(approvals.getNotSyncedApprovalSrLog().empty());

  auto row = master("M-1", true, "T-1");  // stored as not uploaded, whatever it says
  approvals.insertApprovalMaster(row);
  ASSERT_EQ(approvals.getNotSyncedApprovalMaster().size(), 1u);
  EXPECT_EQ(approvals.getNotSyncedApprovalMaster()[0].stateCode, "00");
  approvals.setApprovalMasterSynced("M-1");
  EXPECT_TRUE(approvals.getNotSyncedApprovalMaster().empty());
}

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
  dao.insertOne(master("UP-1", true, "old"));
  dao.insertOne(master("UP-2", true, "old"));
  dao.insertOne(master("LOCAL", false, "mine"));
  dao.insertOne(master("CLASH", false, "mine"));

  approvals.addAll({master("SRV-1", true, "server"), master("CLASH", true, "server")});
  EXPECT_EQ(allRows(dao), (std::map<std::string, std::string>{
                              {"CLASH", "server"}, {"LOCAL", "mine"}, {"SRV-1", "server"}}));

  approvals.addAll({});
  EXPECT_EQ(allRows(dao), (std::map<std::string, std::string>{{"LOCAL", "mine"}}));
}

}  // namespace
}  // namespace pelmo
