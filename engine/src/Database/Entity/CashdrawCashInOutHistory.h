// Record of the table `BI1_CDRW_CASH_IO_HIS`: one field per column, in column order, as its column
// list below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_BI1_CDRW_CASH_IO_HIS(X)        \
  X(ID, id, Text)                                    \
  X(COM_DT, commonDate, Text)                        \
  X(COM_SNO, commonSerialNumber, Integer)            \
  X(STR_TRM_ID, storeTerminalId, Text)               \
  X(ACC_SBJ_ID, accountSubjectId, Text)              \
  X(CDRW_SEC_CD, cashdrawSectionCode, Text)          \
  X(IO_TP_CD, inOutTypeCode, Text)                   \
  X(AMT, amount, Real)                               \
  X(RMK_A, remarkA, Text)                            \
  X(RMK_B, remarkB, Text)                            \
  X(RMK_C, remarkC, Text)                            \
  X(PER_ACC_ID, personalAccountId, Text)             \
  X(SLS_LNK, salesLink, Text)                        \
  X(CSHR_BNK_LNK, cashierBankLink, Text)             \
  X(IO_EMP_ID, inOutEmployeeId, Text)                \
  X(SYNCD_YN, synchronizedYn, Flag)                  \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct CashdrawCashInOutHistory {
  PELMO_ENTITY(BI1_CDRW_CASH_IO_HIS, PELMO_COLUMNS_BI1_CDRW_CASH_IO_HIS, "ID")

  // `commonDate` "_" `commonSerialNumber` "_" `cashdrawSectionCode`; an unset part is written
  // as the text null. Never throws beyond allocation.
  void createId();
  // Stamps as every record does and also makes the current employee the one who moved the
  // cash.
  void updateTime();
};

}  // namespace pelmo::entity
