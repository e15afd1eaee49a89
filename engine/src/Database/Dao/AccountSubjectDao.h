// Access object of `BA1_ACC_SBJ`: the shared writes it holds are insert, delete. The table's
// queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/AccountSubject.h"

namespace pelmo::dao {

class AccountSubjectDao : public AbstractDao<entity::AccountSubject> {
 public:
  AccountSubjectDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}
};

}  // namespace pelmo::dao
