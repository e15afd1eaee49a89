// Access object of `ST1_ST_PLACE`: the shared writes it holds are insert, delete. The table's
// queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/StorePlace.h"

namespace pelmo::dao {

class StorePlaceDao : public AbstractDao<entity::StorePlace> {
 public:
  StorePlaceDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}
};

}  // namespace pelmo::dao
