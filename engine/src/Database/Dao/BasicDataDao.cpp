/*
 * Returns the code-table header with the latest LAST_REV_DTTM; rows with a NULL value sort last
 * under DESC.
 */
#include "Database/Dao/BasicDataDao.h"

namespace pelmo::dao {

std::optional<entity::BasicData> BasicDataDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM BA1_BAS_DAT ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
