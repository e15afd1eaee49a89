// Access object of the sale lines `SL1_SLS_HIS_ITM`: insert, update and delete, and the
// queries of a sale's lines and of the upload. Engine thread only; SQLite failures and wrong
// stored types (SqliteError naming the column) reach the caller unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/SalesHistoryItem.h"

namespace pelmo::dao {

class SalesHistoryItemDao : public AbstractDao<entity::SalesHistoryItem> {
 public:
  using SalesHistoryItem = entity::SalesHistoryItem;

  SalesHistoryItemDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  std::optional<SalesHistoryItem> findByKey(const std::string& commonDate,
                                            std::int64_t saleSerialNumber,
                                            std::int64_t itemSerialNumber) {
    return querySingle(
        "SELECT * FROM SL1_SLS_HIS_ITM WHERE COM_DT = ?1 AND SL_SNO = ?2 AND ITM_SNO = ?3",
        commonDate, saleSerialNumber, itemSerialNumber);
  }
  std::vector<SalesHistoryItem> findAllBySale(const std::string& commonDate,
                                              std::int64_t saleSerialNumber) {
    return queryList("SELECT * FROM SL1_SLS_HIS_ITM WHERE COM_DT = ?1 AND SL_SNO = ?2", commonDate,
                     saleSerialNumber);
  }
  // Not yet uploaded (flag NULL or 0), newest registration first, unregistered last.
  std::vector<SalesHistoryItem> findAllNotSynced() {
    return queryList(
        "SELECT * FROM SL1_SLS_HIS_ITM WHERE SYNCD_YN IS NULL OR SYNCD_YN = 0 ORDER BY "
        "FRST_REG_DTTM DESC");
  }
  std::vector<SalesHistoryItem> findAllSynced() {
    return queryList("SELECT * FROM SL1_SLS_HIS_ITM WHERE SYNCD_YN = 1");
  }
};

}  // namespace pelmo::dao
