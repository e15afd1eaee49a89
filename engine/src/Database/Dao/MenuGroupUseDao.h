// Access object of `ST1_MNU_GRP_USE`: the use of menu groups per business section, master data that
// only the download writes (batch insert and delete by key, no update) and reads back only for
// its last-modified mark. A row with the (MNU_GRP_ID, BIZ_SEC_CD) of a stored row under
// another ID replaces that row through the table's unique index.
// Engine thread only; SQLite failures reach the caller as SqliteError, and a failed list
// write leaves the table as it was.
#pragma once

#include <memory>
#include <optional>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/MenuGroupUse.h"

namespace pelmo::dao {

class MenuGroupUseDao : public AbstractDao<entity::MenuGroupUse> {
 public:
  MenuGroupUseDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}

  // The row whose LAST_REV_DTTM sorts highest (rows without one last); none when empty.
  std::optional<entity::MenuGroupUse> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
