/*
 * Implements the store place reads as plain queries with no memo, so each call goes to SQLite.
 */
#include "Database/Dao/StorePlaceDao.h"

namespace pelmo::dao {

using entity::StorePlace;

std::vector<StorePlace> StorePlaceDao::findNotSynced() {
  return queryList("SELECT * FROM ST1_ST_PLACE WHERE SYNCD_YN = 0");
}

std::optional<StorePlace> StorePlaceDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM ST1_ST_PLACE ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

std::vector<StorePlace> StorePlaceDao::findAllOrderByIsDefaultAndLastRevisionDatetime() {
  // Rows are sorted ascending by IS_DEFAULT as text, so NULL, then "1", then "N", then "Y"; within
  // one mark they go newest first, and rows with no time come last.
  return queryList("SELECT * FROM ST1_ST_PLACE ORDER BY IS_DEFAULT,LAST_REV_DTTM DESC");
}

}  // namespace pelmo::dao
