// Record of the table `CO1_ADM_USR`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_CO1_ADM_USR(X)                 \
  X(ADM_USR_ID, adminUserId, Text)                   \
  X(ADM_AUTH_GRP_ID, adminAuthorityGroupId, Text)    \
  X(AFF_CO_ID, affiliatedCompanyId, Text)            \
  X(LGIN_ID, loginId, Text)                          \
  X(LGIN_PWD, loginPassword, Text)                   \
  X(ADM_USR_NM, adminUserName, Text)                 \
  X(TEL_NO, telNumber, Text)                         \
  X(HP_NO, hpNumber, Text)                           \
  X(EMAIL_ADRS, emailAddress, Text)                  \
  X(PRI_ADRS, primaryAddress, Text)                  \
  X(DTL_ADRS, detailAddress, Text)                   \
  X(ADM_ACC_STAT_CD, adminAccountStateCode, Text)    \
  X(ADM_USR_DESC, adminUserDescription, Text)        \
  X(PIN, pin, Text)                                  \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

// Declares nothing beyond what PELMO_ENTITY generates from the column list above, so unlike the
// approval and cashier records it has no createId or updateTime of its own; its key column is
// ADM_USR_ID.
struct AdminUser {
  // Each X(column, field, kind) row yields a field named by its second argument, of the kind Text,
  // Flag, Integer or Real; the other records' tests show such fields can be unset (reset,
  // has_value, value_or).
  PELMO_ENTITY(CO1_ADM_USR, PELMO_COLUMNS_CO1_ADM_USR, "ADM_USR_ID")
};

}  // namespace pelmo::entity
