// Access object of `BI1_CSHR_BNK_HIS_BIL`: the shared writes it holds are insert, update, delete.
// The table's queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/CashierBankHistoryBill.h"

namespace pelmo::dao {

class CashierBankHistoryBillDao : public AbstractDao<entity::CashierBankHistoryBill> {
 public:
  CashierBankHistoryBillDao(std::shared_ptr<sqlite::Connection> database,
                            const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}
};

}  // namespace pelmo::dao
