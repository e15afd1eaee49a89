// Access object of `IT1_ITM_GRP`, the item groups: the shared insert, update and delete, the
// download's batch insert, the lookup by id and the two group searches of the item module.
//
// The searches keep groups not in the given state, of the given operation and group type,
// with HIDE_YN 0 and a name matching the bound LIKE pattern; they have no ordering.
// Engine thread only; SQLite failures reach the caller as SqliteError.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Database/Dao/AbstractDao.h"
#include "Database/Entity/ItemGroup.h"

namespace pelmo::dao {

class ItemGroupDao : public AbstractDao<entity::ItemGroup> {
 public:
  ItemGroupDao(std::shared_ptr<sqlite::Connection> database, const ChangeListener* changes)
      : AbstractDao(std::move(database), {.insert = true, .update = true, .remove = true},
                    changes) {}

  std::optional<entity::ItemGroup> findById(const std::string& itemGroupId);
  std::optional<entity::ItemGroup> findOrderByLastRevisionDatetime();
  std::vector<entity::ItemGroup>
  findAllByStateCodeAndOperationTypeCodeAndItemGroupTypeCodeAndItemGroupName(
      const std::string& stateCode, const std::string& operationTypeCode,
      const std::string& itemGroupTypeCode, const std::string& itemGroupNamePattern);
  // Each group once that has at least one item whose RECMND_ITM_YN equals `recommended`.
  std::vector<entity::ItemGroup>
  findAllByStateCodeAndOperationTypeCodeAndItemGroupTypeCodeAndItemGroupNameAndRecommended(
      const std::string& stateCode, const std::string& operationTypeCode,
      const std::string& itemGroupTypeCode, const std::string& itemGroupNamePattern,
      bool recommended);
};

}  // namespace pelmo::dao
