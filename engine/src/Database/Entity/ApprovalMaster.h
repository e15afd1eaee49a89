// Record of an approval-log entry, table `PA1_APPR_MASTER`: one field per column,
// in column order, as its column list below describes it. Its id is a random version-4 UUID.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Database/Entity/EntityFields.h"
#include "Database/Entity/RecordConventions.h"

// clang-format off
#define PELMO_COLUMNS_PA1_APPR_MASTER(X)             \
  X(PA1_APPR_MASTER_ID, id, Text)                    \
  X(APPR_TR_NO, approvalTransactionNumber, Text)     \
  X(TRAN_TYPE, transactionType, Text)                \
  X(STR_ID, storeId, Text)                           \
  X(STR_TRM_ID, storeTerminalId, Text)               \
  X(SRC_TRM_ID, sourceTerminalId, Text)              \
  X(PAYMENT_CD, paymentCode, Text)                   \
  X(REQ_TYPE, requestType, Text)                     \
  X(AMOUNT, amount, Text)                            \
  X(STATUS, status, Text)                            \
  X(RESCODE, responseCode, Text)                     \
  X(START_TIME, startTime, Text)                     \
  X(END_TIME, endTime, Text)                         \
  X(APPR_NO, approvalNumber, Text)                   \
  X(DEVICE_CODE, deviceCode, Text)                   \
  X(APPR_DATE, approvalDate, Text)                   \
  X(APPR_TIME, approvalTime, Text)                   \
  X(RES_VAN, resVan, Text)                           \
  X(SYNCD_YN, synchronizedYn, Flag)                  \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

// Unlike the cashier records, whose ids join business fields, its id comes from RecordId::uuid and
// depends on no field, so each createId call gives a fresh id.
struct ApprovalMaster {
  // The key column PA1_APPR_MASTER_ID is the field id, the one createId writes; AMOUNT is kept as
  // Text, not Real.
  PELMO_ENTITY(PA1_APPR_MASTER, PELMO_COLUMNS_PA1_APPR_MASTER, "PA1_APPR_MASTER_ID")

  void createId() { id = RecordId::uuid(); }
  // The shared stamp that CashierBankHistoryBill also uses; in that record's test it sets the
  // reviser to the current employee, puts the clock into the first-registration time as 17 digits
  // (20240501130000000 for 13:00 on 1 May 2024) and turns a set SYNCD_YN to false.
  void updateTime() { entity::updateTime(*this); }
};

}  // namespace pelmo::entity
