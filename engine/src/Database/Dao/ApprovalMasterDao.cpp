/*
 * Passes each single and batch insert or update of approval records through CardDataMask::scrubbed
 * before the shared write. Deletes and reads are not overridden and go straight to AbstractDao.
 */
#include "Database/Dao/ApprovalMasterDao.h"

#include "Database/Util/CardDataMask.h"

namespace pelmo::dao {

// The scrubbed result is what reaches the table, so a later findById returns the masked values,
// not the caller's.
void ApprovalMasterDao::insertOne(const ApprovalMaster& record) {
  AbstractDao::insertOne(CardDataMask::scrubbed(record));
}

void ApprovalMasterDao::updateOne(const ApprovalMaster& record) {
  AbstractDao::updateOne(CardDataMask::scrubbed(record));
}

void ApprovalMasterDao::insertAll(std::span<const ApprovalMaster> records) {
  AbstractDao::insertAll(CardDataMask::scrubbed(records));
}

void ApprovalMasterDao::updateAll(std::span<const ApprovalMaster> records) {
  AbstractDao::updateAll(CardDataMask::scrubbed(records));
}

}  // namespace pelmo::dao
