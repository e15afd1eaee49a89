// The restaurant tables: lookups, the move of a table's joins after a sale, and the download
// hooks of tables, table groups and table details.
//
// No state: every answer is read from the open POS database at the call. Every operation
// throws DatabaseNotOpen while no database is open and passes database errors on; each
// write runs as one transaction, so a failure leaves the tables as they were. Engine
// thread only.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/Entity/Table.h"
#include "Database/Entity/TableDetail.h"
#include "Database/Entity/TableGroup.h"

namespace pelmo {

class TableBL : public BaseBL {
 public:
  static TableBL& instance();

  // The table with that id, any state; std::invalid_argument for no id.
  std::optional<entity::Table> getTabByTabCode(const std::optional<std::string>& tableId);
  // Every table, deleted ones included.
  std::vector<entity::Table> getAllTabList();

  // After a sale on table T: when T heads joined tables, the first joined table (by id as
  // text) becomes the head of the others and T is free; when T is joined to another head,
  // its links are removed; otherwise nothing changes.
  void updateTableLinkAfterSale(const std::string& tableId);

  // Download hooks: rows in state "99" are deleted by key, the others inserted or replaced,
  // all in one transaction. An empty list does nothing.
  void insertTableList(std::span<const entity::Table> tables);
  void insertTableGroupList(std::span<const entity::TableGroup> groups);
  void insertTableDetailList(std::span<const entity::TableDetail> details);

 private:
  TableBL() = default;
};

}  // namespace pelmo
