// Access object of `OD1_ODR_HIS_KTCHN_MMO`: the shared writes it holds are insert, update, delete.
// The table's queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/OrderHistoryKitchenMemo.h"

namespace pelmo::dao {

class OrderHistoryKitchenMemoDao : public AbstractDao<entity::OrderHistoryKitchenMemo> {
 public:
  OrderHistoryKitchenMemoDao(std::shared_ptr<sqlite::Connection> database,
                             const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}
};

}  // namespace pelmo::dao
