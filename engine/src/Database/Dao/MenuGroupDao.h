// Access object of `ST1_MNU_GRP`, the menu groups (the kiosk's categories): master data that
// only the download writes (batch insert and delete by key, no update), read by template, by
// id or all, ordered by LOC_X (NULL first). Engine thread only; SQLite failures reach the
// caller as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/MenuGroup.h"

namespace pelmo::dao {

class MenuGroupDao : public AbstractDao<entity::MenuGroup> {
 public:
  MenuGroupDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}

  std::vector<entity::MenuGroup> findAllByMenuTemplate(const std::string& menuTemplateId);
  std::optional<entity::MenuGroup> findById(const std::string& menuGroupId);
  std::vector<entity::MenuGroup> findAll();
  std::optional<entity::MenuGroup> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
