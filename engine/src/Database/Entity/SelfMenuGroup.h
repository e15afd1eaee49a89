// Record of the table `ST1_SLF_MNU_GRP`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_ST1_SLF_MNU_GRP(X)             \
  X(SLF_MNU_GRP_ID, selfMenuGroupId, Text)           \
  X(SLF_MNU_GRP_NM, selfMenuGroupName, Text)         \
  X(LOC_X, locationX, Integer)                       \
  X(LOC_Y, locationY, Integer)                       \
  X(LOC_Z, locationZ, Integer)                       \
  X(BG_IMG_NM, backgroundImageName, Text)            \
  X(BG_COLR, backgroundColor, Text)                  \
  X(FNT_NM, fontName, Text)                          \
  X(FNT_SZ, fontSize, Real)                          \
  X(FNT_STYL, fontStyle, Text)                       \
  X(FNT_COLR, fontColor, Text)                       \
  X(DEF_YN, defaultYn, Flag)                         \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct SelfMenuGroup {
  PELMO_ENTITY(ST1_SLF_MNU_GRP, PELMO_COLUMNS_ST1_SLF_MNU_GRP, "SLF_MNU_GRP_ID")
};

}  // namespace pelmo::entity
