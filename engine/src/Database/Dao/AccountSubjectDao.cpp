/*
 * Looks up the account subject with the latest LAST_REV_DTTM, the only read beyond the shared
 * writes.
 */
#include "Database/Dao/AccountSubjectDao.h"

namespace pelmo::dao {

std::optional<entity::AccountSubject> AccountSubjectDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM BA1_ACC_SBJ ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
