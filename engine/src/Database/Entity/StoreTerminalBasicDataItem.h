// Record of the table `BA1_STR_TRM_BAS_DAT_ITM`: one field per column, in column order, as its
// column list below describes it.
#pragma once

#include <string>

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_BA1_STR_TRM_BAS_DAT_ITM(X)                               \
  X(STR_TRM_BAS_DAT_ITM_ID, storeTerminalBasicDataItemId, Text)                \
  X(STR_TRM_BAS_DAT_ID, storeTerminalBasicDataId, Text)                        \
  X(I18N_TER_ID, i18nTermId, Text)                                             \
  X(STR_TRM_BAS_DAT_ITM_SNO, storeTerminalBasicDataItemSerialNumber, Integer)  \
  X(STR_TRM_BAS_DAT_ITM_CD_NM, storeTerminalBasicDataItemCodeName, Text)       \
  X(STR_TRM_BAS_DAT_ITM_NM, storeTerminalBasicDataItemName, Text)              \
  X(DAT_1, data1, Text)                                                        \
  X(DAT_2, data2, Text)                                                        \
  X(DAT_3, data3, Text)                                                        \
  X(DAT_4, data4, Text)                                                        \
  X(DAT_5, data5, Text)                                                        \
  X(DAT_6, data6, Text)                                                        \
  X(DAT_7, data7, Text)                                                        \
  X(DAT_8, data8, Text)                                                        \
  X(DAT_9, data9, Text)                                                        \
  X(DAT_10, data10, Text)                                                      \
  X(DAT_11, data11, Text)                                                      \
  X(DAT_12, data12, Text)                                                      \
  X(DAT_13, data13, Text)                                                      \
  X(DAT_14, data14, Text)                                                      \
  X(DAT_15, data15, Text)                                                      \
  X(DAT_16, data16, Text)                                                      \
  X(DAT_17, data17, Text)                                                      \
  X(DAT_18, data18, Text)                                                      \
  X(DAT_19, data19, Text)                                                      \
  X(DAT_20, data20, Text)                                                      \
  X(HIDE_YN, hidingYn, Flag)                                                   \
  X(SYNCD_YN, synchronizedYn, Flag)                                            \
  X(FRST_REGST_ID, firstRegistrantId, Text)                                    \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)                            \
  X(LAST_REVSR_ID, lastReviserId, Text)                                        \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)                                 \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

// One entry of a terminal's setting data. The tests show that updateTime keeps a first registrant,
// first registration time and state that are already set, writes currentEmployeeId as last
// reviser, and clears the sync flag. The two setters below change a single field each.
struct StoreTerminalBasicDataItem {
  // STR_TRM_BAS_DAT_ITM_ID is the key column. STR_TRM_BAS_DAT_ID is also the key column of
  // StoreTerminalBasicData, and the entry keeps its values in the twenty text columns DAT_1 to
  // DAT_20.
  PELMO_ENTITY(BA1_STR_TRM_BAS_DAT_ITM, PELMO_COLUMNS_BA1_STR_TRM_BAS_DAT_ITM,
               "STR_TRM_BAS_DAT_ITM_ID")

  void updateTime();
  // Sets the revision stamp as given, without reading Clock or touching the sync flag. The tests
  // pass the same 17-digit form that updateTime writes. Calling updateTime afterwards would
  // overwrite the value.
  void setLastRevisionDatetime(std::string value) { lastRevisionDatetime = std::move(value); }
  // Sets only the flag. The tests call it after setLastRevisionDatetime to mark an entry
  // synchronized, since updateTime clears the flag.
  void setSynchronizedYn(bool value) { synchronizedYn = value; }
};

}  // namespace pelmo::entity
