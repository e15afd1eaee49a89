// Record of the table `BI1_CSHR_BNK_HIS`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_BI1_CSHR_BNK_HIS(X)                          \
  X(ID, id, Text)                                                  \
  X(COM_DT, commonDate, Text)                                      \
  X(COM_SNO, commonSerialNumber, Integer)                          \
  X(CDRW_SEC_CD, cashdrawSectionCode, Text)                        \
  X(STR_TRM_ID, storeTerminalId, Text)                             \
  X(BIZ_OPN_CLS_SEC_CD, businessOpenCloseSectionCode, Text)        \
  X(CSHR_TP_CD, cashierTypeCode, Text)                             \
  X(BIZ_START_DTTM, businessStartDatetime, Text)                   \
  X(BIZ_END_DTTM, businessEndDatetime, Text)                       \
  X(BIZ_CHANGE_DTTM, businessChangeDatetime, Text)                 \
  X(SLS_CNT, salesCount, Integer)                                  \
  X(TAB_TURN_RATE, tableTurnoverRate, Real)                        \
  X(EMP_ID, employeeId, Text)                                      \
  X(OPN_BIZ_CASH_TOT_AMT, openBusinessCashTotalAmount, Real)       \
  X(CLS_BIZ_CASH_TOT_AMT, closeBusinessCashTotalAmount, Real)      \
  X(BIZ_CHANGE_CASH_TOT_AMT, businessChangeCashTotalAmount, Real)  \
  X(POS_CASH_TOT_AMT, posCashTotalAmount, Real)                    \
  X(CASH_DIFF_AMT, cashDifferenceAmount, Real)                     \
  X(CASH_DIFF_RESN, cashDifferenceReason, Text)                    \
  X(CASH_DEPSIT_TOT_AMT, cashDepositTotalAmount, Real)             \
  X(CASH_WDRWL_TOT_AMT, cashWithdrawalAmount, Real)                \
  X(SLS_TOT_CASH_AMT, salesTotalCashAmount, Real)                  \
  X(SLS_TOT_AMT, salesTotalAmount, Real)                           \
  X(DC_TOT_AMT, discountTotalAmount, Real)                         \
  X(TIP_TOT_AMT, tipTotalAmount, Real)                             \
  X(CNCL_SNO, cancelSerialNumber, Integer)                         \
  X(SHIFT_SNO, shiftSerialNumber, Text)                            \
  X(BATCH_ID, batchId, Integer)                                    \
  X(SYNCD_YN, synchronizedYn, Flag)                                \
  X(FRST_REGST_ID, firstRegistrantId, Text)                        \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)                \
  X(LAST_REVSR_ID, lastReviserId, Text)                            \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)                     \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct CashierBankHistory {
  PELMO_ENTITY(BI1_CSHR_BNK_HIS, PELMO_COLUMNS_BI1_CSHR_BNK_HIS, "ID")
};

}  // namespace pelmo::entity
