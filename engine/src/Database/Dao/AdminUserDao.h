// Access object of `CO1_ADM_USR`, the admin users: insert and delete by key (single and
// batch, no update), the lookups by id and by login id, and the newest row. PIN and
// LGIN_PWD hold digests as the server delivers them; this object stores and returns them
// unchanged and never logs them.
//
// `findByLoginId` throws SqliteError "Query returned more than one row for '<sql>'" when two
// live admin users share the login id. Engine thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/AdminUser.h"

namespace pelmo::dao {

class AdminUserDao : public AbstractDao<entity::AdminUser> {
 public:
  AdminUserDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .remove = true}, changes) {}

  std::optional<entity::AdminUser> findById(const std::string& adminUserId);
  // The admin user with that login id whose STAT_CD is set and not "99".
  std::optional<entity::AdminUser> findByLoginId(const std::string& loginId);
  std::optional<entity::AdminUser> findOrderByLastRevisionDatetime();
};

}  // namespace pelmo::dao
