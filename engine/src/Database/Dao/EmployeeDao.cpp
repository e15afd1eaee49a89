#include "Database/Dao/EmployeeDao.h"

#include <algorithm>

#include "Util/Security.h"

namespace pelmo::dao {

using entity::Employee;

std::optional<Employee> EmployeeDao::findById(const std::string& employeeId) {
  return querySingle("SELECT * FROM ST1_EMP WHERE EMP_ID = ?1", employeeId);
}

std::vector<Employee> EmployeeDao::findAllByStateCode(const std::string& stateCode) {
  return queryList("SELECT * FROM ST1_EMP WHERE STAT_CD !=  ?1", stateCode);
}

std::vector<Employee> EmployeeDao::findAllByAdminUserId(const std::string& adminUserId) {
  return queryList("SELECT * FROM ST1_EMP WHERE ADM_USR_ID = ?1 AND STAT_CD <> \"99\"",
                   adminUserId);
}

std::vector<Employee> EmployeeDao::findAllByLoginPasswordAndStateCode(
    const std::string& passwordDigest, const std::string& stateCode) {
  // SQLite compares texts byte by byte and stops at the first difference; the digests are
  // compared here instead, each candidate in time independent of where it differs.
  std::vector<Employee> employees =
      queryList("SELECT * FROM ST1_EMP WHERE LGIN_PWD IS NOT NULL AND STAT_CD !=  ?1", stateCode);
  std::erase_if(employees, [&](const Employee& employee) {
    return !Security::digestEquals(*employee.loginPassword, passwordDigest);
  });
  return employees;
}

std::optional<Employee> EmployeeDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM ST1_EMP ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
