// Access object of `IT1_ITM_OPT`, the links of an item to its option groups. Master data
// that only the download writes: insert (single and batch) and queries, no update or delete.
// Engine thread only; SQLite failures reach the caller as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/ItemOption.h"

namespace pelmo::dao {

class ItemOptionDao : public AbstractDao<entity::ItemOption> {
 public:
  ItemOptionDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true}, changes) {}

  // The item's links not in the given state, by ITM_OPT_SNO ascending.
  std::vector<entity::ItemOption> findAllByItemId(const std::string& itemId,
                                                  const std::string& stateCode);
  std::optional<entity::ItemOption> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
