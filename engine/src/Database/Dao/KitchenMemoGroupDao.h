// Access object of `ST1_KTCHN_MMO_GRP`: the kitchen memo groups, master data that only the download
// writes (batch insert and delete by key, no update) and reads back only for its last-modified
// mark.
// Engine thread only; SQLite failures reach the caller as SqliteError, and a failed list
// write leaves the table as it was.
#pragma once

#include <memory>
#include <optional>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/KitchenMemoGroup.h"

namespace pelmo::dao {

class KitchenMemoGroupDao : public AbstractDao<entity::KitchenMemoGroup> {
 public:
  KitchenMemoGroupDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}

  // The row whose LAST_REV_DTTM sorts highest (rows without one last); none when empty.
  std::optional<entity::KitchenMemoGroup> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
