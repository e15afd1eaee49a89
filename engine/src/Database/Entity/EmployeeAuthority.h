// Record of the table `ST1_EMP_AUTH`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_ST1_EMP_AUTH(X)                 \
  X(EMP_AUTH_ID, employeeAuthorityId, Text)           \
  X(EMP_ID, employeeId, Text)                         \
  X(CLI_AUTH_GRP_CD, clientAuthorityGroupCode, Text)  \
  X(FRST_REGST_ID, firstRegistrantId, Text)           \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)   \
  X(LAST_REVSR_ID, lastReviserId, Text)               \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)        \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct EmployeeAuthority {
  PELMO_ENTITY(ST1_EMP_AUTH, PELMO_COLUMNS_ST1_EMP_AUTH, "EMP_AUTH_ID")
};

}  // namespace pelmo::entity
