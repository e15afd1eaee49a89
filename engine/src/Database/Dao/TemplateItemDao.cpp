/*
 * Implements the template reads as plain queries. The name and id lookups exclude one state code,
 * and the other reads give the not-uploaded rows and the newest row.
 */
#include "Database/Dao/TemplateItemDao.h"

namespace pelmo::dao {

using entity::TemplateItem;

std::vector<TemplateItem> TemplateItemDao::findAllByNameAndStateCode(const std::string& name,
                                                                     const std::string& stateCode) {
  // In SQL, "STAT_CD != ?2" is NULL rather than true for a NULL STAT_CD, which is why stateless
  // rows drop out with the given state.
  return queryList("SELECT * FROM BA1_TEMPLATE_ITEM WHERE NAME = ?1 AND STAT_CD != ?2", name,
                   stateCode);
}

std::vector<TemplateItem> TemplateItemDao::findAllByTemplateItemIdAndStateCode(
    const std::string& templateItemId, const std::string& stateCode) {
  return queryList("SELECT * FROM BA1_TEMPLATE_ITEM WHERE TEMPLATE_ITEM_ID = ?1 AND STAT_CD != ?2",
                   templateItemId, stateCode);
}

std::vector<TemplateItem> TemplateItemDao::findNotSynced() {
  return queryList("SELECT * FROM BA1_TEMPLATE_ITEM WHERE SYNCD_YN = 0");
}

std::optional<TemplateItem> TemplateItemDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM BA1_TEMPLATE_ITEM ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
