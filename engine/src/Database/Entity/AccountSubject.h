// Record of the table `BA1_ACC_SBJ`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_BA1_ACC_SBJ(X)                 \
  X(ACC_SBJ_ID, accountSubjectId, Text)              \
  X(I18N_TER_ID, i18nTermId, Text)                   \
  X(ACC_SBJ_NM, accountSubjectName, Text)            \
  X(ACC_SBJ_USE_TP, accountSubjectUseType, Text)     \
  X(ACC_SBJ_TP, accountSubjectType, Text)            \
  X(FXD_EXP_YN, fixedExpensesYn, Flag)               \
  X(RMK_A, remarkA, Text)                            \
  X(RMK_B, remarkB, Text)                            \
  X(RMK_C, remarkC, Text)                            \
  X(RMK_D, remarkD, Text)                            \
  X(RMK_E, remarkE, Text)                            \
  X(USR_INPT, userInput, Text)                       \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct AccountSubject {
  PELMO_ENTITY(BA1_ACC_SBJ, PELMO_COLUMNS_BA1_ACC_SBJ, "ACC_SBJ_ID")
};

}  // namespace pelmo::entity
