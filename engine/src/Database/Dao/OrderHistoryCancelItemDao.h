// Access object of `OD1_ODR_HIS_CNCL_ITM`: the shared writes it holds are insert, delete. The
// table's queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/OrderHistoryCancelItem.h"

namespace pelmo::dao {

class OrderHistoryCancelItemDao : public AbstractDao<entity::OrderHistoryCancelItem> {
 public:
  OrderHistoryCancelItemDao(std::shared_ptr<sqlite::Connection> database,
                            const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}
};

}  // namespace pelmo::dao
