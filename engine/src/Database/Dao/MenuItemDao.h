// Access object of `ST1_MNU_ITM`, the item buttons of the menu groups: master data that only
// the download writes. Rows arrive by insert (single and batch) and leave only through
// `deleteAllMarkedForDeletion`, which removes every row whose STAT_CD is the text "99".
// Engine thread only; SQLite failures reach the caller as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/MenuItem.h"

namespace pelmo::dao {

class MenuItemDao : public AbstractDao<entity::MenuItem> {
 public:
  MenuItemDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true}, changes) {}

  // Every button, by LOC_X (NULL first).
  std::vector<entity::MenuItem> findAll();
  // The buttons of one group, unordered.
  std::vector<entity::MenuItem> findAllByMenuGroupId(const std::string& menuGroupId);
  std::optional<entity::MenuItem> findOrderByLastRevisionDatetime();
  void deleteAllMarkedForDeletion();
};

}  // namespace pelmo::dao
