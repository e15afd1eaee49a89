// Access object of `OD1_ODR_HIS_DC`, the discounts of open orders: the single shared writes
// (insert or replace, update by `ID` with abort, delete by `ID`), the list delete, and the
// queries of the order logic and the order upload.
//
// Insert or replace also removes a stored discount of another `ID` that holds the same
// business day, order serial and discount serial (the unique index): callers number a new
// discount as the order's highest discount serial + 1 so that an insert never silently
// replaces one.
//
// Engine thread only; SQLite failures pass through as SqliteError.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Dao/ReadMemo.h"
#include "Database/Entity/OrderHistoryDiscount.h"

namespace pelmo::dao {

class OrderHistoryDiscountDao : public AbstractDao<entity::OrderHistoryDiscount> {
 public:
  using Discount = entity::OrderHistoryDiscount;

  OrderHistoryDiscountDao(std::shared_ptr<sqlite::Connection> database,
                          const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  // Whether a row holds this id: the key alone, without reading the row.
  bool existsById(const std::string& id) {
    return queryNumber("SELECT 1 FROM OD1_ODR_HIS_DC WHERE ID = ?1 LIMIT 1", id).has_value();
  }
  std::optional<Discount> findById(const std::string& id) {
    return querySingle("SELECT * FROM OD1_ODR_HIS_DC WHERE ID = ?1", id);
  }
  std::vector<Discount> findAllByOrder(const std::string& commonDate,
                                       std::int64_t commonSerialNumber) {
    return byOrder_.get(database(), memoKey(commonDate, commonSerialNumber), [&] {
      return queryList("SELECT * FROM OD1_ODR_HIS_DC WHERE COM_DT = ?1 AND COM_SNO = ?2",
                       commonDate, commonSerialNumber);
    });
  }

 private:
  ReadMemo<std::vector<Discount>> byOrder_;
};

}  // namespace pelmo::dao
