// Access object of `ST1_SLF_MNU_GRP`: the shared writes it holds are insert. The table's queries
// are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/SelfMenuGroup.h"

namespace pelmo::dao {

class SelfMenuGroupDao : public AbstractDao<entity::SelfMenuGroup> {
 public:
  SelfMenuGroupDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true}, changes) {}
};

}  // namespace pelmo::dao
