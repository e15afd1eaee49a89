// Record of the table `ST1_ST_PLACE`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_ST1_ST_PLACE(X)                \
  X(STR_PLACE_ID, storePlaceId, Text)                \
  X(STR_ID, storeId, Text)                           \
  X(PLACE_TYPE, placeType, Text)                     \
  X(IS_DEFAULT, isDefault, Text)                     \
  X(PLACE_NAME, placeName, Text)                     \
  X(PLACE_SHT_NAME, placeShortName, Text)            \
  X(PLACE_DESC, placeDesc, Text)                     \
  X(PLACE_ADDRESS1, placeAddress1, Text)             \
  X(PLACE_ADDRESS2, placeAddress2, Text)             \
  X(EMP_ID, employeeId, Text)                        \
  X(PLACE_TEL, placeTel, Text)                       \
  X(PLACE_TIMEZONE, placeTimezone, Text)             \
  X(USE_DST, useDst, Text)                           \
  X(SYNCD_YN, synchronizedYn, Flag)                  \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

// Plain record with no methods beyond what PELMO_ENTITY adds. Unlike Store, it has no updateTime
// here, so its audit columns and sync flag change only when a caller sets them directly.
struct StorePlace {
  // STR_PLACE_ID is the key column, and STR_ID carries the store's key. IS_DEFAULT and USE_DST are
  // Text columns, unlike the Flag SYNCD_YN, so their values are read and compared as strings.
  PELMO_ENTITY(ST1_ST_PLACE, PELMO_COLUMNS_ST1_ST_PLACE, "STR_PLACE_ID")
};

}  // namespace pelmo::entity
