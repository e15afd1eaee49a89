// Access object of `ST1_SLF_MNU_ITM`, the kiosk menu buttons: master data that only the
// download writes (insert only). `findNotSynced` lists the rows whose SYNCD_YN is 0 (not
// NULL), which the download leaves alone. Engine thread only; SQLite failures reach the
// caller as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/SelfMenuItem.h"

namespace pelmo::dao {

class SelfMenuItemDao : public AbstractDao<entity::SelfMenuItem> {
 public:
  SelfMenuItemDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true}, changes) {}

  std::vector<entity::SelfMenuItem> findNotSynced();
  std::optional<entity::SelfMenuItem> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
