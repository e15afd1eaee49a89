// Access object of `BI1_DAILY_RPT_HIS_PAYMENTS`: the shared writes it holds are insert, update,
// delete. The table's queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/DailyReportHistoryPayments.h"

namespace pelmo::dao {

class DailyReportHistoryPaymentsDao : public AbstractDao<entity::DailyReportHistoryPayments> {
 public:
  DailyReportHistoryPaymentsDao(std::shared_ptr<sqlite::Connection> database,
                                const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}
};

}  // namespace pelmo::dao
