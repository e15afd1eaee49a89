// Access object of `OD1_ODR_HIS_DEL`: the shared writes it holds are insert, update. The table's
// queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/OrderHistoryDeletion.h"

namespace pelmo::dao {

class OrderHistoryDeletionDao : public AbstractDao<entity::OrderHistoryDeletion> {
 public:
  OrderHistoryDeletionDao(std::shared_ptr<sqlite::Connection> database,
                          const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true}, changes) {}
};

}  // namespace pelmo::dao
