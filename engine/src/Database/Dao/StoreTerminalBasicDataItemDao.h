// Access object of `BA1_STR_TRM_BAS_DAT_ITM`, the entries of the terminal's code groups (its
// settings and payment methods): insert and delete (single and batch), update by key, and
// the lookups by id, by group and entry code name, by group, and of the rows not uploaded.
//
// The code-name lookups join each entry to its group header (an entry without a header is
// not found) and return the entry's own columns only. The header shares seven column names
// with the entry; were its values read into the entry, writing the entry back after a
// settings change would overwrite the entry's term id, hiding flag, registration and state
// with the header's. A read, change and write-back leaves every other column as it was.
//
// A single-row lookup that meets two entries throws SqliteError "Query returned more than
// one row for '<sql>'". Engine thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Dao/ReadMemo.h"
#include "Database/Entity/StoreTerminalBasicDataItem.h"

namespace pelmo::dao {

class StoreTerminalBasicDataItemDao : public AbstractDao<entity::StoreTerminalBasicDataItem> {
 public:
  StoreTerminalBasicDataItemDao(std::shared_ptr<sqlite::Connection> database,
                                const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  std::optional<entity::StoreTerminalBasicDataItem> findById(
      const std::string& storeTerminalBasicDataItemId);
  std::optional<entity::StoreTerminalBasicDataItem>
  findByStoreTerminalBasicDataCodeNameAndStoreTerminalBasicDataItemCodeName(
      const std::string& groupCodeName, const std::string& itemCodeName);
  // The entries of every header with that group code name, by serial (NULL first).
  std::vector<entity::StoreTerminalBasicDataItem> findAllByStoreTerminalBasicDataCodeName(
      const std::string& groupCodeName);
  // Entries whose SYNCD_YN is 0 (not NULL).
  std::vector<entity::StoreTerminalBasicDataItem> findNotSynced();
  std::optional<entity::StoreTerminalBasicDataItem> findOrderByLastRevisionDatetime();

 private:
  ReadMemo<std::optional<entity::StoreTerminalBasicDataItem>> byCodeNames_;
};

}  // namespace pelmo::dao
