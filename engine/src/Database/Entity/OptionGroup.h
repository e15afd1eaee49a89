// Record of the table `IT1_OPT_GRP`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_IT1_OPT_GRP(X)                 \
  X(OPT_GRP_ID, optionGroupId, Text)                 \
  X(OPT_GRP_NM, optionGroupName, Text)               \
  X(LOC_X, locationX, Integer)                       \
  X(LOC_Y, locationY, Integer)                       \
  X(LOC_Z, locationZ, Integer)                       \
  X(REQUIRED_YN, requiredYn, Flag)                   \
  X(HIDE_YN, hidingYn, Flag)                         \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)                        \
  X(SELECTION_CNT, selectionCount, Integer)
// clang-format on

namespace pelmo::entity {

struct OptionGroup {
  PELMO_ENTITY(IT1_OPT_GRP, PELMO_COLUMNS_IT1_OPT_GRP, "OPT_GRP_ID")
};

}  // namespace pelmo::entity
