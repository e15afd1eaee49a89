// Record of the table `ST1_TAB_DTL`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_ST1_TAB_DTL(X)                 \
  X(TAB_ID, tableId, Text)                           \
  X(SEAT_CNT, seatCount, Integer)                    \
  X(SMK_PSBL_YN, smokingPossibleYn, Flag)            \
  X(WIN_YN, windowYn, Flag)                          \
  X(BTH_YN, boothYn, Flag)                           \
  X(PRVCY_PRTCT_YN, privacyProtectionYn, Flag)       \
  X(CHRGD_SVR_ID, chargedServerId, Text)             \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct TableDetail {
  PELMO_ENTITY(ST1_TAB_DTL, PELMO_COLUMNS_ST1_TAB_DTL, "TAB_ID")
};

}  // namespace pelmo::entity
