// Access object of `ST1_EMP_AUTH`, the authority groups of the employees: insert and delete
// by key (single and batch, no update), an employee's rows, and the newest row. Engine
// thread only; SQLite failures reach the caller as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/EmployeeAuthority.h"

namespace pelmo::dao {

class EmployeeAuthorityDao : public AbstractDao<entity::EmployeeAuthority> {
 public:
  EmployeeAuthorityDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}

  std::vector<entity::EmployeeAuthority> findAllByEmployeeId(const std::string& employeeId);
  std::optional<entity::EmployeeAuthority> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
