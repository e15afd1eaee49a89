// Record of the table `IT1_ITM_OPT`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_IT1_ITM_OPT(X)                 \
  X(ITM_OPT_ID, itemOptionId, Text)                  \
  X(ITM_ID, itemId, Text)                            \
  X(OPT_GRP_ID, optionGroupId, Text)                 \
  X(ITM_OPT_SNO, itemOptionSerialNumber, Integer)    \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct ItemOption {
  PELMO_ENTITY(IT1_ITM_OPT, PELMO_COLUMNS_IT1_ITM_OPT, "ITM_OPT_ID")
};

}  // namespace pelmo::entity
