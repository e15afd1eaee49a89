// Access object of `OD1_ODR_HIS_ITM`, the lines of open orders: the single shared writes
// (insert or replace, update by `ID` with abort, delete by `ID`), the list delete, and the
// queries of the order logic and of the order record.
//
// Insert or replace also removes a stored line of another `ID` that holds the same business
// day, order serial and line serial (the unique index): callers number a new line as the
// order's highest line serial + 1 so that an insert never silently replaces a line.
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
#include "Database/Entity/OrderHistoryItem.h"

namespace pelmo::dao {

class OrderHistoryItemDao : public AbstractDao<entity::OrderHistoryItem> {
 public:
  using Line = entity::OrderHistoryItem;

  OrderHistoryItemDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  // Whether a row holds this id: the key alone, without reading the row.
  bool existsById(const std::string& id) {
    return queryNumber("SELECT 1 FROM OD1_ODR_HIS_ITM WHERE ID = ?1 LIMIT 1", id).has_value();
  }
  std::optional<Line> findById(const std::string& id) {
    return querySingle("SELECT * FROM OD1_ODR_HIS_ITM WHERE ID = ?1", id);
  }
  // Every line of the order, cancelling (negative) and unset quantities included.
  std::vector<Line> findAllByOrder(const std::string& commonDate, std::int64_t commonSerialNumber) {
    return queryList("SELECT * FROM OD1_ODR_HIS_ITM WHERE COM_DT = ?1 AND COM_SNO = ?2", commonDate,
                     commonSerialNumber);
  }
  // The payable lines: quantity 0 or more.
  std::vector<Line> findAllForPayment(const std::string& commonDate,
                                      std::int64_t commonSerialNumber) {
    return forPayment_.get(database(), memoKey(commonDate, commonSerialNumber), [&] {
      return queryList(
          "SELECT * FROM OD1_ODR_HIS_ITM WHERE COM_DT = ?1 AND COM_SNO = ?2 AND QTY >= 0",
          commonDate, commonSerialNumber);
    });
  }
  // The lines that one payment of selected menus covers.
  std::vector<Line> findAllPaid(const std::string& commonDate, std::int64_t commonSerialNumber,
                                std::int64_t menuPaymentSerialNumber) {
    return queryList(
        "SELECT * FROM OD1_ODR_HIS_ITM WHERE COM_DT = ?1 AND COM_SNO = ?2 AND MNU_PAY_SNO = ?3",
        commonDate, commonSerialNumber, menuPaymentSerialNumber);
  }

 private:
  ReadMemo<std::vector<Line>> forPayment_;
};

}  // namespace pelmo::dao
