/*
 * Implements the header table's one read: ORDER BY LAST_REV_DTTM DESC LIMIT 1.
 */
#include "Database/Dao/StoreTerminalBasicDataDao.h"

namespace pelmo::dao {

std::optional<entity::StoreTerminalBasicData>
StoreTerminalBasicDataDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM BA1_STR_TRM_BAS_DAT ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
