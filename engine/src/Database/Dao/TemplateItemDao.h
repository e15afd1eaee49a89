// Access object of `BA1_TEMPLATE_ITEM`, the print templates: insert and delete by key
// (single and batch, no update), the lookups by name and by id (lists, so several rows of
// one name are no error; rows whose STAT_CD is NULL or the given state are left out), the
// rows not uploaded (SYNCD_YN 0, not NULL) and the newest row. Engine thread only; SQLite
// failures reach the caller as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/TemplateItem.h"

namespace pelmo::dao {

class TemplateItemDao : public AbstractDao<entity::TemplateItem> {
 public:
  TemplateItemDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}

  std::vector<entity::TemplateItem> findAllByNameAndStateCode(const std::string& name,
                                                              const std::string& stateCode);
  std::vector<entity::TemplateItem> findAllByTemplateItemIdAndStateCode(
      const std::string& templateItemId, const std::string& stateCode);
  std::vector<entity::TemplateItem> findNotSynced();
  std::optional<entity::TemplateItem> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
