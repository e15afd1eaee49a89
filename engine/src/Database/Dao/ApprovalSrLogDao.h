// Access object of `PA1_APPR_SRLOG`: the shared writes it holds are insert, update. The table's
// queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/ApprovalSrLog.h"

namespace pelmo::dao {

class ApprovalSrLogDao : public AbstractDao<entity::ApprovalSrLog> {
 public:
  ApprovalSrLogDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true}, changes) {}
};

}  // namespace pelmo::dao
