// Access object of `ST1_TAB_LNK`: the shared writes it holds are update, delete. The table's
// queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/TableLink.h"

namespace pelmo::dao {

class TableLinkDao : public AbstractDao<entity::TableLink> {
 public:
  TableLinkDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.update = true, .remove = true}, changes) {}
};

}  // namespace pelmo::dao
