/*
 * Reads the self menu group with the greatest LAST_REV_DTTM, or none on an empty table.
 */
#include "Database/Dao/SelfMenuGroupDao.h"

namespace pelmo::dao {

std::optional<entity::SelfMenuGroup> SelfMenuGroupDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM ST1_SLF_MNU_GRP ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
