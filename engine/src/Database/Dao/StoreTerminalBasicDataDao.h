// Access object of `BA1_STR_TRM_BAS_DAT`: the headers of the terminal's code groups, master data
// that only the download writes (batch insert and delete by key, no update) and reads back only for
// its last-modified mark. Engine thread only; SQLite failures reach the caller as SqliteError, and
// a failed list write leaves the table as it was.
#pragma once

#include <memory>
#include <optional>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/StoreTerminalBasicData.h"

namespace pelmo::dao {

class StoreTerminalBasicDataDao : public AbstractDao<entity::StoreTerminalBasicData> {
 public:
  StoreTerminalBasicDataDao(std::shared_ptr<sqlite::Connection> database,
                            const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}

  // The row whose LAST_REV_DTTM sorts highest (rows without one last); none when empty.
  std::optional<entity::StoreTerminalBasicData> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
