// Row of the view `SY1_TRACE_LOG_COUNT`: the number of stored trace entries.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_SY1_TRACE_LOG_COUNT(X) \
  X(count, count, Integer)
// clang-format on

namespace pelmo::entity {

struct TraceLogCount {
  PELMO_ENTITY(SY1_TRACE_LOG_COUNT, PELMO_COLUMNS_SY1_TRACE_LOG_COUNT, "")
};

}  // namespace pelmo::entity
