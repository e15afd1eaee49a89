#include "Database/BusinessLogic/ApprovalBL.h"

#include "Database/Dao/ApprovalMasterDao.h"
#include "Database/Dao/ApprovalSrLogDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Transaction.h"
#include "Engine.h"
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
    writeWithHeld([&] { approvalMasterDao().insertOne(record); });
  } catch (const std::exception& error) {
    TLog::e("ApprovalBL", std::string("Approval record not stored: ") + error.what());
  } catch (...) {
    TLog::e("ApprovalBL", "Approval record not stored");
  }
}

void ApprovalBL::insertApprovalSrLog(entity::ApprovalSrLog record) {
  record.updateTime();
  record.synchronizedYn = false;
  writeWithHeld([&] { approvalSrLogDao().insertOne(record); });
}

void ApprovalBL::holdApprovalSrLog(entity::ApprovalSrLog record) {
  record.updateTime();
  record.synchronizedYn = false;
  held_.push_back(std::move(record));
  if (flushPosted_) return;
  flushPosted_ = true;
  asio::post(Engine::instance().executor(), [this] {
    flushPosted_ = false;
    writeHeld();
  });
}

void ApprovalBL::writeWithHeld(const std::function<void()>& write) {
  if (held_.empty()) {
    if (write) write();
    return;
  }
  std::vector<entity::ApprovalSrLog> rows = std::move(held_);
  held_.clear();
  auto& dao = approvalSrLogDao();
  std::exception_ptr failed;
  try {
    sqlite::Transaction transaction(posDatabaseSlot.get().database());
    for (const auto& row : rows) {
      try {
        dao.insertOne(row);
      } catch (const std::exception& error) {
        TLog::e("ApprovalBL", "Approval log row not stored: " + std::string(error.what()));
      }
    }
    // The caller's own row fails alone: the held rows are still committed.
    try {
      if (write) write();
    } catch (...) {
      failed = std::current_exception();
    }
    transaction.commit();
  } catch (const std::exception& error) {
    TLog::e("ApprovalBL", std::to_string(rows.size()) +
                              " approval log rows not stored: " + error.what());
    throw;
  }
  if (failed) std::rethrow_exception(failed);
}

void ApprovalBL::writeHeld() noexcept {
  try {
    writeWithHeld({});
  } catch (...) {
    // Logged where it failed.
  }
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
