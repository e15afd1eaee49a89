// Record of the table `SL1_SLS_HIS_ITM`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_SL1_SLS_HIS_ITM(X)             \
  X(ID, id, Text)                                    \
  X(COM_DT, commonDate, Text)                        \
  X(SL_SNO, saleSerialNumber, Integer)               \
  X(ITM_SNO, itemSerialNumber, Integer)              \
  X(UPR_ITM_SNO, upperItemSerialNumber, Integer)     \
  X(ITM_ID, itemId, Text)                            \
  X(STR_TRM_ID, storeTerminalId, Text)               \
  X(QTY, quantity, Real)                             \
  X(PRICE, price, Real)                              \
  X(SPLY_VAL, supplyValue, Real)                     \
  X(SPLY_AMT, supplyAmount, Real)                    \
  X(TAX_AMT_0, taxAmount0, Real)                     \
  X(TAX_AMT_1, taxAmount1, Real)                     \
  X(TAX_AMT_2, taxAmount2, Real)                     \
  X(DC_SEC_CD, discountSectionCode, Text)            \
  X(DC_TP_CD, discountTypeCode, Text)                \
  X(DC_AMT, discountAmount, Real)                    \
  X(ODR_DC_AMT, orderDiscountAmount, Real)           \
  X(ODR_OPT_CD, orderOptionCode, Text)               \
  X(CNCL_SNO, cancelSerialNumber, Integer)           \
  X(CNCL_RESN, cancelReason, Text)                   \
  X(CNCL_EMP_ID, cancelEmployeeId, Text)             \
  X(SYNCD_YN, synchronizedYn, Flag)                  \
  X(MNU_PAY_SNO, menuPaymentSerialNumber, Integer)   \
  X(TRACKING_INFO, trackingInfo, Text)               \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct SalesHistoryItem {
  PELMO_ENTITY(SL1_SLS_HIS_ITM, PELMO_COLUMNS_SL1_SLS_HIS_ITM, "ID")
};

}  // namespace pelmo::entity
