// Record of the table `BA1_I18N_TER`: one field per column, in column order, as its column list
// below describes it.
#pragma once

#include "Database/Entity/EntityFields.h"

// clang-format off
#define PELMO_COLUMNS_BA1_I18N_TER(X)                \
  X(I18N_TER_ID, i18nTermId, Text)                   \
  X(USR_INPT, userInput, Text)                       \
  X(ENG, english, Text)                              \
  X(KOR, korean, Text)                               \
  X(JAP, japanese, Text)                             \
  X(CHI, chinese, Text)                              \
  X(GER, german, Text)                               \
  X(SPA, spanish, Text)                              \
  X(POR, portuguese, Text)                           \
  X(VIE, vietnamese, Text)                           \
  X(FRE, french, Text)                               \
  X(RUS, russian, Text)                              \
  X(ARA, arabic, Text)                               \
  X(THI, thai, Text)                                 \
  X(KAZ, kazakhstan, Text)                           \
  X(FRST_REGST_ID, firstRegistrantId, Text)          \
  X(FRST_REG_DTTM, firstRegistrationDatetime, Text)  \
  X(LAST_REVSR_ID, lastReviserId, Text)              \
  X(LAST_REV_DTTM, lastRevisionDatetime, Text)       \
  X(STAT_CD, stateCode, Text)
// clang-format on

namespace pelmo::entity {

// Every one of its twenty columns is Text, so each field is a std::optional<std::string> that
// starts unset; the primary key is I18N_TER_ID, and forEachField visits the fields from i18nTermId
// through the fourteen language columns to stateCode, in column order, which keeps the row mapping
// aligned with kColumns and the create statement.
struct I18NTerm {
  PELMO_ENTITY(BA1_I18N_TER, PELMO_COLUMNS_BA1_I18N_TER, "I18N_TER_ID")
};

}  // namespace pelmo::entity
