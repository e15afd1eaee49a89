/*
 * Runs the two read queries on ST1_EMP_AUTH: the rows of one employee, and the single row with the
 * highest LAST_REV_DTTM.
 */
#include "Database/Dao/EmployeeAuthorityDao.h"

namespace pelmo::dao {

using entity::EmployeeAuthority;

std::vector<EmployeeAuthority> EmployeeAuthorityDao::findAllByEmployeeId(
    const std::string& employeeId) {
  return queryList("SELECT * FROM ST1_EMP_AUTH WHERE EMP_ID = ?1", employeeId);
}

std::optional<EmployeeAuthority> EmployeeAuthorityDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM ST1_EMP_AUTH ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
