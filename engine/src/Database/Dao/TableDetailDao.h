// Access object of `ST1_TAB_DTL`: the shared writes it holds are insert, delete. The table's
// queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/TableDetail.h"

namespace pelmo::dao {

class TableDetailDao : public AbstractDao<entity::TableDetail> {
 public:
  TableDetailDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}
};

}  // namespace pelmo::dao
