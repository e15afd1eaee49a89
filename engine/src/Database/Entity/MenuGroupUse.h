// Record of the table `ST1_MNU_GRP_USE`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_ST1_MNU_GRP_USE(X)             \
  X(ID, id, Text)                                    \
  X(MNU_GRP_ID, menuGroupId, Text)                   \
  X(BIZ_SEC_CD, businessSectionCode, Text)           \
  X(USE_YN, useYn, Flag)                             \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct MenuGroupUse {
  PELMO_ENTITY(ST1_MNU_GRP_USE, PELMO_COLUMNS_ST1_MNU_GRP_USE, "ID")

  // Sets id to menuGroupId + "_" + businessSectionCode; throws std::invalid_argument and
  // leaves id as it was when either is unset.
  void createId();
};

}  // namespace pelmo::entity
