// Record of the table `OD1_ODR_HIS`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_OD1_ODR_HIS(X)                 \
  X(ID, id, Text)                                    \
  X(COM_DT, commonDate, Text)                        \
  X(COM_SNO, commonSerialNumber, Integer)            \
  X(TAB_ID, tableId, Text)                           \
  X(OPR_TP_CD, operationTypeCode, Text)              \
  X(BIZ_SEC_CD, businessSectionCode, Text)           \
  X(SPLY_VAL, supplyValue, Real)                     \
  X(SPLY_AMT, supplyAmount, Real)                    \
  X(TAX_AMT_0, taxAmount0, Real)                     \
  X(TAX_AMT_1, taxAmount1, Real)                     \
  X(TAX_AMT_2, taxAmount2, Real)                     \
  X(ODR_DC_TOT_AMT, orderDiscountTotalAmount, Real)  \
  X(ODR_TOT_AMT, orderTotalAmount, Real)             \
  X(TAX_FREE_YN, taxFreeYn, Flag)                    \
  X(TAX_FREE_RESN, taxFreeReason, Text)              \
  X(PRE_TIP_TOT_AMT, preTipTotalAmount, Real)        \
  X(PRE_TIP_AMT, preTipAmount, Real)                 \
  X(PRE_TIP_TAX_AMT, preTipTaxAmount, Real)          \
  X(PAY_TIP_TOT_AMT, paymentTipTotalAmount, Real)    \
  X(PAY_TIP_AMT, paymentTipAmount, Real)             \
  X(PAY_TIP_TAX_AMT, paymentTipTaxAmount, Real)      \
  X(SRV_EMP_ID, servingEmployeeId, Text)             \
  X(ODR_EMP_ID, orderEmployeeId, Text)               \
  X(CNF_YN, conflictYn, Flag)                        \
  X(PAY_INI_ID, paymentInitiatorId, Text)            \
  X(SYNCD_YN, synchronizedYn, FlagNotNull)           \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)                        \
  X(PGR_NO, pagerNumber, Integer)                    \
  X(MEMO, memo, Text)
// clang-format on

namespace pelmo::entity {

struct OrderHistory {
  PELMO_ENTITY(OD1_ODR_HIS, PELMO_COLUMNS_OD1_ODR_HIS, "ID")
};

}  // namespace pelmo::entity
