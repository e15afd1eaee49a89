/*
 * Reads the newest row of ST1_KTCHN_MMO_GRP by its LAST_REV_DTTM text, in descending order.
 */
#include "Database/Dao/KitchenMemoGroupDao.h"

namespace pelmo::dao {

std::optional<entity::KitchenMemoGroup> KitchenMemoGroupDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM ST1_KTCHN_MMO_GRP ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
