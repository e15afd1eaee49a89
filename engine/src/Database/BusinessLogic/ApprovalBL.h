// The payment-approval log: one master row per payment transaction (begin and end) and the
// send/receive rows of the exchanges, kept apart from the sales tables for the back office;
// the upload's getters and markers and the download's replacement of uploaded master rows.
//
// Rows are stamped (current employee, now) and stored not yet uploaded; the access objects
// scrub card data out of them before every write. `insertApprovalMaster` never fails its
// caller: a transaction's answer must not depend on its log row, so a failed write (the POS
// database missing among others) is logged as an error and the row is lost. The other
// operations throw DatabaseNotOpen without the POS database and pass database errors on.
// A row kept back (held or parked) goes to the database that was open when it was made.
// Engine thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/Entity/ApprovalMaster.h"
#include "Database/Entity/ApprovalSrLog.h"

namespace pelmo {

class PosDatabase;

class ApprovalBL : public BaseBL {
 public:
  static ApprovalBL& instance();

  void insertApprovalMaster(entity::ApprovalMaster record) noexcept;
  void insertApprovalSrLog(entity::ApprovalSrLog record);
  // Stamps the row now and stores it in the commit of the next approval row written while
  // the engine finishes its current piece of work (a terminal's reply and the transaction's
  // end row, written one after the other, share one disk flush), or on its own right after
  // that work. Never fails its caller: a failed write is logged as an error.
  void holdApprovalSrLog(entity::ApprovalSrLog record);
  // Stamps the row now and keeps it back until the next approval row is written, which
  // stores it in the same commit; `releaseParked` (or, at the latest, the park limit) hands it
  // to the engine's current piece of work like a held row. For a row that records no more
  // than that a transaction began: it may wait for the transaction's first exchange.
  void parkApprovalMaster(entity::ApprovalMaster record);
  void releaseParked();
  // How long a parked row waits at most (5 minutes; tests shorten it).
  void setParkLimit(std::chrono::milliseconds limit) { parkLimit_ = limit; }
  // Whether the log holds, stored or still kept back, a send/receive row of transaction
  // `transactionNumber` of type `srType` ("0" sent to the terminal, "1" its reply read).
  bool holdsSrLog(const std::string& transactionNumber, const std::string& srType);
  // A new, unstored send/receive row with a fresh random id.
  entity::ApprovalSrLog getNewApprovalSrLog();

  std::vector<entity::ApprovalMaster> getNotSyncedApprovalMaster();
  std::vector<entity::ApprovalSrLog> getNotSyncedApprovalSrLog();
  // Mark an uploaded row by id; an unknown id changes nothing. Nothing is stamped.
  void setApprovalMasterSynced(const std::string& id);
  void setApprovalSrLogSynced(const std::string& id);

  // The server's master rows replace every uploaded local row; rows not yet uploaded stay
  // (a server row with the same id replaces one). One transaction.
  void addAll(const std::vector<entity::ApprovalMaster>& rows);

 private:
  ApprovalBL() = default;
  // Writes the parked and held rows and then `write` (if any) in one transaction; a row
  // that fails is logged and lost, the others stay. Throws what `write` threw, or why the
  // transaction could not be committed when `write` was part of it.
  void writeWithHeld(const std::function<void()>& write);
  void writeHeld() noexcept;

  void postFlush();
  void keepFor(const std::shared_ptr<PosDatabase>& database);

  std::chrono::milliseconds parkLimit_ = std::chrono::minutes(5);
  std::vector<entity::ApprovalMaster> parked_;
  std::vector<entity::ApprovalSrLog> held_;
  std::weak_ptr<PosDatabase> keptFor_;
  bool flushPosted_ = false;
};

}  // namespace pelmo
