// Access object of `CO1_ADM_USR`: the shared writes it holds are insert, delete. The table's
// queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/AdminUser.h"

namespace pelmo::dao {

class AdminUserDao : public AbstractDao<entity::AdminUser> {
 public:
  AdminUserDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}
};

}  // namespace pelmo::dao
