// The staff side of the master data: employees, the PIN check against an employee's admin
// user, the employee a login password belongs to, authority tests, and the download hooks
// of employees and employee groups.
//
// PINs and passwords are compared only as digests (Base64 SHA-256), in constant time; no
// PIN, password or digest is logged or put into an error. No state: every answer is read
// from the open POS database at the call. Without a database `checkPin` answers none and
// `getEmpListByLoginId` an empty list; every other operation throws DatabaseNotOpen.
// Database errors pass through. Engine thread only.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/Entity/Employee.h"
#include "Database/Entity/EmployeeGroup.h"
#include "pelmo/ApiException.h"

namespace pelmo {

// A login password that several live employees share: no one of them may be taken for the
// person typing it. Carries the ids of the employees concerned (never the password).
class AmbiguousPassword : public ApiException {
 public:
  explicit AmbiguousPassword(std::vector<std::string> employeeIds);
  const std::vector<std::string>& employeeIds() const { return employeeIds_; }

 private:
  std::vector<std::string> employeeIds_;
};

class EmployeeBL : public BaseBL {
 public:
  static EmployeeBL& instance();

  // None without database, employee or admin user (an employee without ADM_USR_ID looks
  // for the admin user with the empty id); else whether the PIN's digest equals the admin
  // user's PIN (an empty column counts as the empty text).
  std::optional<bool> checkPin(const std::string& employeeId, const std::string& pin);
  // The live employee whose password digest is that of `password`; none when none.
  // Throws AmbiguousPassword when several live employees share it.
  std::optional<entity::Employee> findPassword(const std::string& password);
  // True for an empty list; else whether one of the employee's authority rows (any state)
  // has a group code in the list.
  bool hasPermission(const entity::Employee& employee, const std::vector<std::string>& groupCodes);
  // The live employees.
  std::vector<entity::Employee> getEmpList();
  // The live employees of the live admin user with that login id.
  std::vector<entity::Employee> getEmpListByLoginId(const std::string& loginId);
  // Any state; none for no id.
  std::optional<entity::Employee> getEmployeeByEmpId(const std::optional<std::string>& employeeId);

  // Download hooks: every row inserted or replaced by key as it comes (deleted rows too),
  // in one transaction. An empty list does nothing.
  void insertEmployeeList(std::span<const entity::Employee> employees);
  void insertEmployeeGroupList(std::span<const entity::EmployeeGroup> groups);

 private:
  EmployeeBL() = default;
};

}  // namespace pelmo
