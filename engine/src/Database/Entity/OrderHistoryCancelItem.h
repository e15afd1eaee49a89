// Record of the table `OD1_ODR_HIS_CNCL_ITM`: one field per column, in column order, as its column
// list below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_OD1_ODR_HIS_CNCL_ITM(X)        \
  X(ID, id, Text)                                    \
  X(COM_DT, commonDate, Text)                        \
  X(COM_SNO, commonSerialNumber, Integer)            \
  X(ITM_SNO, itemSerialNumber, Integer)              \
  X(ITM_ID, itemId, Text)                            \
  X(STR_TRM_ID, storeTerminalId, Text)               \
  X(QTY, quantity, Real)                             \
  X(PRICE, price, Real)                              \
  X(SPLY_VAL, supplyValue, Real)                     \
  X(DC_SEC_CD, discountSectionCode, Text)            \
  X(MENU_DC_AMT, menuDiscountAmount, Real)           \
  X(SPLY_AMT, supplyAmount, Real)                    \
  X(CNCL_EMP_ID, cancelEmployeeId, Text)             \
  X(CNCL_RESN, cancelReason, Text)                   \
  X(CNCL_DT, cancelDate, DateTime)                   \
  X(ODR_DT, orderDate, DateTime)                     \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct OrderHistoryCancelItem {
  PELMO_ENTITY(OD1_ODR_HIS_CNCL_ITM, PELMO_COLUMNS_OD1_ODR_HIS_CNCL_ITM, "ID")

  // The id shape of the cancelled line: `commonDate` "_" `commonSerialNumber` "_"
  // `itemSerialNumber` in at least five digits. Throws std::logic_error (id unchanged) when
  // commonDate or itemSerialNumber is unset. The audit fields are the creator's to set.
  void createId();
};

}  // namespace pelmo::entity
