// Access object of `IT1_ITM`: the shared writes it holds are insert, update, delete. The table's
// queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/Item.h"

namespace pelmo::dao {

class ItemDao : public AbstractDao<entity::Item> {
 public:
  ItemDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}
};

}  // namespace pelmo::dao
