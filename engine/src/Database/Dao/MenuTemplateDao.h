// Access object of `ST1_MNU_TPL`: the menu templates, master data that only the download writes
// (batch insert and delete by key, no update) and reads back only for its last-modified mark.
// Engine thread only; SQLite failures reach the caller as SqliteError, and a failed list
// write leaves the table as it was.
#pragma once

#include <memory>
#include <optional>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/MenuTemplate.h"

namespace pelmo::dao {

class MenuTemplateDao : public AbstractDao<entity::MenuTemplate> {
 public:
  MenuTemplateDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}

  // The row whose LAST_REV_DTTM sorts highest (rows without one last); none when empty.
  std::optional<entity::MenuTemplate> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
