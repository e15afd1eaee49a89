// Access object of `BA1_COM_ID`: the shared writes it holds are insert, delete. The table's queries
// are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/CommonId.h"

namespace pelmo::dao {

class CommonIdDao : public AbstractDao<entity::CommonId> {
 public:
  CommonIdDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}
};

}  // namespace pelmo::dao
