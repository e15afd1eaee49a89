// Access object of `BI1_CDRW_CASH_IO_HIS`: the shared writes it holds are insert, update, delete.
// The table's queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/CashdrawCashInOutHistory.h"

namespace pelmo::dao {

class CashdrawCashInOutHistoryDao : public AbstractDao<entity::CashdrawCashInOutHistory> {
 public:
  CashdrawCashInOutHistoryDao(std::shared_ptr<sqlite::Connection> database,
                              const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}
};

}  // namespace pelmo::dao
