// Access object of `ST1_EMP_GRP`: the employee groups, master data that only the download writes
// (insert only) and reads back only for its last-modified mark.
// Engine thread only; SQLite failures reach the caller as SqliteError, and a failed list
// write leaves the table as it was.
#pragma once

#include <memory>
#include <optional>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/EmployeeGroup.h"

namespace pelmo::dao {

class EmployeeGroupDao : public AbstractDao<entity::EmployeeGroup> {
 public:
  EmployeeGroupDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true}, changes) {}

  // The row whose LAST_REV_DTTM sorts highest (rows without one last); none when empty.
  std::optional<entity::EmployeeGroup> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
