/*
 * Forwards each write to the matching AbstractDao write on a copy from CardDataMask::scrubbed, so
 * the stored row loses its card data while the caller's const record is left as it is. The reads
 * are plain queries on SL1_SLS_ACC_HIS_DTL with positional arguments. Sync state splits three
 * ways: NULL or 0 is not synced, 1 is synced, and any other value falls in neither list.
 */
#include "Database/Dao/SalesAccountHistoryDetailsDao.h"

#include "Database/Util/CardDataMask.h"

namespace pelmo::dao {

using entity::SalesAccountHistoryDetails;

void SalesAccountHistoryDetailsDao::insertOne(const SalesAccountHistoryDetails& record) {
  AbstractDao::insertOne(CardDataMask::scrubbed(record));
}

void SalesAccountHistoryDetailsDao::insertNew(const SalesAccountHistoryDetails& record) {
  AbstractDao::insertNew(CardDataMask::scrubbed(record));
}

void SalesAccountHistoryDetailsDao::updateOne(const SalesAccountHistoryDetails& record) {
  AbstractDao::updateOne(CardDataMask::scrubbed(record));
}

void SalesAccountHistoryDetailsDao::insertAll(std::span<const SalesAccountHistoryDetails> records) {
  // The span is scrubbed as a whole before AbstractDao sees any record.
  AbstractDao::insertAll(CardDataMask::scrubbed(records));
}

void SalesAccountHistoryDetailsDao::updateAll(std::span<const SalesAccountHistoryDetails> records) {
  AbstractDao::updateAll(CardDataMask::scrubbed(records));
}

std::optional<SalesAccountHistoryDetails> SalesAccountHistoryDetailsDao::findById(
    const std::string& id) {
  return querySingle("SELECT * FROM SL1_SLS_ACC_HIS_DTL WHERE ID = ?1", id);
}

std::optional<SalesAccountHistoryDetails> SalesAccountHistoryDetailsDao::findBySale(
    const std::string& commonDate, std::int64_t saleSerialNumber,
    std::int64_t salesAccountSerialNumber) {
  return querySingle(
      "SELECT * FROM SL1_SLS_ACC_HIS_DTL WHERE COM_DT = ?1 AND SL_SNO = ?2 AND SLS_ACC_SNO = ?3",
      commonDate, saleSerialNumber, salesAccountSerialNumber);
}

std::vector<SalesAccountHistoryDetails> SalesAccountHistoryDetailsDao::findAllNotSynced() {
  // There is no state test, so deleted details are uploaded too; a NULL registration stamp sorts
  // lowest and comes last.
  return queryList(
      "SELECT * FROM SL1_SLS_ACC_HIS_DTL WHERE SYNCD_YN IS NULL OR SYNCD_YN = 0 ORDER BY "
      "FRST_REG_DTTM DESC");
}

std::vector<SalesAccountHistoryDetails> SalesAccountHistoryDetailsDao::findAllSynced() {
  // No order is asked for, so rows come in whatever order SQLite returns them.
  return queryList("SELECT * FROM SL1_SLS_ACC_HIS_DTL WHERE SYNCD_YN = 1");
}

}  // namespace pelmo::dao
