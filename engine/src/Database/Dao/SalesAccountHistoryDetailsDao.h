// Access object of `SL1_SLS_ACC_HIS_DTL`: the shared writes it holds are insert, update, delete.
// The table's queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/SalesAccountHistoryDetails.h"

namespace pelmo::dao {

class SalesAccountHistoryDetailsDao : public AbstractDao<entity::SalesAccountHistoryDetails> {
 public:
  SalesAccountHistoryDetailsDao(std::shared_ptr<sqlite::Connection> database,
                                const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}
};

}  // namespace pelmo::dao
