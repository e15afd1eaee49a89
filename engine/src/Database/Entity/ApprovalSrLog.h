// Record of a text sent to or received from a payment device, table `PA1_APPR_SRLOG`: one field per
// column, in column order, as its column list below describes it. Its id is a random version-4
// UUID.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Database/Entity/EntityFields.h"
#include "Database/Entity/RecordConventions.h"

// clang-format off
#define PELMO_COLUMNS_PA1_APPR_SRLOG(X)              \
  X(PA1_APPR_SRLOG_ID, id, Text)                     \
  X(APPR_TR_NO, approvalTransactionNumber, Text)     \
  X(SR_TYPE, srType, Text)                           \
  X(LOG_DATA, logData, Text)                         \
  X(SYNCD_YN, synchronizedYn, Flag)                  \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

struct ApprovalSrLog {
  PELMO_ENTITY(PA1_APPR_SRLOG, PELMO_COLUMNS_PA1_APPR_SRLOG, "PA1_APPR_SRLOG_ID")

  void createId() { id = RecordId::uuid(); }
  void updateTime() { entity::updateTime(*this); }
};

}  // namespace pelmo::entity
