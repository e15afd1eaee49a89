// Access object of `ST1_EMP`, the employees: insert only (single and batch), and the
// lookups by id, by state, by admin user and by password digest.
//
// LGIN_PWD holds the server's digest text (Base64 SHA-256); this object compares it whole,
// in constant time, and never logs it or puts it into an error. The state-filtered lookups
// keep only rows whose STAT_CD is set and differs from "99" (or the given state). Engine
// thread only; SQLite failures reach the caller as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/Employee.h"

namespace pelmo::dao {

class EmployeeDao : public AbstractDao<entity::Employee> {
 public:
  EmployeeDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true}, changes) {}

  std::optional<entity::Employee> findById(const std::string& employeeId);
  std::vector<entity::Employee> findAllByStateCode(const std::string& stateCode);
  std::vector<entity::Employee> findAllByAdminUserId(const std::string& adminUserId);
  // The employees not in the given state whose password digest equals `passwordDigest`.
  std::vector<entity::Employee> findAllByLoginPasswordAndStateCode(
      const std::string& passwordDigest, const std::string& stateCode);
  std::optional<entity::Employee> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
