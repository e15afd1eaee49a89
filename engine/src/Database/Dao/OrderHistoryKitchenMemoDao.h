// Access object of `OD1_ODR_HIS_KTCHN_MMO`, the kitchen memos of open order lines: the single
// shared writes (insert or replace, update by `ID` with abort, delete by `ID`), the list
// delete, and the queries of the order logic, the order record and the order upload.
//
// Insert or replace also removes a stored memo of another `ID` that holds the same business
// day, order serial, line serial and memo serial (the unique index): callers clear a line's
// memos and number its new ones from 0 so that an insert never silently replaces another's.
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
#include "Database/Entity/OrderHistoryKitchenMemo.h"

namespace pelmo::dao {

class OrderHistoryKitchenMemoDao : public AbstractDao<entity::OrderHistoryKitchenMemo> {
 public:
  using Memo = entity::OrderHistoryKitchenMemo;

  OrderHistoryKitchenMemoDao(std::shared_ptr<sqlite::Connection> database,
                             const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  // Whether a row holds this id: the key alone, without reading the row.
  bool existsById(const std::string& id) {
    return queryNumber("SELECT 1 FROM OD1_ODR_HIS_KTCHN_MMO WHERE ID = ?1 LIMIT 1", id).has_value();
  }
  std::optional<Memo> findById(const std::string& id) {
    return querySingle("SELECT * FROM OD1_ODR_HIS_KTCHN_MMO WHERE ID = ?1", id);
  }
  // The memos of every line of the order.
  std::vector<Memo> findAllByOrder(const std::string& commonDate, std::int64_t commonSerialNumber) {
    return queryList("SELECT * FROM OD1_ODR_HIS_KTCHN_MMO WHERE COM_DT = ?1 AND COM_SNO = ?2",
                     commonDate, commonSerialNumber);
  }
  // The memos of one line.
  std::vector<Memo> findAllByOrderItem(const std::string& commonDate,
                                       std::int64_t commonSerialNumber,
                                       std::int64_t itemSerialNumber) {
    return byOrderItem_.get(
        database(), memoKey(commonDate, commonSerialNumber, itemSerialNumber), [&] {
          return queryList(
              "SELECT * FROM OD1_ODR_HIS_KTCHN_MMO WHERE COM_DT = ?1 AND COM_SNO = ?2 AND "
              "ITM_SNO = ?3",
              commonDate, commonSerialNumber, itemSerialNumber);
        });
  }

 private:
  ReadMemo<std::vector<Memo>> byOrderItem_;
};

}  // namespace pelmo::dao
