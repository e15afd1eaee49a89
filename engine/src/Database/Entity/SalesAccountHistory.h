// Record of the table `SL1_SLS_ACC_HIS`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_SL1_SLS_ACC_HIS(X)                     \
  X(ID, id, Text)                                            \
  X(COM_DT, commonDate, Text)                                \
  X(SL_SNO, saleSerialNumber, Integer)                       \
  X(SLS_ACC_SNO, salesAccountSerialNumber, Integer)          \
  X(STR_TRM_ID, storeTerminalId, Text)                       \
  X(CDRW_SEC_CD, cashdrawSectionCode, Text)                  \
  X(OPR_TP_CD, operationTypeCode, Text)                      \
  X(PAY_SEC_CD, paymentSectionCode, Text)                    \
  X(APRVL_TRANS_NO, approvalTransactionNo, Text)             \
  X(PAY_METHOD_CD, paymentMethodCode, Text)                  \
  X(TRANS_TP_CD, transactionTypeCode, Text)                  \
  X(CASH_RECPT_ID_TP_CD, cashReceiptIdentifyTypeCode, Text)  \
  X(CASH_RECPT_ID_NO, cashReceiptIdentifyNumber, Text)       \
  X(APRVL_TP_CD, approvalTypeCode, Text)                     \
  X(CASH_RECPT_TP_CD, cashReceiptTypeCode, Text)             \
  X(PAY_APRVL_NO, paymentApprovalNumber, Text)               \
  X(APRVL_DT, approvalDate, Text)                            \
  X(APRVL_DT_PRI_PTN, approvalDatePrimaryPattern, Text)      \
  X(SPLY_VAL, supplyValue, Real)                             \
  X(TAX_AMT, taxAmount, Real)                                \
  X(TAX_AMT_1, taxAmount1, Real)                             \
  X(TAX_AMT_2, taxAmount2, Real)                             \
  X(CRD_EXP_DT, expiryDate, Text)                            \
  X(INSTLMNT_MM, installmentMonth, Integer)                  \
  X(CRD_NM, cardName, Text)                                  \
  X(CRD_CO_SEC_CD, cardCompanySectionCode, Text)             \
  X(CRD_CO_NM, cardCompanyName, Text)                        \
  X(CRD_CO_AFF_NO, cardCompanyAffiliateNumber, Text)         \
  X(CRD_PUCHS_CO_CD, cardPurchaseCompanyCode, Text)          \
  X(CRD_PUCHS_CO_NM, cardPurchaseCompanyName, Text)          \
  X(CRD_SWIP_YN, cardSwipYn, Flag)                           \
  X(PRE_TIP_TOT_AMT, preTipTotalAmount, Real)                \
  X(PRE_TIP_AMT, preTipAmount, Real)                         \
  X(PRE_TIP_TAX_AMT, preTipTaxAmount, Real)                  \
  X(PAY_TIP_TOT_AMT, paymentTipTotalAmount, Real)            \
  X(PAY_TIP_AMT, paymentTipAmount, Real)                     \
  X(PAY_TIP_TAX_AMT, paymentTipTaxAmount, Real)              \
  X(TOT_AMT, totalAmount, Real)                              \
  X(CNCL_SNO, cancelSerialNumber, Text)                      \
  X(CNCL_EMP_ID, cancelEmployeeId, Text)                     \
  X(COMPLT_SETLMNT_YN, completeSettlementYn, Flag)           \
  X(SALE_TX_YN, saleTransmitYn, Flag)                        \
  X(RECPT_NO, receiptNumber, Text)                           \
  X(SYNCD_YN, synchronizedYn, Flag)                          \
  X(PAY_OPT, paymentOption, Text)                            \
  X(MENU_DC_AMT, menuDiscountAmount, Real)                   \
  X(ODR_DC_AMT, orderDiscountAmount, Real)                   \
  X(NOT_IN_SLS_YN, notInSalesYn, Flag)                       \
  X(TAKEN_AMT, takenAmount, Real)                            \
  X(CHANGE_AMT, changeAmount, Real)                          \
  X(FRST_REGST_ID, firstRegistrantId, Text)                  \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)          \
  X(LAST_REVSR_ID, lastReviserId, Text)                      \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)               \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct SalesAccountHistory {
  PELMO_ENTITY(SL1_SLS_ACC_HIS, PELMO_COLUMNS_SL1_SLS_ACC_HIS, "ID")
};

}  // namespace pelmo::entity
