// Access object of `BA1_STR_TRM_BAS_DAT_ITM`: the shared writes it holds are insert, update,
// delete. The table's queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/StoreTerminalBasicDataItem.h"

namespace pelmo::dao {

class StoreTerminalBasicDataItemDao : public AbstractDao<entity::StoreTerminalBasicDataItem> {
 public:
  StoreTerminalBasicDataItemDao(std::shared_ptr<sqlite::Connection> database,
                                const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}
};

}  // namespace pelmo::dao
