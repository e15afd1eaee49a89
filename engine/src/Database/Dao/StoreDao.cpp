/*
 * Implements the store reads. findAll goes through the all_ memo, findById binds STR_ID as ?1, and
 * the newest read takes the highest LAST_REV_DTTM.
 */
#include "Database/Dao/StoreDao.h"

namespace pelmo::dao {

using entity::Store;

std::vector<Store> StoreDao::findAll() {
  // The memo is asked under one fixed key, and the lambda runs the full-table query when the memo
  // calls it.
  return all_.get(database(), "", [&] { return queryList("SELECT * FROM ST1_STR"); });
}

std::optional<Store> StoreDao::findById(const std::string& storeId) {
  return querySingle("SELECT * FROM ST1_STR WHERE STR_ID = ?1", storeId);
}

std::optional<Store> StoreDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM ST1_STR ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
