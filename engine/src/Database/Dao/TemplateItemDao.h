// Access object of `BA1_TEMPLATE_ITEM`: the shared writes it holds are insert, delete. The table's
// queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/TemplateItem.h"

namespace pelmo::dao {

class TemplateItemDao : public AbstractDao<entity::TemplateItem> {
 public:
  TemplateItemDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}
};

}  // namespace pelmo::dao
