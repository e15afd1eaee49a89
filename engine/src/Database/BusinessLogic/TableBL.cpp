/*
 * Table lookups, the move of table joins after a sale, and the download merges for tables, groups
 * and details. mergeByState serves all three download hooks: it splits rows by state and writes
 * them in one transaction. Each write path opens a sqlite::Transaction and commits last. An
 * exception before commit leaves earlier deletes and updates undone.
 */
#include "Database/BusinessLogic/TableBL.h"

#include <stdexcept>

#include "Database/Dao/TableDao.h"
#include "Database/Dao/TableDetailDao.h"
#include "Database/Dao/TableGroupDao.h"
#include "Database/Dao/TableLinkDao.h"
#include "Database/Sqlite/Transaction.h"

namespace pelmo {
namespace {

// State code marking a downloaded row as deleted.
constexpr const char* kDeleted = "99";

// Deletes the downloaded rows in state "99" and stores the others, as one transaction.
template <class Dao, class R>
void mergeByState(Dao& dao, std::span<const R> rows) {
  // An empty batch returns before any transaction is opened.
  if (rows.empty()) return;
  std::vector<R> deleted;
  std::vector<R> kept;
  // Each row goes to exactly one list, keeping its download order.
  for (const R& row : rows) (row.stateCode == kDeleted ? deleted : kept).push_back(row);
  sqlite::Transaction transaction(dao.database());
  dao.deleteAll(deleted);
  // If this throws, commit is never reached and the deletions above are undone with it.
  dao.insertAll(kept);
  transaction.commit();
}

}  // namespace

TableBL& TableBL::instance() {
  static TableBL bl;
  return bl;
}

std::optional<entity::Table> TableBL::getTabByTabCode(const std::optional<std::string>& tableId) {
  if (!tableId) throw std::invalid_argument("A table lookup needs a table id");
  return tableDao().findById(*tableId);
}

std::vector<entity::Table> TableBL::getAllTabList() {
  return tableDao().findAll();
}

void TableBL::updateTableLinkAfterSale(const std::string& tableId) {
  auto& links = tableLinkDao();
  sqlite::Transaction transaction(links.database());
  // Links where the table is the head, in the DAO's order; the first of them decides the new head.
  auto headed = links.findAllByTableId(tableId);
  if (headed.empty()) {
    // Not a head: drop any links that join this table to another head. With none, nothing changes.
    links.deleteAll(links.findAllByLinkedTableId(tableId));
  } else {
    // Copied before the delete. For example, 1>10, 1>2, 1>3 loses 1>10 and becomes 10>2 and 10>3.
    const auto newHead = headed.front().linkedTableId;
    links.deleteOne(headed.front());
    // Starts past the deleted first link and re-heads each remaining one.
    for (auto link = headed.begin() + 1; link != headed.end(); ++link) {
      link->tableId = newHead;
      links.updateOne(*link);
    }
  }
  transaction.commit();
}

void TableBL::insertTableList(std::span<const entity::Table> tables) {
  mergeByState(tableDao(), tables);
}

void TableBL::insertTableGroupList(std::span<const entity::TableGroup> groups) {
  mergeByState(tableGroupDao(), groups);
}

void TableBL::insertTableDetailList(std::span<const entity::TableDetail> details) {
  mergeByState(tableDetailDao(), details);
}

}  // namespace pelmo
