// Access object of `PA1_APPR_MASTER`: the shared writes it holds are insert, update, delete. The
// table's queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/ApprovalMaster.h"

namespace pelmo::dao {

class ApprovalMasterDao : public AbstractDao<entity::ApprovalMaster> {
 public:
  ApprovalMasterDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}
};

}  // namespace pelmo::dao
