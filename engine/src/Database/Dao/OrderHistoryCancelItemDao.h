// Access object of `OD1_ODR_HIS_CNCL_ITM`, the cancelled lines of open orders: the single
// shared writes (insert or replace, delete by `ID`; no update), the list delete, and the
// queries of the order logic. The cancel and order times are stored as milliseconds since the
// epoch: an unset time is written as 0 and reads back as the epoch.
//
// Insert or replace also removes a stored row of another `ID` that holds the same business
// day, order serial and line serial (the unique index): callers write one cancelled line per
// cancelled order line, under that line's serial, so that an insert never silently replaces
// another line's row.
//
// Engine thread only; SQLite failures pass through as SqliteError.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/OrderHistoryCancelItem.h"

namespace pelmo::dao {

class OrderHistoryCancelItemDao : public AbstractDao<entity::OrderHistoryCancelItem> {
 public:
  using CancelledLine = entity::OrderHistoryCancelItem;

  OrderHistoryCancelItemDao(std::shared_ptr<sqlite::Connection> database,
                            const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}

  std::optional<CancelledLine> findById(const std::string& id) {
    return querySingle("SELECT * FROM OD1_ODR_HIS_CNCL_ITM WHERE ID = ?1", id);
  }
  std::vector<CancelledLine> findAllByOrder(const std::string& commonDate,
                                            std::int64_t commonSerialNumber) {
    return queryList("SELECT * FROM OD1_ODR_HIS_CNCL_ITM WHERE COM_DT = ?1 AND COM_SNO = ?2",
                     commonDate, commonSerialNumber);
  }
};

}  // namespace pelmo::dao
