/*
 * Runs the kiosk menu button queries on ST1_SLF_MNU_ITM.
 */
#include "Database/Dao/SelfMenuItemDao.h"

namespace pelmo::dao {

using entity::SelfMenuItem;

std::vector<SelfMenuItem> SelfMenuItemDao::findNotSynced() {
  // NULL flags fail = 0, so only rows flagged exactly 0 are listed.
  return queryList("SELECT * FROM ST1_SLF_MNU_ITM WHERE SYNCD_YN = 0");
}

std::optional<SelfMenuItem> SelfMenuItemDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM ST1_SLF_MNU_ITM ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
