// Access object of the sale discounts `SL1_SLS_HIS_DC`: insert, update and delete, and the
// queries of a sale's discounts and of the upload. Engine thread only; SQLite failures and
// wrong stored types (SqliteError naming the column) reach the caller unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/SalesHistoryDiscount.h"

namespace pelmo::dao {

class SalesHistoryDiscountDao : public AbstractDao<entity::SalesHistoryDiscount> {
 public:
  using SalesHistoryDiscount = entity::SalesHistoryDiscount;

  SalesHistoryDiscountDao(std::shared_ptr<sqlite::Connection> database,
                          const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  std::optional<SalesHistoryDiscount> findByKey(const std::string& commonDate,
                                                std::int64_t saleSerialNumber,
                                                std::int64_t discountSerialNumber) {
    return querySingle(
        "SELECT * FROM SL1_SLS_HIS_DC WHERE COM_DT = ?1 AND SL_SNO = ?2 AND DC_SNO = ?3",
        commonDate, saleSerialNumber, discountSerialNumber);
  }
  std::vector<SalesHistoryDiscount> findAllBySale(const std::string& commonDate,
                                                  std::int64_t saleSerialNumber) {
    return queryList("SELECT * FROM SL1_SLS_HIS_DC WHERE COM_DT = ?1 AND SL_SNO = ?2", commonDate,
                     saleSerialNumber);
  }
  // Not yet uploaded (flag NULL or 0), newest registration first, unregistered last.
  std::vector<SalesHistoryDiscount> findAllNotSynced() {
    return queryList(
        "SELECT * FROM SL1_SLS_HIS_DC WHERE SYNCD_YN IS NULL OR SYNCD_YN = 0 ORDER BY "
        "FRST_REG_DTTM DESC");
  }
  std::vector<SalesHistoryDiscount> findAllSynced() {
    return queryList("SELECT * FROM SL1_SLS_HIS_DC WHERE SYNCD_YN = 1");
  }
};

}  // namespace pelmo::dao
