// Tables that are created with the schema but that nothing reads or writes: their column
// lists, without records.
#pragma once

#include <array>

#include "Database/Schema/Column.h"

// clang-format off
#define PELMO_COLUMNS_SY1_REQ_PAY_HIS(X) \
  X(REQ_ID, , Text)         \
  X(PAY_SEC_CD, , Text)     \
  X(APRVL_PT_CD, , Text)    \
  X(PAY_AMT, , Real)        \
  X(COM_DT, , Text)         \
  X(COM_SNO, , Text)        \
  X(AC_SNO, , Text)         \
  X(REQ_TKN, , Text)        \
  X(FRST_REGST_ID, , Text)  \
  X(FRST_REG_DTTM, , Text)  \
  X(LAST_REVSR_ID, , Text)  \
  X(LAST_REV_DTTM, , Text)  \
  X(STAT_CD, , Text)

// Twelve columns; UGNT_YN is Flag, so it keeps the INTEGER _YN rule, while START_DT and END_DT are
// plain Integer.
#define PELMO_COLUMNS_BA1_NOTI(X) \
  X(NOTI_ID, , Text)        \
  X(NOTI_SEC_CD, , Text)    \
  X(UGNT_YN, , Flag)        \
  X(NOTI_TIT, , Text)       \
  X(NOTI_CNTNT, , Text)     \
  X(START_DT, , Integer)    \
  X(END_DT, , Integer)      \
  X(FRST_REGST_ID, , Text)  \
  X(FRST_REG_DTTM, , Text)  \
  X(LAST_REVSR_ID, , Text)  \
  X(LAST_REV_DTTM, , Text)  \
  X(STAT_CD, , Text)

// Key ID; PosSchema also puts a unique index on COM_DT, COM_SNO and EMP_BRK_SNO.
#define PELMO_COLUMNS_ST1_EMP_BRK_HIS(X) \
  X(ID, , Text)               \
  X(COM_DT, , Text)           \
  X(COM_SNO, , Integer)       \
  X(EMP_BRK_SNO, , Integer)   \
  X(BRK_START_TM, , Integer)  \
  X(BRK_END_TM, , Integer)    \
  X(TOT_BRK_TM, , Integer)    \
  X(BRK_START_MMO, , Text)    \
  X(BRK_END_MMO, , Text)      \
  X(FRST_REGST_ID, , Text)    \
  X(FRST_REG_DTTM, , Text)    \
  X(LAST_REVSR_ID, , Text)    \
  X(LAST_REV_DTTM, , Text)    \
  X(STAT_CD, , Text)

// Key ID; PosSchema's unique index for it covers COM_DT and COM_SNO.
#define PELMO_COLUMNS_ST1_EMP_WRK_HIS(X) \
  X(ID, , Text)               \
  X(COM_DT, , Text)           \
  X(COM_SNO, , Integer)       \
  X(EMP_ID, , Text)           \
  X(WRK_START_TM, , Integer)  \
  X(WRK_END_TM, , Integer)    \
  X(TOT_WRK_TM, , Integer)    \
  X(WRK_START_MMO, , Text)    \
  X(WRK_END_MMO, , Text)      \
  X(FRST_REGST_ID, , Text)    \
  X(FRST_REG_DTTM, , Text)    \
  X(LAST_REVSR_ID, , Text)    \
  X(LAST_REV_DTTM, , Text)    \
  X(STAT_CD, , Text)

// Must match the table that the 25 to 26 migration creates, column for column; AGREE_YN is Text,
// so the flag rule, which looks only at INTEGER _YN columns, passes over it.
#define PELMO_COLUMNS_CU1_ENT_REG(X) \
  X(ENT_REG_ID, , Text)     \
  X(STR_ID, , Text)         \
  X(STR_TRM_ID, , Text)     \
  X(HP_NO, , Text)          \
  X(AGREE_YN, , Text)       \
  X(FRST_REGST_ID, , Text)  \
  X(FRST_REG_DTTM, , Text)  \
  X(LAST_REVSR_ID, , Text)  \
  X(LAST_REV_DTTM, , Text)  \
  X(STAT_CD, , Text)

// SYNCD_YN is Flag, an INTEGER _YN column as the flag rule requires.
#define PELMO_COLUMNS_SY1_INS_LOG(X) \
  X(LOG_ID, , Text)         \
  X(LOG_TP, , Text)         \
  X(LOG_MSG, , Text)        \
  X(SYNCD_YN, , Flag)       \
  X(FRST_REGST_ID, , Text)  \
  X(FRST_REG_DTTM, , Text)  \
  X(LAST_REVSR_ID, , Text)  \
  X(LAST_REV_DTTM, , Text)  \
  X(STAT_CD, , Text)

// clang-format on

namespace pelmo::schema::unused {

// With PELMO_SCHEMA_COLUMN as X, each list line becomes Column{"NAME", ColumnKind::Kind} followed
// by a comma, and std::to_array sizes the array from that list; the inline constexpr array has
// static storage, so the span in the TableSchema below stays valid.
inline constexpr auto kSY1_REQ_PAY_HISColumns =
    std::to_array<Column>({PELMO_COLUMNS_SY1_REQ_PAY_HIS(PELMO_SCHEMA_COLUMN)});
// The second value is the single primary key column that createTableStatement writes into the
// PRIMARY KEY clause.
inline constexpr TableSchema kSY1_REQ_PAY_HIS{"SY1_REQ_PAY_HIS", "REQ_ID", kSY1_REQ_PAY_HISColumns};

inline constexpr auto kBA1_NOTIColumns =
    std::to_array<Column>({PELMO_COLUMNS_BA1_NOTI(PELMO_SCHEMA_COLUMN)});
inline constexpr TableSchema kBA1_NOTI{"BA1_NOTI", "NOTI_ID", kBA1_NOTIColumns};

inline constexpr auto kST1_EMP_BRK_HISColumns =
    std::to_array<Column>({PELMO_COLUMNS_ST1_EMP_BRK_HIS(PELMO_SCHEMA_COLUMN)});
inline constexpr TableSchema kST1_EMP_BRK_HIS{"ST1_EMP_BRK_HIS", "ID", kST1_EMP_BRK_HISColumns};

inline constexpr auto kST1_EMP_WRK_HISColumns =
    std::to_array<Column>({PELMO_COLUMNS_ST1_EMP_WRK_HIS(PELMO_SCHEMA_COLUMN)});
inline constexpr TableSchema kST1_EMP_WRK_HIS{"ST1_EMP_WRK_HIS", "ID", kST1_EMP_WRK_HISColumns};

inline constexpr auto kCU1_ENT_REGColumns =
    std::to_array<Column>({PELMO_COLUMNS_CU1_ENT_REG(PELMO_SCHEMA_COLUMN)});
inline constexpr TableSchema kCU1_ENT_REG{"CU1_ENT_REG", "ENT_REG_ID", kCU1_ENT_REGColumns};

inline constexpr auto kSY1_INS_LOGColumns =
    std::to_array<Column>({PELMO_COLUMNS_SY1_INS_LOG(PELMO_SCHEMA_COLUMN)});
inline constexpr TableSchema kSY1_INS_LOG{"SY1_INS_LOG", "LOG_ID", kSY1_INS_LOGColumns};

}  // namespace pelmo::schema::unused
