/*
 * Implements the entry lookups. The id, serial-ordered group, not-uploaded and newest reads query
 * each time, while the pair lookup by group and entry code name is held in the byCodeNames_ memo.
 */
#include "Database/Dao/StoreTerminalBasicDataItemDao.h"

namespace pelmo::dao {

using entity::StoreTerminalBasicDataItem;

std::optional<StoreTerminalBasicDataItem> StoreTerminalBasicDataItemDao::findById(
    const std::string& storeTerminalBasicDataItemId) {
  return querySingle("SELECT * FROM BA1_STR_TRM_BAS_DAT_ITM WHERE STR_TRM_BAS_DAT_ITM_ID = ?1",
                     storeTerminalBasicDataItemId);
}

std::optional<StoreTerminalBasicDataItem> StoreTerminalBasicDataItemDao::
    findByStoreTerminalBasicDataCodeNameAndStoreTerminalBasicDataItemCodeName(
        const std::string& groupCodeName, const std::string& itemCodeName) {
  // The group name's length comes first in the key, so two pairs never share one: ("AB","C") gives
  // "2:ABC" while ("A","BC") gives "1:ABC".
  const std::string key = std::to_string(groupCodeName.size()) + ":" + groupCodeName + itemCodeName;
  // The lambda runs the join when the memo calls it; the memo's values are optionals, so "not
  // found" is a result it can hold like a row.
  return byCodeNames_.get(database(), key, [&] {
    return querySingle(
        "SELECT ITEM.* FROM BA1_STR_TRM_BAS_DAT_ITM AS ITEM JOIN BA1_STR_TRM_BAS_DAT AS DATA ON "
        "ITEM.STR_TRM_BAS_DAT_ID = DATA.STR_TRM_BAS_DAT_ID WHERE DATA.STR_TRM_BAS_DAT_CD_NM  =?1 "
        "AND ITEM.STR_TRM_BAS_DAT_ITM_CD_NM = ?2",
        groupCodeName, itemCodeName);
  });
}

std::vector<StoreTerminalBasicDataItem>
StoreTerminalBasicDataItemDao::findAllByStoreTerminalBasicDataCodeName(
    const std::string& groupCodeName) {
  // Uses the same join as the pair lookup but keeps every match and has no memo, so each call
  // queries.
  return queryList(
      "SELECT ITEM.* FROM BA1_STR_TRM_BAS_DAT_ITM AS ITEM JOIN BA1_STR_TRM_BAS_DAT AS DATA ON "
      "ITEM.STR_TRM_BAS_DAT_ID = DATA.STR_TRM_BAS_DAT_ID WHERE DATA.STR_TRM_BAS_DAT_CD_NM  =?1 "
      "ORDER BY STR_TRM_BAS_DAT_ITM_SNO ASC",
      groupCodeName);
}

std::vector<StoreTerminalBasicDataItem> StoreTerminalBasicDataItemDao::findNotSynced() {
  return queryList("SELECT * FROM BA1_STR_TRM_BAS_DAT_ITM WHERE SYNCD_YN = 0");
}

std::optional<StoreTerminalBasicDataItem>
StoreTerminalBasicDataItemDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM BA1_STR_TRM_BAS_DAT_ITM ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
