/*
 * Implements the code-table entry lookups. The id and entry-code-name lookups run their query
 * through a lambda handed to a ReadMemo member together with the connection and the key. The
 * code-table lookups join each entry to its header on BAS_DAT_ID.
 */
#include "Database/Dao/BasicDataItemDao.h"

namespace pelmo::dao {

using entity::BasicDataItem;

std::optional<BasicDataItem> BasicDataItemDao::findById(const std::string& basicDataItemId) {
  // The lambda captures the key and this by reference; the query inside it is the only place this
  // lookup reads the table.
  return byId_.get(database(), basicDataItemId, [&] {
    return querySingle("SELECT * FROM BA1_BAS_DAT_ITM WHERE BAS_DAT_ITM_ID = ?1", basicDataItemId);
  });
}

std::optional<BasicDataItem> BasicDataItemDao::findByBasicDataItemCodeName(
    const std::string& basicDataItemCodeName) {
  return byCodeName_.get(database(), basicDataItemCodeName, [&] {
    return querySingle("SELECT * FROM BA1_BAS_DAT_ITM WHERE BAS_DAT_ITM_CD_NM = ?1",
                       basicDataItemCodeName);
  });
}

std::optional<BasicDataItem> BasicDataItemDao::findByBasicDataItemCodeNameAndBasicDataCodeName(
    const std::string& basicDataCodeName, const std::string& basicDataItemCodeName) {
  // Being an inner join, it never returns an entry whose BAS_DAT_ID matches no header.
  return querySingle(
      "SELECT ITEM.* FROM BA1_BAS_DAT_ITM AS ITEM JOIN BA1_BAS_DAT AS DATA ON ITEM.BAS_DAT_ID = "
      "DATA.BAS_DAT_ID WHERE DATA.BAS_DAT_CD_NM  =?1 AND ITEM.BAS_DAT_ITM_CD_NM = ?2",
      basicDataCodeName, basicDataItemCodeName);
}

std::vector<BasicDataItem> BasicDataItemDao::findAllByBasicDataCodeName(
    const std::string& basicDataCodeName) {
  // With several headers of that code name, the entries of all of them come back in one list; for
  // example, serials NULL, 1, 2 are returned as P0, P1, P2.
  return queryList(
      "SELECT ITEM.* FROM BA1_BAS_DAT_ITM AS ITEM JOIN BA1_BAS_DAT AS DATA ON ITEM.BAS_DAT_ID = "
      "DATA.BAS_DAT_ID WHERE DATA.BAS_DAT_CD_NM  =?1 ORDER BY BAS_DAT_ITM_SNO ASC",
      basicDataCodeName);
}

std::optional<BasicDataItem> BasicDataItemDao::findOrderByLastRevisionDatetime() {
  return querySingle("SELECT * FROM BA1_BAS_DAT_ITM ORDER BY LAST_REV_DTTM DESC LIMIT 1");
}

// SYNCD_YN = 0 is false for NULL, so rows without a flag are not returned.
std::vector<BasicDataItem> BasicDataItemDao::findNotSynced() {
  return queryList("SELECT * FROM BA1_BAS_DAT_ITM WHERE SYNCD_YN = 0");
}

}  // namespace pelmo::dao
