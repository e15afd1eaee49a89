/*
 * Runs the term queries on BA1_I18N_TER, binding every value as a parameter; single-row lookups
 * use querySingle and lists use queryList.
 */
#include "Database/Dao/I18NTermDao.h"

namespace pelmo::dao {

using entity::I18NTerm;

std::optional<I18NTerm> I18NTermDao::findById(const std::string& i18nTermId) {
  return querySingle("SELECT * FROM BA1_I18N_TER WHERE I18N_TER_ID = ?1", i18nTermId);
}

std::optional<I18NTerm> I18NTermDao::findByUserInputAndStateCode(const std::string& userInput,
                                                                 const std::string& stateCode) {
  // A NULL STAT_CD never passes `!=`, so stateless terms are not found.
  return querySingle("SELECT * FROM BA1_I18N_TER WHERE USR_INPT = ?1 AND STAT_CD !=  ?2", userInput,
                     stateCode);
}

std::vector<I18NTerm> I18NTermDao::findAllByLangCode() {
  // Four "_" and no "%" match ids of exactly four characters; NULL ids never match.
  return queryList("SELECT * FROM BA1_I18N_TER WHERE I18N_TER_ID LIKE \"____\"");
}

std::vector<I18NTerm> I18NTermDao::findAll() {
  return queryList("SELECT * FROM BA1_I18N_TER");
}

std::optional<I18NTerm> I18NTermDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM BA1_I18N_TER ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
