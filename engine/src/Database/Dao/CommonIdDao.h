// Access object of `BA1_COM_ID`, the register of order numbers per business day: the single
// shared writes (insert or replace, delete by `ID`; no update, no list writes) and the queries
// of the order numbering.
//
// Insert or replace also removes a stored row of another `ID` that holds the same business day
// and serial (the unique index): the order numbering takes a new serial as the day's highest +
// 1 (`findHighestByDate`) so that an insert never silently replaces a number in use.
//
// Engine thread only; SQLite failures pass through as SqliteError.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/CommonId.h"

namespace pelmo::dao {

class CommonIdDao : public AbstractDao<entity::CommonId> {
 public:
  CommonIdDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}

  // The day's numbers, highest serial (as a number) first.
  std::vector<entity::CommonId> findAllByDate(const std::string& commonDate) {
    return queryList("SELECT * FROM BA1_COM_ID WHERE COM_DT = ?1 ORDER BY COM_SNO DESC",
                     commonDate);
  }
  // The day's highest number only: the one row the numbering needs of a long day.
  std::optional<entity::CommonId> findHighestByDate(const std::string& commonDate) {
    return querySingle("SELECT * FROM BA1_COM_ID WHERE COM_DT = ?1 ORDER BY COM_SNO DESC LIMIT 1",
                       commonDate);
  }
  std::optional<entity::CommonId> findByKey(const std::string& commonDate,
                                            std::int64_t commonSerialNumber) {
    return querySingle("SELECT * FROM BA1_COM_ID WHERE COM_DT = ?1 AND COM_SNO = ?2", commonDate,
                       commonSerialNumber);
  }
};

}  // namespace pelmo::dao
