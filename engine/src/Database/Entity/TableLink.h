// Record of the table `ST1_TAB_LNK`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_ST1_TAB_LNK(X)                 \
  X(ID, id, Text)                                    \
  X(TAB_ID, tableId, Text)                           \
  X(LNKD_TAB_ID, linkedTableId, Text)                \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct TableLink {
  PELMO_ENTITY(ST1_TAB_LNK, PELMO_COLUMNS_ST1_TAB_LNK, "ID")
};

}  // namespace pelmo::entity
