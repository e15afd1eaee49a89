// Access object of `BA1_I18N_TER`: the shared writes it holds are insert, delete. The table's
// queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/I18NTerm.h"

namespace pelmo::dao {

class I18NTermDao : public AbstractDao<entity::I18NTerm> {
 public:
  I18NTermDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}
};

}  // namespace pelmo::dao
