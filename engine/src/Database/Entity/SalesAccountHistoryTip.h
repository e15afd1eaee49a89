// Record of a tip paid with a payment line, table `SL1_SLS_ACC_HIS_TIP`: one field per
// column, in column order, as its column list below describes it. Its rows come from the
// back office with their audit fields set, so it has no stamping operation.
//
// createId throws std::invalid_argument, leaving the id as it was, when the business day or
// a serial number is unset. Engine thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Database/Entity/EntityFields.h"
#include "Database/Entity/RecordConventions.h"

// clang-format off
#define PELMO_COLUMNS_SL1_SLS_ACC_HIS_TIP(X)         \
  X(ID, id, Text)                                    \
  X(COM_DT, commonDate, Text)                        \
  X(SL_SNO, saleSerialNumber, Integer)               \
  X(SLS_ACC_SNO, salesAccountSerialNumber, Integer)  \
  X(STR_TRM_ID, storeTerminalId, Text)               \
  X(PAY_SEC_CD, paymentSectionCode, Text)            \
  X(APRVL_TP_CD, approvalTypeCode, Text)             \
  X(CDRW_SEC_CD, cashdrawSectionCode, Text)          \
  X(PAY_AMT, paymentAmount, Real)                    \
  X(TAX_AMT, taxAmount, Real)                        \
  X(TIP_RECPT_EMP_ID, tipReceiptEmployeeId, Text)    \
  X(SYNCD_YN, synchronizedYn, Flag)                  \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct SalesAccountHistoryTip {
  PELMO_ENTITY(SL1_SLS_ACC_HIS_TIP, PELMO_COLUMNS_SL1_SLS_ACC_HIS_TIP, "ID")

  // id = business day "+" sale number (at least 4 digits) "_" payment number (at least 5).
  void createId();
};

}  // namespace pelmo::entity
