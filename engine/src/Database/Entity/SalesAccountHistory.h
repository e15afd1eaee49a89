// Record of a payment line, table `SL1_SLS_ACC_HIS`: one field per column, in column order,
// as its column list below describes it. Its key is (business day, sale or order number,
// payment number); approval and payment section codes are those of TenderConstants.
//
// createId and getComplexId throw std::invalid_argument, leaving the record as it was, when
// the business day or a serial number is unset. getSaleACDetail and update use the POS
// database of posDatabaseSlot: they throw DatabaseNotOpen while it is empty and let SQLite
// failures through. Engine thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Database/Entity/EntityFields.h"
#include "Database/Entity/RecordConventions.h"

namespace pelmo::entity {
struct SalesAccountHistoryDetails;
}  // namespace pelmo::entity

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

  // id = business day "_" sale number (at least 4 digits) "_" payment number (at least 5).
  void createId();
  // Business day "_" sale number "_" payment number, plain decimals: the cash drawer's link.
  std::string getComplexId() const;
  void updateTime() { entity::updateTime(*this); }
  void update() const;
  // The details row that shares this line's id, or none.
  std::optional<SalesAccountHistoryDetails> getSaleACDetail() const;

  double getTotalAmount() const { return money(totalAmount); }
  double getSupplyValue() const { return money(supplyValue); }
  double getTaxAmount() const { return money(taxAmount); }
  double getTaxAmount2() const { return money(taxAmount2); }
  double getOrderDiscountAmount() const { return money(orderDiscountAmount); }
  double getMenuDiscountAmount() const { return money(menuDiscountAmount); }
  double getPreTipTotalAmount() const { return money(preTipTotalAmount); }
  double getPreTipAmount() const { return money(preTipAmount); }
  double getPreTipTaxAmount() const { return money(preTipTaxAmount); }
  double getPaymentTipTotalAmount() const { return money(paymentTipTotalAmount); }
  double getPaymentTipAmount() const { return money(paymentTipAmount); }
  double getPaymentTipTaxAmount() const { return money(paymentTipTaxAmount); }
  double getTakenAmount() const { return money(takenAmount); }
  double getChangeAmount() const { return money(changeAmount); }
  // Each term rounded before the addition.
  double getTotalDiscountAmount() const {
    return getMenuDiscountAmount() + getOrderDiscountAmount();
  }
  double getOrderTotalAmount() const { return getTotalAmount() + getTotalDiscountAmount(); }

  // An unset or empty text stores the current local time "yyyyMMddHHmmss"; blanks are kept.
  void setApprovalDate(std::optional<std::string> text);
  void setApprovalDatePrimaryPattern(std::optional<std::string> text);
};

}  // namespace pelmo::entity
