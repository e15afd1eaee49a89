// Record of the table `OD1_ODR_HIS_DC`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_OD1_ODR_HIS_DC(X)              \
  X(ID, id, Text)                                    \
  X(COM_DT, commonDate, Text)                        \
  X(COM_SNO, commonSerialNumber, Integer)            \
  X(DC_SNO, discountSerialNumber, Integer)           \
  X(DC_SEC_CD, discountSectionCode, Text)            \
  X(DC_RATE, discountRate, Real)                     \
  X(DC_AMT, discountAmount, Real)                    \
  X(DC_NAME, discountName, Text)                     \
  X(ITM_ID, itemId, Text)                            \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct OrderHistoryDiscount {
  PELMO_ENTITY(OD1_ODR_HIS_DC, PELMO_COLUMNS_OD1_ODR_HIS_DC, "ID")

  // The order logic gives a discount its id and serials when it stores it.
  void updateTime();
  // For the debug log: "OrderHistoryDiscount{ID: ..., ... }", unset fields as null.
  std::string toString() const;
};

}  // namespace pelmo::entity
