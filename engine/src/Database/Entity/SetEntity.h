// Record of the table `IT1_SET_ENTY`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_IT1_SET_ENTY(X)                \
  X(SET_ENTY_ID, setEntityId, Text)                  \
  X(SET_ITM_ID, setItemId, Text)                     \
  X(ENTY_ITM_ID, entityItemId, Text)                 \
  X(SET_ENTY_SNO, setEntitySerialNumber, Text)       \
  X(QTY, quantity, Real)                             \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct SetEntity {
  PELMO_ENTITY(IT1_SET_ENTY, PELMO_COLUMNS_IT1_SET_ENTY, "SET_ENTY_ID")
};

}  // namespace pelmo::entity
