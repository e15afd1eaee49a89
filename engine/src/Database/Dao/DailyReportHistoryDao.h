// Access object of `BI1_DAILY_RPT_HIS`: the shared writes it holds are insert, update, delete. The
// table's queries are added here as the features that need them arrive.
#pragma once

#include <memory>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/DailyReportHistory.h"

namespace pelmo::dao {

class DailyReportHistoryDao : public AbstractDao<entity::DailyReportHistory> {
 public:
  DailyReportHistoryDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}
};

}  // namespace pelmo::dao
