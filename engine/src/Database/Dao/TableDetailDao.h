// Access object of `ST1_TAB_DTL`, the details of each table (master data): insert or replace
// and delete by `TAB_ID` with their list forms (no update), and the download's query.
//
// Engine thread only; SQLite failures pass through as SqliteError.
#pragma once

#include <memory>
#include <optional>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/TableDetail.h"

namespace pelmo::dao {

class TableDetailDao : public AbstractDao<entity::TableDetail> {
 public:
  TableDetailDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}

  std::optional<entity::TableDetail> findOrderByLastRevisionDatetime() {
    return querySingle("SELECT * FROM ST1_TAB_DTL ORDER BY LAST_REV_DTTM DESC LIMIT 1");
  }
};

}  // namespace pelmo::dao
