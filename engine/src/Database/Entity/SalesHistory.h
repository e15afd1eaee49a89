// Record of a sale header, table `SL1_SLS_HIS`: one field per column, in column order, as its
// column list below describes it. A new header's cancelTypeCode is the empty text.
//
// createId throws std::invalid_argument, leaving the id as it was, when the business day or
// the sale number is unset. The load operations and update use the POS database of
// posDatabaseSlot: they throw DatabaseNotOpen while it is empty, std::invalid_argument when
// the key is unset, and let SQLite failures through. Engine thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Database/Entity/EntityFields.h"
#include "Database/Entity/RecordConventions.h"

namespace pelmo::entity {
struct SalesHistoryItem;
struct SalesHistoryDiscount;
struct SalesAccountHistory;
}  // namespace pelmo::entity

// clang-format off
#define PELMO_COLUMNS_SL1_SLS_HIS(X)                 \
  X(ID, id, Text)                                    \
  X(COM_DT, commonDate, Text)                        \
  X(SL_SNO, saleSerialNumber, Integer)               \
  X(TAB_ID, tableId, Text)                           \
  X(CHECK_LINK, checkLink, Text)                     \
  X(OPR_TP_CD, operationTypeCode, Text)              \
  X(BIZ_SEC_CD, businessSectionCode, Text)           \
  X(SPLY_AMT, supplyAmount, Real)                    \
  X(SPLY_VAL, supplyValue, Real)                     \
  X(TAX_AMT_0, taxAmount0, Real)                     \
  X(TAX_AMT_1, taxAmount1, Real)                     \
  X(TAX_AMT_2, taxAmount2, Real)                     \
  X(DC_TOT_AMT, discountTotalAmount, Real)           \
  X(TOT_AMT, totalAmount, Real)                      \
  X(TAX_FREE_YN, taxFreeYn, Flag)                    \
  X(TAX_FREE_RESN, taxFreeReason, Text)              \
  X(TIP_TOT_AMT, tipTotalAmount, Real)               \
  X(PRE_TIP_TOT_AMT, preTipTotalAmount, Real)        \
  X(PRE_TIP_AMT, preTipAmount, Real)                 \
  X(PRE_TIP_TAX_AMT, preTipTaxAmount, Real)          \
  X(PAY_TIP_TOT_AMT, paymentTipTotalAmount, Real)    \
  X(PAY_TIP_AMT, paymentTipAmount, Real)             \
  X(PAY_TIP_TAX_AMT, paymentTipTaxAmount, Real)      \
  X(SRV_EMP_ID, servingEmployeeId, Text)             \
  X(ODR_EMP_ID, orderEmployeeId, Text)               \
  X(CNCL_LNK, cancelLink, Text)                      \
  X(CNCL_RESN, cancelReason, Text)                   \
  X(CNCL_TP_CD, cancelTypeCode, Text)                \
  X(CNCL_EMP_ID, cancelEmployeeId, Text)             \
  X(CLS_BIZ_TP_CD, closeBusinessTypeCode, Text)      \
  X(MMO, memo, Text)                                 \
  X(SLS_ACC_SNO, salesAccountSerialNumber, Integer)  \
  X(ITM_SNO, itemSerialNumber, Integer)              \
  X(DAT_0, data0, Text)                              \
  X(DAT_1, data1, Text)                              \
  X(DAT_2, data2, Text)                              \
  X(DAT_3, data3, Text)                              \
  X(DAT_4, data4, Text)                              \
  X(DAT_5, data5, Text)                              \
  X(DAT_6, data6, Text)                              \
  X(DAT_7, data7, Text)                              \
  X(DAT_8, data8, Text)                              \
  X(DAT_9, data9, Text)                              \
  X(DAT_10, data10, Text)                            \
  X(SYNCD_YN, synchronizedYn, Flag)                  \
  X(STAFF_BNK_YN, staffBankYn, Flag)                 \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct SalesHistory {
  PELMO_ENTITY(SL1_SLS_HIS, PELMO_COLUMNS_SL1_SLS_HIS, "ID")

  SalesHistory() { cancelTypeCode.emplace(); }

  // id = business day "_" sale number (at least 4 digits).
  void createId();
  void updateTime() { entity::updateTime(*this); }
  void update() const;

  std::vector<SalesHistoryItem> getSaleItems() const;
  std::vector<SalesHistoryDiscount> getSaleDiscounts() const;
  std::vector<SalesAccountHistory> getSaleACs() const;

  double getSupplyAmount() const { return money(supplyAmount); }
  double getSupplyValue() const { return money(supplyValue); }
  double getTaxAmount0() const { return money(taxAmount0); }
  double getDiscountTotalAmount() const { return money(discountTotalAmount); }
  double getTotalAmount() const { return money(totalAmount); }
  double getTipTotalAmount() const { return money(tipTotalAmount); }
  double getPaymentTipAmount() const { return money(paymentTipAmount); }
  double getPaymentTipTaxAmount() const { return money(paymentTipTaxAmount); }
};

}  // namespace pelmo::entity
