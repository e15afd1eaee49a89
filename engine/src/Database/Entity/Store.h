// Record of the table `ST1_STR`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_ST1_STR(X)                     \
  X(STR_ID, storeId, Text)                           \
  X(AGY_ID, agencyId, Text)                          \
  X(MGR_ID, managerId, Text)                         \
  X(STR_NM, storeName, Text)                         \
  X(ZIPCODE, zipcode, Text)                          \
  X(PRI_ADRS, primaryAddress, Text)                  \
  X(DTL_ADRS, detailAddress, Text)                   \
  X(TEL_NO, telNumber, Text)                         \
  X(HP_NO, hpNumber, Text)                           \
  X(FAX_NO, faxNumber, Text)                         \
  X(BIZ_REG_NO, businessRegistrationNumber, Text)    \
  X(TAX_SEC_CD, taxSectionCode, Text)                \
  X(LANG_CD, languageCode, Text)                     \
  X(CUR_CD, currencyCode, Text)                      \
  X(STR_STAT_CD, storeStateCode, Text)               \
  X(CLS_BIZ_TM, closeBusinessTime, Text)             \
  X(BIZ_HOUR, openingHours, Text)                    \
  X(CLSD_DAY, closedDays, Text)                      \
  X(PARK_TP_CD, parkingTypeCode, Text)               \
  X(BIZ_SEC, businessSectors, Text)                  \
  X(MAIN_PRDCT, mainProducts, Text)                  \
  X(CEO_NM, ceoName, Text)                           \
  X(OWR_NM, ownerName, Text)                         \
  X(LNK_TP_CD, linkTypeCode, Text)                   \
  X(SVC_TP_CD, serviceTypeCode, Text)                \
  X(DAT_1, data1, Text)                              \
  X(DAT_2, data2, Text)                              \
  X(DAT_3, data3, Text)                              \
  X(STORE_TYPE, storeType, Text)                     \
  X(VAT_TYPE, vatType, Text)                         \
  X(VAT_SERIES, vatSeries, Text)                     \
  X(VAT_NUMBER, vatNumber, Text)                     \
  X(INVENTORY_TYPE, inventoryType, Text)             \
  X(SYNCD_YN, synchronizedYn, Flag)                  \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

// Store master row. The tests show what updateTime does: it takes the revision time from Clock,
// fills an unset first registrant from currentEmployeeId, fills an unset state with 00, and clears
// the sync flag.
struct Store {
  // ST1_STR is the table, the column list gives one field per column, and STR_ID names the key
  // column.
  PELMO_ENTITY(ST1_STR, PELMO_COLUMNS_ST1_STR, "STR_ID")

  void updateTime();
  // Sets only the flag and stamps nothing. The tests call it after updateTime, which cleared the
  // flag, to mark the record synchronized again. A later updateTime would clear it once more.
  void setSynchronizedYn(bool value) { synchronizedYn = value; }
};

}  // namespace pelmo::entity
