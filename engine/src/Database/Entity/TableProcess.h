// Record of the table `ST1_TAB_PROC`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_ST1_TAB_PROC(X)                  \
  X(TAB_ID, tableId, Text)                             \
  X(TAB_PROC_STAT_CD, tableProcessStateCode, Integer)  \
  X(VIP_YN, vipYn, Flag)
// clang-format on

namespace pelmo::entity {

struct TableProcess {
  PELMO_ENTITY(ST1_TAB_PROC, PELMO_COLUMNS_ST1_TAB_PROC, "TAB_ID")
};

}  // namespace pelmo::entity
