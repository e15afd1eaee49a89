// Record of the table `ST1_STR_TRM`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_ST1_STR_TRM(X)                 \
  X(STR_TRM_ID, storeTerminalId, Text)               \
  X(STR_ID, storeId, Text)                           \
  X(STR_TRM_GRP_ID, storeTerminalGroupId, Text)      \
  X(TRM_ID, terminalId, Text)                        \
  X(STR_TRM_NM, storeTerminalName, Text)             \
  X(DEV_UNIQ_VAL, deviceUniqueValue, Text)           \
  X(MST_TRM_YN, masterTerminalYn, Flag)              \
  X(MST_TRM_ADRS, masterTerminalAddress, Text)       \
  X(MST_TRM_PORT, masterTerminalPort, Text)          \
  X(TRM_ROLE_SEC_CD, terminalRoleSectionCode, Text)  \
  X(SVR_CONN_YN, serverConnectionYn, Flag)           \
  X(LANG_CD, languageCode, Text)                     \
  X(CUR_CD, currencyCode, Text)                      \
  X(APP_ACT_TP_CD, appActionTypeCode, Text)          \
  X(CSHR_AUTO_LGIN_YN, cashierAutoLoginYn, Flag)     \
  X(INS_LOC, installationLocation, Text)             \
  X(STR_TRM_DESC, storeTerminalDescription, Text)    \
  X(DAT_1, data1, Text)                              \
  X(DAT_2, data2, Text)                              \
  X(DAT_3, data3, Text)                              \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)                        \
  X(SYNCD_YN, synchronizedYn, Flag)
// clang-format on

namespace pelmo::entity {

struct StoreTerminal {
  PELMO_ENTITY(ST1_STR_TRM, PELMO_COLUMNS_ST1_STR_TRM, "STR_TRM_ID")

  void updateTime();
  // Writes this record over its row (by key) in the open POS database; stamps nothing, so
  // callers call updateTime first. Throws DatabaseNotOpen without a database.
  void update() const;
  void setSynchronizedYn(bool value) { synchronizedYn = value; }
};

}  // namespace pelmo::entity
