// Access object of `ST1_EMP`: the shared writes it holds are insert. The table's queries
// are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/Employee.h"

namespace pelmo::dao {

class EmployeeDao : public AbstractDao<entity::Employee> {
 public:
  EmployeeDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true}, changes) {}
};

}  // namespace pelmo::dao
