// Access object of `ST1_ST_PLACE`, the places of the store: insert and delete by key (single
// and batch, no update), the rows not uploaded (SYNCD_YN 0, not NULL), the newest row, and
// the list by IS_DEFAULT as text (NULL first) then newest first. Engine thread only; SQLite
// failures reach the caller as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/StorePlace.h"

namespace pelmo::dao {

class StorePlaceDao : public AbstractDao<entity::StorePlace> {
 public:
  StorePlaceDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}

  std::vector<entity::StorePlace> findNotSynced();
  std::optional<entity::StorePlace> findOrderByLastRevisionDatetime();
  std::vector<entity::StorePlace> findAllOrderByIsDefaultAndLastRevisionDatetime();
};

}  // namespace pelmo::dao
