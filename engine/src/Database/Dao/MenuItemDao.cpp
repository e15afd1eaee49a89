#include "Database/Dao/MenuItemDao.h"

namespace pelmo::dao {

using entity::MenuItem;

std::vector<MenuItem> MenuItemDao::findAll() {
  return queryList("SELECT * FROM ST1_MNU_ITM ORDER BY LOC_X");
}

std::vector<MenuItem> MenuItemDao::findAllByMenuGroupId(const std::string& menuGroupId) {
  return queryList("SELECT * FROM ST1_MNU_ITM WHERE MNU_GRP_ID = ?1", menuGroupId);
}

std::optional<MenuItem> MenuItemDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM ST1_MNU_ITM ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

void MenuItemDao::deleteAllMarkedForDeletion() {
  // The TEXT affinity of STAT_CD turns the bare 99 into the text "99" before comparing.
  execute("DELETE FROM ST1_MNU_ITM WHERE STAT_CD = 99");
}

}  // namespace pelmo::dao
