// Record of the table `OD1_ODR_HIS_ITM`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_OD1_ODR_HIS_ITM(X)             \
  X(ID, id, Text)                                    \
  X(COM_DT, commonDate, Text)                        \
  X(COM_SNO, commonSerialNumber, Integer)            \
  X(ITM_SNO, itemSerialNumber, Integer)              \
  X(UPR_ITM_SNO, upperItemSerialNumber, Integer)     \
  X(ITM_ID, itemId, Text)                            \
  X(STR_TRM_ID, storeTerminalId, Text)               \
  X(QTY, quantity, Real)                             \
  X(PRICE, price, Real)                              \
  X(SPLY_VAL, supplyValue, Real)                     \
  X(TAX_AMT_0, taxAmount0, Real)                     \
  X(TAX_AMT_1, taxAmount1, Real)                     \
  X(TAX_AMT_2, taxAmount2, Real)                     \
  X(DC_SEC_CD, discountSectionCode, Text)            \
  X(DC_RATE, discountRate, Real)                     \
  X(DC_AMT, discountAmount, Real)                    \
  X(DC_TP_CD, discountTypeCode, Text)                \
  X(MENU_DC_AMT, menuDiscountAmount, Real)           \
  X(ODR_DC_AMT, orderDiscountAmount, Real)           \
  X(SPLY_AMT, supplyAmount, Real)                    \
  X(ODR_OPT_CD, orderOptionCode, Text)               \
  X(ODR_HOLD_TM, orderHoldingTime, Text)             \
  X(CNCL_SNO, cancelSerialNumber, Integer)           \
  X(CNCL_EMP_ID, cancelEmployeeId, Text)             \
  X(CNCL_RESN, cancelReason, Text)                   \
  X(MNU_PAY_YN, menuPaymentYn, Integer)              \
  X(MNU_PAY_SNO, menuPaymentSerialNumber, Integer)   \
  X(TRACKING_INFO, trackingInfo, Text)               \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct OrderHistoryItem {
  PELMO_ENTITY(OD1_ODR_HIS_ITM, PELMO_COLUMNS_OD1_ODR_HIS_ITM, "ID")
};

}  // namespace pelmo::entity
