// Access object of `SL1_SLS_ACC_HIS`: the shared writes it holds are insert, update, delete. The
// table's queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/SalesAccountHistory.h"

namespace pelmo::dao {

class SalesAccountHistoryDao : public AbstractDao<entity::SalesAccountHistory> {
 public:
  SalesAccountHistoryDao(std::shared_ptr<sqlite::Connection> database,
                         const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}
};

}  // namespace pelmo::dao
