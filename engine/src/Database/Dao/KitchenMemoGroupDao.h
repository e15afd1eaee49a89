// Access object of `ST1_KTCHN_MMO_GRP`: the shared writes it holds are insert, delete. The table's
// queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/KitchenMemoGroup.h"

namespace pelmo::dao {

class KitchenMemoGroupDao : public AbstractDao<entity::KitchenMemoGroup> {
 public:
  KitchenMemoGroupDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}
};

}  // namespace pelmo::dao
