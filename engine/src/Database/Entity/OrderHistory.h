// Record of the table `OD1_ODR_HIS`, the header of one open order: one field per column, in
// column order, as its column list below describes it, plus the order's working discount
// totals, which are never stored.
//
// The load operations take the access objects from the open POS database in its slot at each
// call; they throw DatabaseNotOpen while the slot is empty and std::logic_error when the key
// fields they need are unset. Engine thread only.
#pragma once

#include <optional>
#include <vector>

#include "Database/Entity/EntityFields.h"
#include "Database/Entity/OrderHistoryDiscount.h"
#include "Database/Entity/OrderHistoryItem.h"
#include "Database/Entity/OrderHistoryKitchenMemo.h"
#include "Database/Entity/SalesAccountHistory.h"
#include "Database/Entity/Table.h"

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

  // Totals of the lines' order and menu discounts, as the order recalculation or the
  // payment-line recording last set them; not columns.
  double orderDcAmt = 0;
  double menuDcAmt = 0;

  // `commonDate` "_" `commonSerialNumber`. Throws std::logic_error (id unchanged) when
  // commonDate is unset.
  void createId();
  void updateTime();

  double getSupplyValue() const;
  double getSupplyAmount() const;
  double getTaxAmount0() const;
  double getTaxAmount1() const;
  double getTaxAmount2() const;
  double getOrderDiscountTotalAmount() const;
  double getOrderTotalAmount() const;
  double getPreTipTotalAmount() const;
  double getPreTipAmount() const;
  double getPreTipTaxAmount() const;
  double getPaymentTipTotalAmount() const;
  double getPaymentTipAmount() const;
  double getPaymentTipTaxAmount() const;
  double getOrderDcAmt() const;
  double getMenuDcAmt() const;
  // The three taxes, each rounded, summed exactly and rounded once more.
  double getTaxes() const;

  // Every line of the order, whatever its quantity.
  std::vector<OrderHistoryItem> getOrderHistoryItems() const;
  // The lines whose quantity is 0 or more.
  std::vector<OrderHistoryItem> getOrderHistoryItemsForPayment() const;
  std::vector<OrderHistoryDiscount> getOrderHistoryDiscounts() const;
  std::vector<OrderHistoryKitchenMemo> getOrderHistoryKitchenMemos() const;
  // The payment lines recorded against the order: an open order's payments carry its date
  // and serial as their sale key. Deleted lines are included.
  std::vector<SalesAccountHistory> getSalesAccountHistories() const;
  // The table the order stands on, none when it is not stored.
  std::optional<Table> getTable() const;
};

}  // namespace pelmo::entity
