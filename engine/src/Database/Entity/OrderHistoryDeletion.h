// Record of the table `OD1_ODR_HIS_DEL`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_OD1_ODR_HIS_DEL(X)             \
  X(ID, id, TextNotNull)                             \
  X(FINALIZED_YN, finalizedYn, FlagNotNull)          \
  X(SYNCD_YN, synchronizedYn, FlagNotNull)           \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, TextNotNull)
// clang-format on

namespace pelmo::entity {

struct OrderHistoryDeletion {
  PELMO_ENTITY(OD1_ODR_HIS_DEL, PELMO_COLUMNS_OD1_ODR_HIS_DEL, "ID")

  OrderHistoryDeletion() { stateCode = "00"; }
  explicit OrderHistoryDeletion(std::string orderId) : OrderHistoryDeletion() {
    id = std::move(orderId);
  }

  // As every record's stamp, except that the state always goes back to "00": a marker
  // written again is live again.
  void updateTime();
};

}  // namespace pelmo::entity
