// Record of the table `IT1_OPT_ENTY`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_IT1_OPT_ENTY(X)                 \
  X(OPT_ENTY_ID, optionEntityId, Text)                \
  X(OPT_GRP_ID, optionGroupId, Text)                  \
  X(ITM_ID, itemId, Text)                             \
  X(OPT_ENTY_SNO, optionEntitySerialNumber, Integer)  \
  X(LOC_X, locationX, Integer)                        \
  X(LOC_Y, locationY, Integer)                        \
  X(LOC_Z, locationZ, Integer)                        \
  X(BTN_SZ_TP_CD, buttonSizeTypeCode, Text)           \
  X(FRST_REGST_ID, firstRegistrantId, Text)           \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)   \
  X(LAST_REVSR_ID, lastReviserId, Text)               \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)        \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct OptionEntity {
  PELMO_ENTITY(IT1_OPT_ENTY, PELMO_COLUMNS_IT1_OPT_ENTY, "OPT_ENTY_ID")
};

}  // namespace pelmo::entity
