// Access object of `ST1_TAB_PROC`, the working state of each table while orders are open on
// it: insert or replace, update and delete by `TAB_ID`, and the order logic's query.
//
// Engine thread only; SQLite failures pass through as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/TableProcess.h"

namespace pelmo::dao {

class TableProcessDao : public AbstractDao<entity::TableProcess> {
 public:
  TableProcessDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  std::optional<entity::TableProcess> findById(const std::string& tableId) {
    return querySingle("SELECT * FROM ST1_TAB_PROC WHERE TAB_ID = ?1", tableId);
  }
};

}  // namespace pelmo::dao
