// Record of the table `ST1_MNU_ITM`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include <optional>

#include "Database/Entity/EntityFields.h"
#include "Database/Entity/Item.h"

// clang-format off
#define PELMO_COLUMNS_ST1_MNU_ITM(X)                 \
  X(MNU_ITM_ID, menuItemId, Text)                    \
  X(MNU_GRP_ID, menuGroupId, Text)                   \
  X(ITM_ID, itemId, Text)                            \
  X(LOC_X, locationX, Integer)                       \
  X(LOC_Y, locationY, Integer)                       \
  X(LOC_Z, locationZ, Integer)                       \
  X(BG_COLR, backgroundColor, Text)                  \
  X(FNT_COLR, fontColor, Text)                       \
  X(BTN_SZ_TP_CD, buttonSizeTypeCode, Text)          \
  X(LNK_INFO, linkInformation, Text)                 \
  X(DAT, data, Text)                                 \
  X(SYNCD_YN, synchronizedYn, Flag)                  \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct MenuItem {
  PELMO_ENTITY(ST1_MNU_ITM, PELMO_COLUMNS_ST1_MNU_ITM, "MNU_ITM_ID")

  // The item of itemId from the open POS database, none when no row has that id. Throws
  // DatabaseNotOpen without a database and std::invalid_argument when itemId is unset.
  std::optional<Item> getItem() const;
};

}  // namespace pelmo::entity
