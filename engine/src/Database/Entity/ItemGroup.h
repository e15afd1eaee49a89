// Record of the table `IT1_ITM_GRP`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"
#include "pelmo/Json.h"

// clang-format off
#define PELMO_COLUMNS_IT1_ITM_GRP(X)                 \
  X(ITM_GRP_ID, itemGroupId, Text)                   \
  X(UPR_ITM_GRP_ID, upperItemGroupId, Text)          \
  X(ITM_GRP_NM, itemGroupName, Text)                 \
  X(ITM_GRP_TP_CD, itemGroupTypeCode, Text)          \
  X(OPR_TP_CD, operationTypeCode, Text)              \
  X(HIDE_YN, hidingYn, Flag)                         \
  X(SYNCD_YN, synchronizedYn, Flag)                  \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct ItemGroup {
  PELMO_ENTITY(IT1_ITM_GRP, PELMO_COLUMNS_IT1_ITM_GRP, "ITM_GRP_ID")

  // {"itemGroupId", "itemGroupName"} in this order.
  Json toJson() const;
  void updateTime();
};

}  // namespace pelmo::entity
