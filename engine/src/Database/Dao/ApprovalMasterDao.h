// Access object of the approval log `PA1_APPR_MASTER`: insert, update and delete by
// `PA1_APPR_MASTER_ID`, and the lookups of the upload and of the download's replacement.
// Lists come in the database's order. A row whose flag is NULL is neither synchronised nor
// pending: the approval logic always stores 0.
//
// Every write first scrubs the card data out of the record (CardDataMask): the device code
// is masked and the stored result map loses card, track and signature data. Engine thread
// only; SQLite failures and wrong stored types (SqliteError naming the column) reach the
// caller unchanged.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/ApprovalMaster.h"

namespace pelmo::dao {

class ApprovalMasterDao : public AbstractDao<entity::ApprovalMaster> {
 public:
  using ApprovalMaster = entity::ApprovalMaster;

  ApprovalMasterDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  void insertOne(const ApprovalMaster& record);
  void updateOne(const ApprovalMaster& record);
  void insertAll(std::span<const ApprovalMaster> records);
  void updateAll(std::span<const ApprovalMaster> records);

  std::vector<ApprovalMaster> findNotSynced() {
    return queryList("SELECT * FROM PA1_APPR_MASTER WHERE SYNCD_YN = 0");
  }
  std::optional<ApprovalMaster> findById(const std::string& id) {
    return querySingle("SELECT * FROM PA1_APPR_MASTER WHERE PA1_APPR_MASTER_ID = ?1", id);
  }
  std::vector<ApprovalMaster> findAllSynced() {
    return queryList("SELECT * FROM PA1_APPR_MASTER WHERE SYNCD_YN = 1");
  }
};

}  // namespace pelmo::dao
