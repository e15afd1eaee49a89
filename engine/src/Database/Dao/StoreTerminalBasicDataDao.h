// Access object of `BA1_STR_TRM_BAS_DAT`: the shared writes it holds are insert, delete. The
// table's queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/StoreTerminalBasicData.h"

namespace pelmo::dao {

class StoreTerminalBasicDataDao : public AbstractDao<entity::StoreTerminalBasicData> {
 public:
  StoreTerminalBasicDataDao(std::shared_ptr<sqlite::Connection> database,
                            const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}
};

}  // namespace pelmo::dao
