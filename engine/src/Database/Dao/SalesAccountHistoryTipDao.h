// Access object of the tips `SL1_SLS_ACC_HIS_TIP`. Tip rows come only from the back office:
// they arrive through the download's insertAll and leave through its deleteAll; the upload
// confirmation updates them; single-row inserts and deletes are not offered. Engine thread only;
// SQLite failures and wrong stored types (SqliteError naming the column) reach the caller
// unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/SalesAccountHistoryTip.h"

namespace pelmo::dao {

class SalesAccountHistoryTipDao : public AbstractDao<entity::SalesAccountHistoryTip> {
 public:
  using SalesAccountHistoryTip = entity::SalesAccountHistoryTip;

  SalesAccountHistoryTipDao(std::shared_ptr<sqlite::Connection> database,
                            const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  void insertOne(const SalesAccountHistoryTip&) = delete;
  void deleteOne(const SalesAccountHistoryTip&) = delete;

  std::optional<SalesAccountHistoryTip> findByKey(const std::string& commonDate,
                                                  std::int64_t saleSerialNumber,
                                                  std::int64_t salesAccountSerialNumber) {
    return querySingle(
        "SELECT * FROM SL1_SLS_ACC_HIS_TIP WHERE COM_DT = ?1 AND SL_SNO = ?2 AND SLS_ACC_SNO = ?3",
        commonDate, saleSerialNumber, salesAccountSerialNumber);
  }
  // Not yet uploaded (flag NULL or 0), newest registration first, unregistered last.
  std::vector<SalesAccountHistoryTip> findAllNotSynced() {
    return queryList(
        "SELECT * FROM SL1_SLS_ACC_HIS_TIP WHERE SYNCD_YN IS NULL OR SYNCD_YN = 0 ORDER BY "
        "FRST_REG_DTTM DESC");
  }
  std::vector<SalesAccountHistoryTip> findAllSynced() {
    return queryList("SELECT * FROM SL1_SLS_ACC_HIS_TIP WHERE SYNCD_YN = 1");
  }
};

}  // namespace pelmo::dao
