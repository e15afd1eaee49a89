// Access object of `BI1_CSHR_BNK_HIS`: the shared writes it holds are insert, update, delete. The
// table's queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/CashierBankHistory.h"

namespace pelmo::dao {

class CashierBankHistoryDao : public AbstractDao<entity::CashierBankHistory> {
 public:
  CashierBankHistoryDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}
};

}  // namespace pelmo::dao
