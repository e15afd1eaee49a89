/*
 * Reads admin users by id or login id, and finds the one with the latest LAST_REV_DTTM.
 */
#include "Database/Dao/AdminUserDao.h"

namespace pelmo::dao {

using entity::AdminUser;

std::optional<AdminUser> AdminUserDao::findById(const std::string& adminUserId) {
  return querySingle("SELECT * FROM CO1_ADM_USR WHERE ADM_USR_ID = ?1", adminUserId);
}

std::optional<AdminUser> AdminUserDao::findByLoginId(const std::string& loginId) {
  // The `<>` test is NULL when STAT_CD is NULL, so such rows never match.
  return querySingle("SELECT * FROM CO1_ADM_USR WHERE LGIN_ID = ?1 AND STAT_CD <> \"99\"", loginId);
}

// Under DESC, SQLite sorts NULL LAST_REV_DTTM values last, so a NULL row is returned only when
// every row lacks one.
std::optional<AdminUser> AdminUserDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM CO1_ADM_USR ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
