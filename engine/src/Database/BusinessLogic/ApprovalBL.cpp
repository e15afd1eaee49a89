/*
 * Stores payment-approval log rows, either at once or after keeping them back in two queues, held
 * send/receive rows and parked master rows, which go into the commit of the next approval write.
 * `writeWithHeld` drains both queues: it takes them, cancels the park timer, and commits them
 * together with the caller's row when both go to the current database. `holdApprovalSrLog` posts a
 * flush to the engine executor, while `parkApprovalMaster` arms a shared timer that
 * `releaseParked` or the limit turns into such a posted flush. `keepFor` writes the queued rows
 * first when the open database changes, so the queues only ever hold rows for one database.
 */
#include "Database/BusinessLogic/ApprovalBL.h"

#include <memory>
#include <utility>

#include "Database/Dao/ApprovalMasterDao.h"
#include "Database/Dao/ApprovalSrLogDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Transaction.h"
#include "Engine.h"
#include "Util/TLog.h"

namespace pelmo {

namespace {

// The fallback that stores parked rows when no row follows them.
std::shared_ptr<asio::steady_timer>& parkTimer() {
  // Never deleted. An empty pointer means no park timer is armed.
  static auto* timer = new std::shared_ptr<asio::steady_timer>();
  return *timer;
}

}  // namespace

ApprovalBL& ApprovalBL::instance() {
  // A heap singleton that is never destroyed.
  static auto* approvals = new ApprovalBL();
  return *approvals;
}

// Catches everything, including what writeWithHeld rethrows from the insert or the commit, so the
// noexcept holds.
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
  // Runs before the push, so rows of a previously open database are written out before this row
  // joins the queue.
  keepFor(posDatabaseSlot.shared());
  held_.push_back(std::move(record));
  // The row is stored by whichever comes first: the next writeWithHeld or the posted flush.
  postFlush();
}

bool ApprovalBL::holdsSrLog(const std::string& transactionNumber, const std::string& srType) {
  for (const entity::ApprovalSrLog& row : held_)
    if (row.approvalTransactionNumber == transactionNumber && row.srType == srType) return true;
  // Held rows are checked first because they are not yet in the table. Parked rows are master
  // rows, so they never match here.
  return approvalSrLogDao().existsByTransaction(transactionNumber, srType);
}

void ApprovalBL::parkApprovalMaster(entity::ApprovalMaster record) {
  record.updateTime();
  record.synchronizedYn = false;
  keepFor(posDatabaseSlot.shared());
  parked_.push_back(std::move(record));
  auto& timer = parkTimer();
  // When a timer is already armed, the row joins the queue under the existing deadline, so a row
  // parked later can wait less than parkLimit_.
  if (timer) return;
  timer = std::make_shared<asio::steady_timer>(Engine::instance().executor(), parkLimit_);
  // The handler keeps its own timer. If the slot has since been reset or rearmed, the comparison
  // fails and nothing runs, even when a cancel came too late to stop expiry.
  timer->async_wait([this, armed = timer](std::error_code error) {
    if (error || parkTimer() != armed) return;
    releaseParked();
  });
}

void ApprovalBL::releaseParked() {
  if (auto& timer = parkTimer()) {
    timer->cancel();
    timer.reset();
  }
  // Only parked rows need a posted flush here, since adding a held row has already posted one.
  if (!parked_.empty()) postFlush();
}

void ApprovalBL::keepFor(const std::shared_ptr<PosDatabase>& database) {
  // Rows kept back belong to the database that was open when they were made.
  if ((!parked_.empty() || !held_.empty()) && keptFor_.lock() != database) writeHeld();
  keptFor_ = database;
}

void ApprovalBL::postFlush() {
  if (flushPosted_) return;
  flushPosted_ = true;
  asio::post(Engine::instance().executor(), [this] {
    // Cleared before writing, so a row held after this point posts a new flush.
    flushPosted_ = false;
    writeHeld();
  });
}

void ApprovalBL::writeWithHeld(const std::function<void()>& write) {
  if (held_.empty() && parked_.empty()) {
    if (write) write();
    return;
  }
  // Both queues, the target and the timer are taken first, so nothing stays queued after this
  // call, whatever fails below.
  std::vector<entity::ApprovalMaster> masters = std::exchange(parked_, {});
  std::vector<entity::ApprovalSrLog> rows = std::exchange(held_, {});
  const std::shared_ptr<PosDatabase> target = std::exchange(keptFor_, {}).lock();
  if (auto& timer = parkTimer()) {
    timer->cancel();
    timer.reset();
  }
  const std::size_t count = masters.size() + rows.size();
  // Closed database: the queued rows are dropped and the caller's write runs on its own.
  if (!target) {
    TLog::e("ApprovalBL",
            std::to_string(count) + " approval log rows not stored: their database was closed");
    if (write) write();
    return;
  }
  // The caller's row shares the commit when it goes to the same database.
  const bool together = target == posDatabaseSlot.shared();
  std::exception_ptr failed;
  try {
    sqlite::Transaction transaction(target->database());
    for (const auto& row : masters) {
      try {
        target->approvalMasterDao().insertOne(row);
      } catch (const std::exception& error) {
        TLog::e("ApprovalBL", std::string("Approval record not stored: ") + error.what());
      }
    }
    for (const auto& row : rows) {
      try {
        target->approvalSrLogDao().insertOne(row);
      } catch (const std::exception& error) {
        TLog::e("ApprovalBL", "Approval log row not stored: " + std::string(error.what()));
      }
    }
    // The caller's own row fails alone: the rows kept back are still committed.
    try {
      if (together && write) write();
    } catch (...) {
      // The write's failure is kept so the queued rows are still committed; it is rethrown
      // afterwards.
      failed = std::current_exception();
    }
    transaction.commit();
  } catch (const std::exception& error) {
    TLog::e("ApprovalBL", std::to_string(count) + " approval log rows not stored: " + error.what());
    // Only a together write shared the failed transaction, so only then does the caller learn of
    // the failure.
    if (together) throw;
  }
  if (!together && write) write();
  if (failed) std::rethrow_exception(failed);
}

void ApprovalBL::writeHeld() noexcept {
  try {
    // An empty function writes only the queued rows.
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
  // In one transaction, deletes the uploaded rows and inserts the server's rows; rows not yet
  // uploaded are kept unless a server row replaces one.
  sqlite::Transaction transaction(posDatabaseSlot.get().database());
  auto uploaded = dao.findAllSynced();
  dao.deleteAll(uploaded);
  dao.insertAll(rows);
  transaction.commit();
}

}  // namespace pelmo
