/*
 * Implements the terminal reads: the row by STR_TRM_ID bound as ?1, and the row with the highest
 * LAST_REV_DTTM.
 */
#include "Database/Dao/StoreTerminalDao.h"

namespace pelmo::dao {

using entity::StoreTerminal;

std::optional<StoreTerminal> StoreTerminalDao::findById(const std::string& storeTerminalId) {
  return querySingle("SELECT * FROM ST1_STR_TRM WHERE STR_TRM_ID = ?1", storeTerminalId);
}

std::optional<StoreTerminal> StoreTerminalDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM ST1_STR_TRM ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

}  // namespace pelmo::dao
