// Access object of `IT1_OPT_ENTY`, the entries of the option groups. Master data that only
// the download writes: insert (single and batch) and queries, no update or delete. Engine
// thread only; SQLite failures reach the caller as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/OptionEntity.h"

namespace pelmo::dao {

class OptionEntityDao : public AbstractDao<entity::OptionEntity> {
 public:
  OptionEntityDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true}, changes) {}

  // The entries of one option group (the first argument is compared with OPT_GRP_ID, not
  // with an item id) not in the given state; unordered.
  std::vector<entity::OptionEntity> findByItemIdAndStateCode(const std::string& optionGroupId,
                                                             const std::string& stateCode);
  std::optional<entity::OptionEntity> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
