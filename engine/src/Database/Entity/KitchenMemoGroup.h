// Record of the table `ST1_KTCHN_MMO_GRP`: one field per column, in column order, as its column
// list below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_ST1_KTCHN_MMO_GRP(X)           \
  X(KTCHN_MMO_GRP_ID, kitchenMemoGroupId, Text)      \
  X(KTCHN_MMO_GRP_NM, kitchenMemoGroupName, Text)    \
  X(HIDE_YN, hidingYn, Flag)                         \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct KitchenMemoGroup {
  PELMO_ENTITY(ST1_KTCHN_MMO_GRP, PELMO_COLUMNS_ST1_KTCHN_MMO_GRP, "KTCHN_MMO_GRP_ID")
};

}  // namespace pelmo::entity
