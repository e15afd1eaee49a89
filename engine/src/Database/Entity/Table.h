// Record of the table `ST1_TAB`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include <optional>

#include "Database/Entity/EntityFields.h"
#include "Database/Entity/TableProcess.h"

// clang-format off
#define PELMO_COLUMNS_ST1_TAB(X)                     \
  X(TAB_ID, tableId, Text)                           \
  X(SRV_TAB_ID, serverTableId, Text)                 \
  X(TAB_GRP_ID, tableGroupId, Text)                  \
  X(TAB_NM, tableName, Text)                         \
  X(LOC_X, locationX, Integer)                       \
  X(LOC_Y, locationY, Integer)                       \
  X(WID, width, Integer)                             \
  X(HGHT, height, Integer)                           \
  X(TAB_IMG_NM, tableImageName, Text)                \
  X(HIDE_YN, hidingYn, Flag)                         \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct Table {
  PELMO_ENTITY(ST1_TAB, PELMO_COLUMNS_ST1_TAB, "TAB_ID")

  // The table's working state from the open POS database, none when it has none. Throws
  // std::logic_error when tableId is unset and DatabaseNotOpen while no database is open.
  std::optional<TableProcess> getTableProcess() const;
};

}  // namespace pelmo::entity
