// Access object of `ST1_MNU_TPL`: the shared writes it holds are insert, delete. The table's
// queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/MenuTemplate.h"

namespace pelmo::dao {

class MenuTemplateDao : public AbstractDao<entity::MenuTemplate> {
 public:
  MenuTemplateDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}
};

}  // namespace pelmo::dao
