// Access object of `IT1_SET_ENTY`, the components of set items. Master data that only the
// download writes: insert (single and batch) and queries, no update or delete. Engine
// thread only; SQLite failures reach the caller as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/SetEntity.h"

namespace pelmo::dao {

class SetEntityDao : public AbstractDao<entity::SetEntity> {
 public:
  SetEntityDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true}, changes) {}

  // The set's components not in the given state, by SET_ENTY_SNO as text ("1", "10", "2").
  std::vector<entity::SetEntity> findAllBySetItemIdAndStateCodeOrderBySetEntitySerialNumber(
      const std::string& setItemId, const std::string& stateCode);
  std::optional<entity::SetEntity> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
