// Access object of `ST1_TAB`, the tables of the store's floor plan (master data): insert or
// replace and delete by `TAB_ID` with their list forms (no update), and the queries of the
// table logic, the order record, the sales upload and the download.
//
// Engine thread only; SQLite failures pass through as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/Table.h"

namespace pelmo::dao {

class TableDao : public AbstractDao<entity::Table> {
 public:
  TableDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}

  std::optional<entity::Table> findById(const std::string& tableId) {
    return querySingle("SELECT * FROM ST1_TAB WHERE TAB_ID = ?1", tableId);
  }
  std::vector<entity::Table> findAll() { return queryList("SELECT * FROM ST1_TAB"); }
  // The latest revised table; rows without a revision time come only when no row has one.
  std::optional<entity::Table> findOrderByLastRevisionDatetime() {
    return querySingle("SELECT * FROM ST1_TAB ORDER BY LAST_REV_DTTM DESC LIMIT 1");
  }
};

}  // namespace pelmo::dao
