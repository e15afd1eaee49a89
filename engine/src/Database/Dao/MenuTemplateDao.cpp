/*
 * Implements the one query of the menu template access object, which picks the newest revised row.
 */
#include "Database/Dao/MenuTemplateDao.h"

namespace pelmo::dao {

std::optional<entity::MenuTemplate> MenuTemplateDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM ST1_MNU_TPL ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
