// Record of the table `ST1_EMP_GRP`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_ST1_EMP_GRP(X)                 \
  X(EMP_GRP_ID, employeeGroupId, Text)               \
  X(EMP_GRP_NM, employeeGroupName, Text)             \
  X(HIDE_YN, hidingYn, Flag)                         \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct EmployeeGroup {
  PELMO_ENTITY(ST1_EMP_GRP, PELMO_COLUMNS_ST1_EMP_GRP, "EMP_GRP_ID")
};

}  // namespace pelmo::entity
