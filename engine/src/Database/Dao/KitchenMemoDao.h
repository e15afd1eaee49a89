// Access object of `ST1_KTCHN_MMO`: the shared writes it holds are insert, delete. The table's
// queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/KitchenMemo.h"

namespace pelmo::dao {

class KitchenMemoDao : public AbstractDao<entity::KitchenMemo> {
 public:
  KitchenMemoDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}
};

}  // namespace pelmo::dao
