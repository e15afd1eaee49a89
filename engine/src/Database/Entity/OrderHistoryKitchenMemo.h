// Record of the table `OD1_ODR_HIS_KTCHN_MMO`: one field per column, in column order, as its column
// list below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_OD1_ODR_HIS_KTCHN_MMO(X)        \
  X(ID, id, Text)                                     \
  X(COM_DT, commonDate, Text)                         \
  X(COM_SNO, commonSerialNumber, Integer)             \
  X(ITM_SNO, itemSerialNumber, Integer)               \
  X(KTCHN_MMO_SNO, kitchenMemoSerialNumber, Integer)  \
  X(KTCHN_MMO_ID, kitchenMemoId, Text)                \
  X(KTCHN_MMO, kitchenMemo, Text)                     \
  X(FRST_REGST_ID, firstRegistrantId, Text)           \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)   \
  X(LAST_REVSR_ID, lastReviserId, Text)               \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)        \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct OrderHistoryKitchenMemo {
  PELMO_ENTITY(OD1_ODR_HIS_KTCHN_MMO, PELMO_COLUMNS_OD1_ODR_HIS_KTCHN_MMO, "ID")

  // `commonDate` "_" `commonSerialNumber` "_" `itemSerialNumber` "_"
  // `kitchenMemoSerialNumber`, both serials in at least five digits. Throws
  // std::logic_error (id unchanged) when commonDate or either serial is unset.
  void createId();
  void updateTime();
};

}  // namespace pelmo::entity
