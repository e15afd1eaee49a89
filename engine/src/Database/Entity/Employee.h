// Record of the table `ST1_EMP`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include <vector>

#include "Database/Entity/EmployeeAuthority.h"
#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_ST1_EMP(X)                     \
  X(EMP_ID, employeeId, Text)                        \
  X(EMP_GRP_ID, employeeGroupId, Text)               \
  X(EMP_CD, employeeCode, Integer)                   \
  X(EMP_NM, employeeName, Text)                      \
  X(TEL_NO, telNumber, Text)                         \
  X(HP_NO, hpNumber, Text)                           \
  X(PRI_ADRS, primaryAddress, Text)                  \
  X(DTL_ADRS, detailAddress, Text)                   \
  X(LGIN_PWD, loginPassword, Text)                   \
  X(EMP_DESC, employeeDescription, Text)             \
  X(DAT_1, data1, Text)                              \
  X(DAT_2, data2, Text)                              \
  X(DAT_3, data3, Text)                              \
  X(ADM_USR_ID, adminUserId, Text)                   \
  X(HIDE_YN, hidingYn, Flag)                         \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct Employee {
  PELMO_ENTITY(ST1_EMP, PELMO_COLUMNS_ST1_EMP, "EMP_ID")

  // The employee's authority rows from the open POS database, possibly none. Throws
  // DatabaseNotOpen without a database and std::invalid_argument when employeeId is unset.
  std::vector<EmployeeAuthority> getEmployeeAuthorities() const;
};

}  // namespace pelmo::entity
