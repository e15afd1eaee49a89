/*
 * Runs the set component queries on IT1_SET_ENTY.
 */
#include "Database/Dao/SetEntityDao.h"

namespace pelmo::dao {

using entity::SetEntity;

std::vector<SetEntity> SetEntityDao::findAllBySetItemIdAndStateCodeOrderBySetEntitySerialNumber(
    const std::string& setItemId, const std::string& stateCode) {
  // STAT_CD != ?2 is NULL for a NULL state, so such rows drop out along with those in the given
  // state.
  return queryList(
      "SELECT * FROM IT1_SET_ENTY WHERE SET_ITM_ID = ?1 AND STAT_CD != ?2 ORDER BY SET_ENTY_SNO "
      "ASC",
      setItemId, stateCode);
}

std::optional<SetEntity> SetEntityDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM IT1_SET_ENTY ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
