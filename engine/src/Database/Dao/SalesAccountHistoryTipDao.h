// Access object of `SL1_SLS_ACC_HIS_TIP`: the shared writes it holds are insert, update, delete.
// The table's queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/SalesAccountHistoryTip.h"

namespace pelmo::dao {

class SalesAccountHistoryTipDao : public AbstractDao<entity::SalesAccountHistoryTip> {
 public:
  SalesAccountHistoryTipDao(std::shared_ptr<sqlite::Connection> database,
                            const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}
};

}  // namespace pelmo::dao
