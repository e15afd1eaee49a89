// Access object of `ST1_SLF_MNU_ITM`: the shared writes it holds are insert. The table's queries
// are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/SelfMenuItem.h"

namespace pelmo::dao {

class SelfMenuItemDao : public AbstractDao<entity::SelfMenuItem> {
 public:
  SelfMenuItemDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true}, changes) {}
};

}  // namespace pelmo::dao
