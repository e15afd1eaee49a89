// Access object of `IT1_SET_ENTY`: the shared writes it holds are insert. The table's queries
// are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/SetEntity.h"

namespace pelmo::dao {

class SetEntityDao : public AbstractDao<entity::SetEntity> {
 public:
  SetEntityDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true}, changes) {}
};

}  // namespace pelmo::dao
