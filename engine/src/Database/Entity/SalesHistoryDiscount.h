// Record of a sale discount, table `SL1_SLS_HIS_DC`: one field per column, in column order,
// as its column list below describes it.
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
#define PELMO_COLUMNS_SL1_SLS_HIS_DC(X)              \
  X(ID, id, Text)                                    \
  X(COM_DT, commonDate, Text)                        \
  X(SL_SNO, saleSerialNumber, Integer)               \
  X(DC_SNO, discountSerialNumber, Integer)           \
  X(DC_SEC_CD, discountSectionCode, Text)            \
  X(DC_RATE, discountRate, Real)                     \
  X(DC_AMT, discountAmount, Real)                    \
  X(DC_NAME, discountName, Text)                     \
  X(ITM_ID, itemId, Text)                            \
  X(CNCL_SNO, cancelSerialNumber, Integer)           \
  X(CNCL_EMP_ID, cancelEmployeeId, Text)             \
  X(SYNCD_YN, synchronizedYn, Flag)                  \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct SalesHistoryDiscount {
  PELMO_ENTITY(SL1_SLS_HIS_DC, PELMO_COLUMNS_SL1_SLS_HIS_DC, "ID")

  // id = business day "_" sale number (at least 4 digits) "_" discount number (at least 4).
  void createId();
  void updateTime() { entity::updateTime(*this); }
};

}  // namespace pelmo::entity
