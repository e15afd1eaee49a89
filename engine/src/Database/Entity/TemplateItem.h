// Record of the table `BA1_TEMPLATE_ITEM`: one field per column, in column order, as its column
// list below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_BA1_TEMPLATE_ITEM(X)           \
  X(TEMPLATE_ITEM_ID, templateItemId, Text)          \
  X(NAME, name, Text)                                \
  X(TEMPLATE, template_, Text)                       \
  X(CUT, cut, Text)                                  \
  X(IS_LIST_TYPE, isListType, Text)                  \
  X(SYNCD_YN, synchronizedYn, Flag)                  \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct TemplateItem {
  PELMO_ENTITY(BA1_TEMPLATE_ITEM, PELMO_COLUMNS_BA1_TEMPLATE_ITEM, "TEMPLATE_ITEM_ID")
};

}  // namespace pelmo::entity
