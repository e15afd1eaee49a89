/*
 * Picks the ST1_MNU_GRP_USE row with the greatest LAST_REV_DTTM, with rows that have none last, or
 * none on an empty table.
 */
#include "Database/Dao/MenuGroupUseDao.h"

namespace pelmo::dao {

std::optional<entity::MenuGroupUse> MenuGroupUseDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM ST1_MNU_GRP_USE ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
