// Access object of `BA1_BAS_DAT`: the shared writes it holds are insert, delete. The table's
// queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/BasicData.h"

namespace pelmo::dao {

class BasicDataDao : public AbstractDao<entity::BasicData> {
 public:
  BasicDataDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}
};

}  // namespace pelmo::dao
