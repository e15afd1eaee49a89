// Access object of `BA1_I18N_TER`, the translatable terms: insert and delete by key (single
// and batch, no update), and the term lookups by id, by user-input text and by
// four-character id. Texts bind and compare as UTF-8; "_" in the four-character pattern
// stands for one character, not one byte, so Korean ids count like Latin ones.
//
// `findByUserInputAndStateCode` throws SqliteError "Query returned more than one row for
// '<sql>'" when two live terms share the user-input text. Engine thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/I18NTerm.h"

namespace pelmo::dao {

class I18NTermDao : public AbstractDao<entity::I18NTerm> {
 public:
  I18NTermDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}

  std::optional<entity::I18NTerm> findById(const std::string& i18nTermId);
  // The term with that user-input text whose state is set and differs from `stateCode`.
  std::optional<entity::I18NTerm> findByUserInputAndStateCode(const std::string& userInput,
                                                              const std::string& stateCode);
  // Every term whose id has exactly four characters.
  std::vector<entity::I18NTerm> findAllByLangCode();
  std::vector<entity::I18NTerm> findAll();
  std::optional<entity::I18NTerm> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
