// Record of the table `BA1_BAS_DAT`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_BA1_BAS_DAT(X)                 \
  X(BAS_DAT_ID, basicDataId, Text)                   \
  X(BAS_DAT_CD_NM, basicDataCodeName, Text)          \
  X(BAS_DAT_NM, basicDataName, Text)                 \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct BasicData {
  PELMO_ENTITY(BA1_BAS_DAT, PELMO_COLUMNS_BA1_BAS_DAT, "BAS_DAT_ID")
};

}  // namespace pelmo::entity
