// Access object of `ST1_MNU_ITM`: the shared writes it holds are insert. The table's queries
// are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/MenuItem.h"

namespace pelmo::dao {

class MenuItemDao : public AbstractDao<entity::MenuItem> {
 public:
  MenuItemDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true}, changes) {}
};

}  // namespace pelmo::dao
