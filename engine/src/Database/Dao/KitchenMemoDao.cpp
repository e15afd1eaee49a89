/*
 * Gives the ST1_KTCHN_MMO row with the highest LAST_REV_DTTM, with NULLs last, or none.
 */
#include "Database/Dao/KitchenMemoDao.h"

namespace pelmo::dao {

std::optional<entity::KitchenMemo> KitchenMemoDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM ST1_KTCHN_MMO ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
