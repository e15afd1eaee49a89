// Record of the table `ST1_MNU_TPL`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_ST1_MNU_TPL(X)                 \
  X(MNU_TPL_ID, menuTemplateId, Text)                \
  X(TPL_NM, templateName, Text)                      \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct MenuTemplate {
  PELMO_ENTITY(ST1_MNU_TPL, PELMO_COLUMNS_ST1_MNU_TPL, "MNU_TPL_ID")
};

}  // namespace pelmo::entity
