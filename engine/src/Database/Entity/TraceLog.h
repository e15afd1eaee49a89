// Record of the trace-log table `SY1_TRACE_LOG` of the trace database: one field per column,
// in column order.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_SY1_TRACE_LOG(X)                   \
  X(ID, id, Integer)                                     \
  X(LOG, log, Text)                                      \
  X(STR_ID, storeId, Text)                               \
  X(STR_TRM_ID, storeTerminalId, Text)                   \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)           \
  X(SYNCD_YN, synchronizedYn, Flag)
// clang-format on

namespace pelmo::entity {

struct TraceLog {
  PELMO_ENTITY(SY1_TRACE_LOG, PELMO_COLUMNS_SY1_TRACE_LOG, "ID")
};

}  // namespace pelmo::entity
