// Access object of `IT1_OPT_GRP`: the shared writes it holds are insert. The table's queries
// are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/OptionGroup.h"

namespace pelmo::dao {

class OptionGroupDao : public AbstractDao<entity::OptionGroup> {
 public:
  OptionGroupDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true}, changes) {}
};

}  // namespace pelmo::dao
