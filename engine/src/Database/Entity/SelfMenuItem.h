// Record of the table `ST1_SLF_MNU_ITM`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_ST1_SLF_MNU_ITM(X)             \
  X(SLF_MNU_ITM_ID, selfMenuItemId, Text)            \
  X(SLF_MNU_GRP_ID, selfMenuGroupId, Text)           \
  X(ITM_ID, itemId, Text)                            \
  X(LOC_X, locationX, Integer)                       \
  X(LOC_Y, locationY, Integer)                       \
  X(LOC_Z, locationZ, Integer)                       \
  X(BG_COLR, backgroundColor, Text)                  \
  X(FNT_COLR, fontColor, Text)                       \
  X(BTN_SZ_TP_CD, buttonSizeTypeCode, Text)          \
  X(SYNCD_YN, synchronizedYn, Flag)                  \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct SelfMenuItem {
  PELMO_ENTITY(ST1_SLF_MNU_ITM, PELMO_COLUMNS_ST1_SLF_MNU_ITM, "SLF_MNU_ITM_ID")
};

}  // namespace pelmo::entity
