/*
 * Holds the two queries of ItemOptionDao over IT1_ITM_OPT: one item's links outside a given state,
 * and the newest row by LAST_REV_DTTM.
 */
#include "Database/Dao/ItemOptionDao.h"

namespace pelmo::dao {

using entity::ItemOption;

std::vector<ItemOption> ItemOptionDao::findAllByItemId(const std::string& itemId,
                                                       const std::string& stateCode) {
  // A row with a NULL STAT_CD fails the != comparison and is left out.
  return queryList(
      "SELECT * FROM IT1_ITM_OPT WHERE ITM_ID = ?1 AND STAT_CD != ?2 ORDER BY ITM_OPT_SNO ASC",
      itemId, stateCode);
}

std::optional<ItemOption> ItemOptionDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM IT1_ITM_OPT ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
