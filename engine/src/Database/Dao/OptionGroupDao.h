// Access object of `IT1_OPT_GRP`, the option groups. Master data that only the download
// writes: insert (single and batch) and queries, no update or delete. Engine thread only;
// SQLite failures reach the caller as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/OptionGroup.h"

namespace pelmo::dao {

class OptionGroupDao : public AbstractDao<entity::OptionGroup> {
 public:
  OptionGroupDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true}, changes) {}

  // The groups named by the item's links not in `linkStateCode`, each once, leaving out
  // groups in state "99"; unordered (the links' serial order does not carry over).
  std::vector<entity::OptionGroup> findAllItemOptionByItemId(const std::string& itemId,
                                                             const std::string& linkStateCode);
  std::optional<entity::OptionGroup> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
