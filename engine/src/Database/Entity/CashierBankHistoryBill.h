// Record of the table `BI1_CSHR_BNK_HIS_BIL`: one field per column, in column order, as its column
// list below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_BI1_CSHR_BNK_HIS_BIL(X)                \
  X(ID, id, Text)                                            \
  X(COM_DT, commonDate, Text)                                \
  X(COM_SNO, commonSerialNumber, Integer)                    \
  X(CDRW_SEC_CD, cashdrawSectionCode, Text)                  \
  X(BIL_SNO, billSerialNumber, Integer)                      \
  X(BIZ_OPN_CLS_SEC_CD, businessOpenCloseSectionCode, Text)  \
  X(TOT_AMT, totalAmount, Real)                              \
  X(BIL_0_NUM, bill0Number, Integer)                         \
  X(BIL_1_NUM, bill1Number, Integer)                         \
  X(BIL_2_NUM, bill2Number, Integer)                         \
  X(BIL_3_NUM, bill3Number, Integer)                         \
  X(BIL_4_NUM, bill4Number, Integer)                         \
  X(BIL_5_NUM, bill5Number, Integer)                         \
  X(BIL_6_NUM, bill6Number, Integer)                         \
  X(BIL_7_NUM, bill7Number, Integer)                         \
  X(BIL_8_NUM, bill8Number, Integer)                         \
  X(BIL_9_NUM, bill9Number, Integer)                         \
  X(BIL_10_NUM, bill10Number, Integer)                       \
  X(BIL_11_NUM, bill11Number, Integer)                       \
  X(BIL_12_NUM, bill12Number, Integer)                       \
  X(BIL_13_NUM, bill13Number, Integer)                       \
  X(BIL_14_NUM, bill14Number, Integer)                       \
  X(BIL_15_NUM, bill15Number, Integer)                       \
  X(BIL_16_NUM, bill16Number, Integer)                       \
  X(BIL_17_NUM, bill17Number, Integer)                       \
  X(BIL_18_NUM, bill18Number, Integer)                       \
  X(BIL_19_NUM, bill19Number, Integer)                       \
  X(USR_INPT_AMT, userInputAmount, Real)                     \
  X(SHIFT_SNO, shiftSerialNumber, Text)                      \
  X(CNCL_SNO, cancelSerialNumber, Integer)                   \
  X(SYNCD_YN, synchronizedYn, Flag)                          \
  X(FRST_REGST_ID, firstRegistrantId, Text)                  \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)          \
  X(LAST_REVSR_ID, lastReviserId, Text)                      \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)               \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct CashierBankHistoryBill {
  PELMO_ENTITY(BI1_CSHR_BNK_HIS_BIL, PELMO_COLUMNS_BI1_CSHR_BNK_HIS_BIL, "ID")

  // `commonDate` "_" `cashdrawSectionCode` "_" `businessOpenCloseSectionCode` "_"
  // `commonSerialNumber`: the opening and the closing count of a shift differ, two counts of
  // one kind share the id (the count serial is not part of it). Throws std::logic_error (id
  // unchanged) when the date, the drawer or the open/close section is unset.
  void createId();
  void updateTime();
};

}  // namespace pelmo::entity
