// Record of the table `BA1_STR_TRM_BAS_DAT`: one field per column, in column order, as its column
// list below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_BA1_STR_TRM_BAS_DAT(X)                      \
  X(STR_TRM_BAS_DAT_ID, storeTerminalBasicDataId, Text)           \
  X(STR_TRM_ID, storeTerminalId, Text)                            \
  X(I18N_TER_ID, i18nTermId, Text)                                \
  X(STR_TRM_BAS_DAT_CD_NM, storeTerminalBasicDataCodeName, Text)  \
  X(STR_TRM_BAS_DAT_NM, storeTerminalBasicDataName, Text)         \
  X(HIDE_YN, hidingYn, Flag)                                      \
  X(FRST_REGST_ID, firstRegistrantId, Text)                       \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)               \
  X(LAST_REVSR_ID, lastReviserId, Text)                           \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)                    \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct StoreTerminalBasicData {
  PELMO_ENTITY(BA1_STR_TRM_BAS_DAT, PELMO_COLUMNS_BA1_STR_TRM_BAS_DAT, "STR_TRM_BAS_DAT_ID")
};

}  // namespace pelmo::entity
