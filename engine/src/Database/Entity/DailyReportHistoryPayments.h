// Record of the table `BI1_DAILY_RPT_HIS_PAYMENTS`: one field per column, in column order, as its
// column list below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_BI1_DAILY_RPT_HIS_PAYMENTS(X)  \
  X(ID, id, Text)                                    \
  X(STR_TRM_ID, storeTerminalId, Text)               \
  X(COM_DT, commonDate, Text)                        \
  X(COM_SNO, commonSerialNumber, Integer)            \
  X(PAY_SEC_CD, paymentSectionCode, Text)            \
  X(BIZ_DTTM, businessDatetime, Text)                \
  X(TOT_SLS_AMT, totalSalesAmount, Real)             \
  X(TOT_SLS_CNT, totalSalesCount, Integer)           \
  X(TOT_SPLY_VAL, totalSupplyValue, Real)            \
  X(TOT_TAX_AMT, totalTaxAmount, Real)               \
  X(TOT_TIP_AMT, totalTipAmount, Real)               \
  X(TOT_TIP_TAX_AMT, totalTipTaxAmount, Real)        \
  X(DC_TOT_AMT, discountTotalAmount, Real)           \
  X(TOT_CNCL_AMT, totalCancelAmount, Real)           \
  X(TOT_REF_AMT, totalRefundAmount, Real)            \
  X(SYNCD_YN, synchronizedYn, Flag)                  \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct DailyReportHistoryPayments {
  PELMO_ENTITY(BI1_DAILY_RPT_HIS_PAYMENTS, PELMO_COLUMNS_BI1_DAILY_RPT_HIS_PAYMENTS, "ID")

  // `commonDate` "_" `commonSerialNumber` "_" `paymentSectionCode`. Throws std::logic_error
  // (id unchanged) when commonDate or paymentSectionCode is unset.
  void createId();
  // Leaves synchronizedYn alone, as the report's own stamp does.
  void updateTime();
};

}  // namespace pelmo::entity
