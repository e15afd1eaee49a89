// Access object of `ST1_STR_TRM`, the store terminals: the shared insert, update and delete
// (no list writes), the row by id and the newest row. Engine thread only; SQLite failures
// reach the caller as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/StoreTerminal.h"

namespace pelmo::dao {

class StoreTerminalDao : public AbstractDao<entity::StoreTerminal> {
 public:
  StoreTerminalDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  std::optional<entity::StoreTerminal> findById(const std::string& storeTerminalId);
  std::optional<entity::StoreTerminal> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
