#include "Database/BusinessLogic/ApprovalBL.h"

#include "Database/Dao/ApprovalMasterDao.h"
#include "Database/Dao/ApprovalSrLogDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Transaction.h"
#include "Util/TLog.h"

namespace pelmo {

ApprovalBL& ApprovalBL::instance() {
  static auto* approvals = new ApprovalBL();
  return *approvals;
}

void ApprovalBL::insertApprovalMaster(entity::ApprovalMaster record) noexcept {
  try {
    record.updateTime();
    record.synchronizedYn = false;
    approvalMasterDao().insertOne(record);
  } catch (const std::exception& error) {
    TLog::e("ApprovalBL", std::string("Approval record not stored: ") + error.what());
  } catch (...) {
    TLog::e("ApprovalBL", "Approval record not stored");
  }
}

void ApprovalBL::insertApprovalSrLog(entity::ApprovalSrLog record) {
  record.updateTime();
  record.synchronizedYn = false;
  approvalSrLogDao().insertOne(record);
}

entity::ApprovalSrLog ApprovalBL::getNewApprovalSrLog() {
  entity::ApprovalSrLog record;
  record.createId();
  return record;
}

std::vector<entity::ApprovalMaster> ApprovalBL::getNotSyncedApprovalMaster() {
  return approvalMasterDao().findNotSynced();
}

std::vector<entity::ApprovalSrLog> ApprovalBL::getNotSyncedApprovalSrLog() {
  return approvalSrLogDao().findNotSynced();
}

void ApprovalBL::setApprovalMasterSynced(const std::string& id) {
  auto& dao = approvalMasterDao();
  auto row = dao.findById(id);
  if (!row) return;
  row->synchronizedYn = true;
  dao.updateOne(*row);
}

void ApprovalBL::setApprovalSrLogSynced(const std::string& id) {
  auto& dao = approvalSrLogDao();
  auto row = dao.findById(id);
  if (!row) return;
  row->synchronizedYn = true;
  dao.updateOne(*row);
}

void ApprovalBL::addAll(const std::vector<entity::ApprovalMaster>& rows) {
  auto& dao = approvalMasterDao();
  sqlite::Transaction transaction(posDatabaseSlot.get().database());
  auto uploaded = dao.findAllSynced();
  dao.deleteAll(uploaded);
  dao.insertAll(rows);
  transaction.commit();
}

}  // namespace pelmo
