// Access object of `IT1_ITM`, the item master: the shared insert, update and delete, the
// download's batch insert, and the item lookups of the engine.
//
// Patterns of the LIKE searches are the caller's text, bound as a parameter (never spliced
// into the SQL); "%" and "_" in them act as wildcards. Flags bind as 1 or 0, so a NULL flag
// matches neither. A stored value of the wrong kind fails the whole query with a
// SqliteError naming the column. Engine thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Dao/ReadMemo.h"
#include "Database/Entity/Item.h"

namespace pelmo::dao {

class ItemDao : public AbstractDao<entity::Item> {
 public:
  ItemDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  std::optional<entity::Item> findById(const std::string& itemId);
  // The item whose LAST_REV_DTTM sorts highest; none on an empty table.
  std::optional<entity::Item> findOrderByLastRevisionDatetime();

  // Sorted by BARCD ascending.
  std::vector<entity::Item> findAllByBarcodeLikeAndStateCodeAndHidingYnLimitOffset(
      const std::string& barcodePattern, const std::string& stateCode, bool hidingYn,
      std::int64_t limit, std::int64_t offset);
  std::vector<entity::Item> findAllByBarcodeLikeAndRecommendedAndStateCodeAndHidingYnLimitOffset(
      const std::string& barcodePattern, bool recommended, const std::string& stateCode,
      bool hidingYn, std::int64_t limit, std::int64_t offset);
  // Items whose BARCD is exactly the text (no wildcards), unordered.
  std::vector<entity::Item> findAllByBarcodeAndStateCodeAndHidingYn(const std::string& barcode,
                                                                    const std::string& stateCode,
                                                                    bool hidingYn);

  // Sorted by ITM_NM ascending; an empty list of sale types matches nothing.
  std::vector<entity::Item>
  findAllBySaleTypeCodeInAndStateCodeAndHidingYnAndItemNameLikeLimitOffset(
      const std::vector<std::string>& saleTypeCodes, const std::string& stateCode, bool hidingYn,
      const std::string& itemNamePattern, std::int64_t limit, std::int64_t offset);
  std::vector<entity::Item>
  findAllBySaleTypeCodeInAndStateCodeAndItemGroupIdAndHidingYnAndItemNameLikeLimitOffset(
      const std::vector<std::string>& saleTypeCodes, const std::string& stateCode,
      const std::string& itemGroupId, bool hidingYn, const std::string& itemNamePattern,
      std::int64_t limit, std::int64_t offset);
  std::vector<entity::Item>
  findAllBySaleTypeCodeInAndStateCodeAndItemGroupIdAndHidingYnAndItemNameLikeAndRecommendedLimitOffset(
      const std::vector<std::string>& saleTypeCodes, const std::string& stateCode,
      const std::string& itemGroupId, bool hidingYn, const std::string& itemNamePattern,
      bool recommended, std::int64_t limit, std::int64_t offset);

  // Items of a sale type and state whose group has the given operation and group type, one
  // per joined row, unordered. The records carry the item's own columns only.
  std::vector<entity::Item> findAllBySaleTypeCodeAndStateCodeJoinItemGroup(
      const std::string& saleTypeCode, const std::string& stateCode,
      const std::string& operationTypeCode, const std::string& itemGroupTypeCode);

  // At most five items, most recently used first: items of sale type "X" not deleted, with
  // their own price and time, and sold items with the price and time of their latest sale
  // line of positive quantity. The four columns added in later schema versions stay none.
  std::vector<entity::Item> findAllByRecentlyUsedList();

 private:
  ReadMemo<std::optional<entity::Item>> byId_;
};

}  // namespace pelmo::dao
