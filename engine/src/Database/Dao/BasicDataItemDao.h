// Access object of `BA1_BAS_DAT_ITM`, the entries of the store's code tables: insert and
// delete (single and batch), update by key, and the entry lookups by id, by entry code name
// and by code table.
//
// The lookups through the header join return the entry's own columns only: the header
// shares six column names with the entry, and its values must not pass for the entry's.
// A single-row lookup that meets two entries throws SqliteError "Query returned more than
// one row for '<sql>'" (entry code names are not unique in the schema). Engine thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Dao/ReadMemo.h"
#include "Database/Entity/BasicDataItem.h"

namespace pelmo::dao {

class BasicDataItemDao : public AbstractDao<entity::BasicDataItem> {
 public:
  BasicDataItemDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  std::optional<entity::BasicDataItem> findById(const std::string& basicDataItemId);
  std::optional<entity::BasicDataItem> findByBasicDataItemCodeName(
      const std::string& basicDataItemCodeName);
  // The code table's code name first, then the entry's: the reverse of the name's order.
  std::optional<entity::BasicDataItem> findByBasicDataItemCodeNameAndBasicDataCodeName(
      const std::string& basicDataCodeName, const std::string& basicDataItemCodeName);
  // The entries of every header with that code name, by BAS_DAT_ITM_SNO (NULL first).
  std::vector<entity::BasicDataItem> findAllByBasicDataCodeName(
      const std::string& basicDataCodeName);
  std::optional<entity::BasicDataItem> findOrderByLastRevisionDatetime();
  // Entries whose SYNCD_YN is 0 (not NULL).
  std::vector<entity::BasicDataItem> findNotSynced();

 private:
  ReadMemo<std::optional<entity::BasicDataItem>> byId_;
  ReadMemo<std::optional<entity::BasicDataItem>> byCodeName_;
};

}  // namespace pelmo::dao
