// Access object of `IT1_ITM_OPT`: the shared writes it holds are insert. The table's queries
// are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/ItemOption.h"

namespace pelmo::dao {

class ItemOptionDao : public AbstractDao<entity::ItemOption> {
 public:
  ItemOptionDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true}, changes) {}
};

}  // namespace pelmo::dao
