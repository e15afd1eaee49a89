// Access object of the terminal send/receive log `PA1_APPR_SRLOG`: insert and update by
// `PA1_APPR_SRLOG_ID` (no delete), and the lookups of the upload. Lists come in the
// database's order; a row whose flag is NULL is returned by no query.
//
// Every write first scrubs the card data out of the logged telegram (CardDataMask): card
// numbers are masked, signature images, passwords and keys removed. Engine thread only;
// SQLite failures and wrong stored types (SqliteError naming the column) reach the caller
// unchanged.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/ApprovalSrLog.h"

namespace pelmo::dao {

class ApprovalSrLogDao : public AbstractDao<entity::ApprovalSrLog> {
 public:
  using ApprovalSrLog = entity::ApprovalSrLog;

  ApprovalSrLogDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true}, changes) {}

  void insertOne(const ApprovalSrLog& record);
  void updateOne(const ApprovalSrLog& record);

  std::vector<ApprovalSrLog> findNotSynced() {
    return queryList("SELECT * FROM PA1_APPR_SRLOG WHERE SYNCD_YN = 0");
  }
  // Whether a row of transaction `transactionNumber` with send/receive type `srType` is
  // stored ("0" a request telegram, "1" the terminal's reply).
  bool existsByTransaction(const std::string& transactionNumber, const std::string& srType) {
    return querySingle(
               "SELECT * FROM PA1_APPR_SRLOG WHERE APPR_TR_NO = ?1 AND SR_TYPE = ?2 LIMIT 1",
               transactionNumber, srType)
        .has_value();
  }
  std::optional<ApprovalSrLog> findById(const std::string& id) {
    return querySingle("SELECT * FROM PA1_APPR_SRLOG WHERE PA1_APPR_SRLOG_ID = ?1", id);
  }
};

}  // namespace pelmo::dao
