// Access object of `ST1_TAB_LNK`, the links that join tables to a main table: update by `ID`
// with abort and delete by `ID` (no insert: the terminal never creates a link), and the
// queries of the table logic.
//
// Engine thread only; SQLite failures pass through as SqliteError.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/TableLink.h"

namespace pelmo::dao {

class TableLinkDao : public AbstractDao<entity::TableLink> {
 public:
  TableLinkDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.update = true, .remove = true}, changes) {}

  // The links of a main table by linked table code as text ("10" before "9").
  std::vector<entity::TableLink> findAllByTableId(const std::string& tableId) {
    return queryList("SELECT * FROM ST1_TAB_LNK WHERE TAB_ID = ?1 ORDER BY LNKD_TAB_ID", tableId);
  }
  std::vector<entity::TableLink> findAllByLinkedTableId(const std::string& linkedTableId) {
    return queryList("SELECT * FROM ST1_TAB_LNK WHERE LNKD_TAB_ID = ?1", linkedTableId);
  }
};

}  // namespace pelmo::dao
