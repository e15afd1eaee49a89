/*
 * Reads the newest row of ST1_EMP_GRP by LAST_REV_DTTM, descending.
 */
#include "Database/Dao/EmployeeGroupDao.h"

namespace pelmo::dao {

std::optional<entity::EmployeeGroup> EmployeeGroupDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM ST1_EMP_GRP ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
