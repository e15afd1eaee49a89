/*
 * Runs MenuGroupDao's reads of ST1_MNU_GRP: by template, by id, all groups, and the newest row by
 * LAST_REV_DTTM.
 */
#include "Database/Dao/MenuGroupDao.h"

namespace pelmo::dao {

using entity::MenuGroup;

std::vector<MenuGroup> MenuGroupDao::findAllByMenuTemplate(const std::string& menuTemplateId) {
  // In ascending order SQLite puts a NULL LOC_X before any number, so a group without a position
  // comes first, as the test's P0 shows.
  return queryList("SELECT * FROM ST1_MNU_GRP WHERE MNU_TPL_ID = ?1 ORDER BY LOC_X",
                   menuTemplateId);
}

std::optional<MenuGroup> MenuGroupDao::findById(const std::string& menuGroupId) {
  return querySingle("SELECT * FROM ST1_MNU_GRP WHERE MNU_GRP_ID = ?1", menuGroupId);
}

std::vector<MenuGroup> MenuGroupDao::findAll() {
  return queryList("SELECT * FROM ST1_MNU_GRP ORDER BY LOC_X");
}

std::optional<MenuGroup> MenuGroupDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM ST1_MNU_GRP ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
