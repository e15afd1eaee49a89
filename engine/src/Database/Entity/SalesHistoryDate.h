// Record of the view `SL1_SLS_HIS_COM_DT`: one field per column, in column order, as its column
// list below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_SL1_SLS_HIS_COM_DT(X) \
 \
  X(COM_DT, commonDate, Text)
// clang-format on

namespace pelmo::entity {

struct SalesHistoryDate {
  PELMO_ENTITY(SL1_SLS_HIS_COM_DT, PELMO_COLUMNS_SL1_SLS_HIS_COM_DT, "")
};

}  // namespace pelmo::entity
