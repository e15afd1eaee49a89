// Access object of `BA1_ACC_SBJ`: the account subjects of cash movements, master data that only the
// download writes (batch insert and delete by key, no update) and reads back only for its
// last-modified mark.
// Engine thread only; SQLite failures reach the caller as SqliteError, and a failed list
// write leaves the table as it was.
#pragma once

#include <memory>
#include <optional>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/AccountSubject.h"

namespace pelmo::dao {

class AccountSubjectDao : public AbstractDao<entity::AccountSubject> {
 public:
  AccountSubjectDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}

  // The row whose LAST_REV_DTTM sorts highest (rows without one last); none when empty.
  std::optional<entity::AccountSubject> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
