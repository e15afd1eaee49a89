// Access object of `OD1_ODR_HIS`, the open order headers: the single shared writes (insert or
// replace, update by `ID` with abort, delete by `ID`; no list writes) and the queries of the
// order logic and the order sync.
//
// Insert or replace also removes a stored order of another `ID` that holds the same business
// day and serial (the unique index): callers take a new order's serial from the order number
// register (highest + 1) so that an insert never silently replaces an order.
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
#include "Database/Entity/OrderHistory.h"

namespace pelmo::dao {

class OrderHistoryDao : public AbstractDao<entity::OrderHistory> {
 public:
  using Order = entity::OrderHistory;

  OrderHistoryDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  // Orders to send to the other terminals: not yet uploaded, outside the card-terminal table
  // "9999".
  std::vector<Order> findAllNotSynced() {
    return queryList(
        "SELECT * FROM OD1_ODR_HIS WHERE TAB_ID <> \"9999\" AND (SYNCD_YN IS NULL OR SYNCD_YN = "
        "0)");
  }
  std::optional<Order> findByKey(const std::string& commonDate, std::int64_t commonSerialNumber) {
    return querySingle("SELECT * FROM OD1_ODR_HIS WHERE COM_DT = ?1 AND COM_SNO = ?2", commonDate,
                       commonSerialNumber);
  }
  // Whether a row holds this id: the key alone, without reading the row.
  bool existsById(const std::string& id) {
    return queryNumber("SELECT 1 FROM OD1_ODR_HIS WHERE ID = ?1 LIMIT 1", id).has_value();
  }
  std::optional<Order> findById(const std::string& id) {
    return byId_.get(database(), id,
                     [&] { return querySingle("SELECT * FROM OD1_ODR_HIS WHERE ID = ?1", id); });
  }
  std::vector<Order> findAllByDateTableId(const std::string& commonDate,
                                          const std::string& tableId) {
    return queryList("SELECT * FROM OD1_ODR_HIS WHERE COM_DT = ?1 AND TAB_ID = ?2", commonDate,
                     tableId);
  }
  // Whether a table holds any order of the day.
  bool existsByDateTableId(const std::string& commonDate, const std::string& tableId) {
    return queryNumber("SELECT 1 FROM OD1_ODR_HIS WHERE COM_DT = ?1 AND TAB_ID = ?2 LIMIT 1",
                       commonDate, tableId)
        .has_value();
  }
  // A table's orders by id as text ("D_1000" before "D_999").
  std::vector<Order> findAllByTableId(const std::string& tableId) {
    return queryList("SELECT * FROM OD1_ODR_HIS WHERE TAB_ID = ?1 ORDER BY ID ASC", tableId);
  }

 private:
  ReadMemo<std::optional<Order>> byId_;
};

}  // namespace pelmo::dao
