// Access object of `BA1_BAS_DAT_ITM`: the shared writes it holds are insert, update, delete. The
// table's queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/BasicDataItem.h"

namespace pelmo::dao {

class BasicDataItemDao : public AbstractDao<entity::BasicDataItem> {
 public:
  BasicDataItemDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}
};

}  // namespace pelmo::dao
