// Access object of `ST1_STR`, the store: the shared insert, update and delete (no list
// writes), all rows, the row by id and the newest row. Engine thread only; SQLite failures
// reach the caller as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Dao/ReadMemo.h"
#include "Database/Entity/Store.h"

namespace pelmo::dao {

class StoreDao : public AbstractDao<entity::Store> {
 public:
  StoreDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  std::vector<entity::Store> findAll();
  std::optional<entity::Store> findById(const std::string& storeId);
  std::optional<entity::Store> findOrderByLastRevisionDatetime();

 private:
  ReadMemo<std::vector<entity::Store>> all_;
};

}  // namespace pelmo::dao
