/*
 * Implements the option group queries: the groups an item reaches through its IT1_ITM_OPT links,
 * and the group with the latest revision time.
 */
#include "Database/Dao/OptionGroupDao.h"

namespace pelmo::dao {

using entity::OptionGroup;

std::vector<OptionGroup> OptionGroupDao::findAllItemOptionByItemId(
    const std::string& itemId, const std::string& linkStateCode) {
  // The IN subquery returns each group once, however many live links name it. A link with a NULL
  // state fails `!=` and drops out. The link filter comes from the caller, while the group filter
  // is fixed.
  return queryList(
      "SELECT * FROM IT1_OPT_GRP WHERE OPT_GRP_ID in (SELECT OPT_GRP_ID FROM IT1_ITM_OPT WHERE "
      "ITM_ID = ?1 AND STAT_CD != ?2 ORDER BY ITM_OPT_SNO ASC) AND STAT_CD <>\"99\"",
      itemId, linkStateCode);
}

std::optional<OptionGroup> OptionGroupDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM IT1_OPT_GRP ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
