// Access object of `ST1_TAB_GRP`, the areas of tables (master data): insert or replace and
// delete by `TAB_GRP_ID` with their list forms (no update), and the download's query.
//
// Engine thread only; SQLite failures pass through as SqliteError.
#pragma once

#include <memory>
#include <optional>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/TableGroup.h"

namespace pelmo::dao {

class TableGroupDao : public AbstractDao<entity::TableGroup> {
 public:
  TableGroupDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}

  std::optional<entity::TableGroup> findOrderByLastRevisionDatetime() {
    return querySingle("SELECT * FROM ST1_TAB_GRP ORDER BY LAST_REV_DTTM DESC LIMIT 1");
  }
};

}  // namespace pelmo::dao
