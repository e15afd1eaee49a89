/*
 * Runs the item-group reads of ItemGroupDao as SQL over IT1_ITM_GRP. Each one is a single
 * statement passed to the inherited querySingle or queryList, with its arguments in the order of
 * the ?1, ?2 placeholders.
 */
#include "Database/Dao/ItemGroupDao.h"

namespace pelmo::dao {

using entity::ItemGroup;

std::optional<ItemGroup> ItemGroupDao::findById(const std::string& itemGroupId) {
  return querySingle("SELECT * FROM IT1_ITM_GRP WHERE ITM_GRP_ID = ?1", itemGroupId);
}

std::optional<ItemGroup> ItemGroupDao::findOrderByLastRevisionDatetime() {
  // SQLite sorts NULL lowest, so DESC puts rows without LAST_REV_DTTM last. LIMIT 1 gives the
  // newest row, or nothing on an empty table.
  return querySingle("SELECT * FROM IT1_ITM_GRP ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

std::vector<ItemGroup>
ItemGroupDao::findAllByStateCodeAndOperationTypeCodeAndItemGroupTypeCodeAndItemGroupName(
    const std::string& stateCode, const std::string& operationTypeCode,
    const std::string& itemGroupTypeCode, const std::string& itemGroupNamePattern) {
  // STAT_CD != ?1 drops the given state, so callers pass the state to skip, as the test does with
  // "99". A NULL STAT_CD, HIDE_YN or ITM_GRP_NM fails its comparison, so such a row never matches.
  return queryList(
      "SELECT * FROM IT1_ITM_GRP WHERE STAT_CD != ?1 and OPR_TP_CD =  ?2 and ITM_GRP_TP_CD =  ?3 "
      "and HIDE_YN = 0 and ITM_GRP_NM like ?4",
      stateCode, operationTypeCode, itemGroupTypeCode, itemGroupNamePattern);
}

std::vector<ItemGroup> ItemGroupDao::
    findAllByStateCodeAndOperationTypeCodeAndItemGroupTypeCodeAndItemGroupNameAndRecommended(
        const std::string& stateCode, const std::string& operationTypeCode,
        const std::string& itemGroupTypeCode, const std::string& itemGroupNamePattern,
        bool recommended) {
  // The join yields one row per matching item, and DISTINCT folds these into one row per group.
  // The item's own state and hidden flag are not checked, so a group whose only recommended item
  // is marked 99 still appears.
  return queryList(
      "SELECT DISTINCT A.* FROM IT1_ITM_GRP as A JOIN IT1_ITM as B ON A.ITM_GRP_ID = "
      "B.ITM_GRP_ID WHERE A.STAT_CD != ?1 and A.OPR_TP_CD = ?2 and A.ITM_GRP_TP_CD = ?3 and "
      "A.HIDE_YN = 0 and A.ITM_GRP_NM like ?4 and B.RECMND_ITM_YN = ?5",
      stateCode, operationTypeCode, itemGroupTypeCode, itemGroupNamePattern, recommended);
}

}  // namespace pelmo::dao
