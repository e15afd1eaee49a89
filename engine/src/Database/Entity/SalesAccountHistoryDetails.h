// Record of a payment line's details, table `SL1_SLS_ACC_HIS_DTL`: one field per column, in
// column order, as its column list below describes it. It shares its line's key and id.
//
// createId throws std::invalid_argument, leaving the id as it was, when the business day or
// a serial number is unset. Engine thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Database/Entity/EntityFields.h"
#include "Database/Entity/RecordConventions.h"

// clang-format off
#define PELMO_COLUMNS_SL1_SLS_ACC_HIS_DTL(X)         \
  X(ID, id, Text)                                    \
  X(COM_DT, commonDate, Text)                        \
  X(SL_SNO, saleSerialNumber, Integer)               \
  X(SLS_ACC_SNO, salesAccountSerialNumber, Integer)  \
  X(DAT_0, data0, Text)                              \
  X(DAT_1, data1, Text)                              \
  X(DAT_2, data2, Text)                              \
  X(DAT_3, data3, Text)                              \
  X(DAT_4, data4, Text)                              \
  X(DAT_5, data5, Text)                              \
  X(DAT_6, data6, Text)                              \
  X(DAT_7, data7, Text)                              \
  X(DAT_8, data8, Text)                              \
  X(DAT_9, data9, Text)                              \
  X(DAT_10, data10, Text)                            \
  X(DAT_11, data11, Text)                            \
  X(DAT_12, data12, Text)                            \
  X(DAT_13, data13, Text)                            \
  X(DAT_14, data14, Text)                            \
  X(DAT_15, data15, Text)                            \
  X(DAT_16, data16, Text)                            \
  X(DAT_17, data17, Text)                            \
  X(DAT_18, data18, Text)                            \
  X(DAT_19, data19, Text)                            \
  X(DAT_20, data20, Text)                            \
  X(SYNCD_YN, synchronizedYn, Flag)                  \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct SalesAccountHistoryDetails {
  PELMO_ENTITY(SL1_SLS_ACC_HIS_DTL, PELMO_COLUMNS_SL1_SLS_ACC_HIS_DTL, "ID")

  // The payment line's id format, so a line and its details share one id.
  void createId();
  void updateTime() { entity::updateTime(*this); }
};

}  // namespace pelmo::entity
