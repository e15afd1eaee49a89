/*
 * Implements the option entry queries on IT1_OPT_ENTY: the live entries of one option group, and
 * the row with the latest revision time.
 */
#include "Database/Dao/OptionEntityDao.h"

namespace pelmo::dao {

using entity::OptionEntity;

std::vector<OptionEntity> OptionEntityDao::findByItemIdAndStateCode(
    const std::string& optionGroupId, const std::string& stateCode) {
  // A `!=` test is never true when STAT_CD is NULL, so entries without a state drop out along with
  // those in the given state.
  return queryList("SELECT * FROM IT1_OPT_ENTY WHERE OPT_GRP_ID= ?1 AND STAT_CD != ?2",
                   optionGroupId, stateCode);
}

std::optional<OptionEntity> OptionEntityDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM IT1_OPT_ENTY ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
