// Record of the table `ST1_TAB_GRP`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_ST1_TAB_GRP(X)                 \
  X(TAB_GRP_ID, tableGroupId, Text)                  \
  X(TAB_GRP_NM, tableGroupName, Text)                \
  X(LOC_X, locationX, Integer)                       \
  X(LOC_Y, locationY, Integer)                       \
  X(LOC_Z, locationZ, Integer)                       \
  X(BG_IMG_NM, backgroundImageName, Text)            \
  X(HIDE_YN, hidingYn, Flag)                         \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct TableGroup {
  PELMO_ENTITY(ST1_TAB_GRP, PELMO_COLUMNS_ST1_TAB_GRP, "TAB_GRP_ID")
};

}  // namespace pelmo::entity
