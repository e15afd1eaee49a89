// Access object of the trace log: its shared writes (insert, update, delete by `ID`, no
// announcements) and the queries of the flush, prune and upload.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/TraceLog.h"
#include "Database/Entity/TraceLogCount.h"

namespace pelmo::dao {

class TraceLogDao : public AbstractDao<entity::TraceLog> {
 public:
  explicit TraceLogDao(std::shared_ptr<sqlite::Connection> database)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    nullptr) {}

  std::optional<entity::TraceLogCount> count() {
    return querySingle<entity::TraceLogCount>("SELECT * FROM SY1_TRACE_LOG_COUNT");
  }
  std::vector<entity::TraceLog> findAll() { return queryList("SELECT * FROM SY1_TRACE_LOG"); }
  std::vector<entity::TraceLog> findAllOld(std::int64_t limit) {
    return queryList("SELECT * FROM SY1_TRACE_LOG ORDER BY LAST_REV_DTTM ASC LIMIT ?1", limit);
  }
  std::vector<entity::TraceLog> findNotSynced() {
    return queryList("SELECT * FROM SY1_TRACE_LOG WHERE SYNCD_YN = 0 ORDER BY LAST_REV_DTTM ASC");
  }
  std::optional<entity::TraceLog> findById(std::int64_t id) {
    return querySingle("SELECT * FROM SY1_TRACE_LOG WHERE ID = ?1", id);
  }
};

}  // namespace pelmo::dao
