/*
 * Runs every insert and update of terminal log rows through CardDataMask::scrubbed, so the stored
 * telegram never holds unmasked card data.
 */
#include "Database/Dao/ApprovalSrLogDao.h"

#include "Database/Util/CardDataMask.h"

namespace pelmo::dao {

void ApprovalSrLogDao::insertOne(const ApprovalSrLog& record) {
  AbstractDao::insertOne(CardDataMask::scrubbed(record));
}

void ApprovalSrLogDao::updateOne(const ApprovalSrLog& record) {
  AbstractDao::updateOne(CardDataMask::scrubbed(record));
}

}  // namespace pelmo::dao
