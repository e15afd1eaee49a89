// A master-data download of 50,000 items, 100,000 option rows (50,000 item-option links and
// 50,000 option entries) and 5,000 menu buttons over a database that holds the previous
// download of the same keys, written twice: through the access objects' download path
// (delete the rows marked "99", insert the others, one transaction per list; the buttons by
// insert and then removal of those marked deleted), and through bare prepared statements
// doing the same. Prints both rates and their ratio; the access objects should reach at
// least half the bare rate. The best of three rounds counts for each.
//
// Usage: bench_master_download [scale]   (scale 1.0 = the sizes above)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "BareBind.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/ItemOptionDao.h"
#include "Database/Dao/MenuItemDao.h"
#include "Database/Dao/OptionEntityDao.h"
#include "Database/Dao/QuerySql.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/Sqlite/Connection.h"
#include "Database/Sqlite/DatabaseOpener.h"

namespace {

using pelmo::entity::Item;
using pelmo::entity::ItemOption;
using pelmo::entity::MenuItem;
using pelmo::entity::OptionEntity;

// Both generations share one last-revision stamp, so the rows of the two downloads differ only in
// the fields that depend on the generation.
const std::string kRevised = "20241214093000123";

// Every twentieth row of a download is marked deleted.
std::string state(int i) {
  // Indices 7, 27, 47 and so on give one row in twenty; 50,000 items yield 2,500 marked rows.
  return i % 20 == 7 ? "99" : "00";
}

// Both paths write these four lists in the order the fields are declared.
struct Download {
  std::vector<Item> items;
  std::vector<ItemOption> links;
  std::vector<OptionEntity> entries;
  std::vector<MenuItem> buttons;
};

// Generation 0 is the earlier download, with every row at "00". Generation 1 keeps the same keys
// but changes names and prices and marks some rows "99", so writing it replaces rows that already
// exist.
Download makeDownload(int items, int links, int entries, int buttons, int generation) {
  Download d;
  for (int i = 0; i < items; ++i) {
    Item& item = d.items.emplace_back();
    item.itemId = "ITM" + std::to_string(i);
    item.itemGroupId = "GRP" + std::to_string(i % 40);
    item.itemCode = std::to_string(100000 + i);
    item.itemName = "메뉴 " + std::to_string(i) + (generation ? " (new)" : "");
    item.operationTypeCode = "0";
    item.saleTypeCode = i % 10 == 0 ? "S" : "X";
    item.priceTypeCode = "N";
    item.cost = 500.0 + i % 100;
    // Precedence groups this as ((i + generation) % 50) * 100; for i = 3 this gives 1300 in
    // generation 0 and 1400 in generation 1.
    item.sellingPrice = 1000.0 + (i + generation) % 50 * 100;
    item.barcode = std::to_string(8800000000000LL + i);
    item.applyTax0Yn = "0";
    item.applyTax1Yn = "1";
    item.applyTax2Yn = "0";
    item.applyDiscountYn = true;
    item.hidingYn = false;
    item.kitchenPrinterOutputYn = true;
    item.optionUseTypeCode = i % 3 == 0 ? "P" : "N";
    item.recommendedItemYn = i % 17 == 0;
    item.soldOutYn = false;
    item.imageUrl = "images/item/" + std::to_string(i) + ".png";
    item.linkCode = std::string(20, '0');
    item.synchronizedYn = true;
    item.firstRegistrantId = "admin";
    item.firstRegistrationDatetime = "20240101000000000";
    item.lastReviserId = "admin";
    item.lastRevisionDatetime = kRevised;
    item.stateCode = generation ? state(i) : "00";
    item.itemUnit = "ea";
    item.isUseInventory = false;
  }
  for (int i = 0; i < links; ++i) {
    ItemOption& link = d.links.emplace_back();
    link.itemOptionId = "IOP" + std::to_string(i);
    // Taking i % items ties each link to a generated item id, wrapping around when there are more
    // links than items.
    link.itemId = "ITM" + std::to_string(i % items);
    link.optionGroupId = "OGR" + std::to_string(i % 500);
    link.itemOptionSerialNumber = i % 4;
    link.firstRegistrantId = "admin";
    link.firstRegistrationDatetime = "20240101000000000";
    link.lastReviserId = "admin";
    link.lastRevisionDatetime = kRevised;
    link.stateCode = generation ? state(i) : "00";
  }
  for (int i = 0; i < entries; ++i) {
    OptionEntity& entry = d.entries.emplace_back();
    entry.optionEntityId = "OEN" + std::to_string(i);
    entry.optionGroupId = "OGR" + std::to_string(i % 500);
    // Multiplying by 7 spreads the entries over the items; with 50,000 items, i = 10000 gives
    // 70000 % 50000 = 20000.
    entry.itemId = "ITM" + std::to_string((i * 7) % items);
    entry.optionEntitySerialNumber = i % 8;
    entry.locationX = i % 4;
    entry.locationY = i % 2;
    entry.locationZ = 0;
    entry.buttonSizeTypeCode = "S";
    entry.firstRegistrantId = "admin";
    entry.firstRegistrationDatetime = "20240101000000000";
    entry.lastReviserId = "admin";
    entry.lastRevisionDatetime = kRevised;
    entry.stateCode = generation ? state(i) : "00";
  }
  for (int i = 0; i < buttons; ++i) {
    MenuItem& button = d.buttons.emplace_back();
    button.menuItemId = "MIT" + std::to_string(i);
    button.menuGroupId = "MGR" + std::to_string(i % 30);
    button.itemId = "ITM" + std::to_string(i % items);
    button.locationX = i % 20;
    button.locationY = 0;
    button.locationZ = 0;
    button.backgroundColor = "#FFFFFF";
    button.fontColor = "#000000";
    button.buttonSizeTypeCode = "M";
    // For i = 4 this is {"imageUrl":"images/menu/4.png"}.
    button.data = R"({"imageUrl":"images/menu/)" + std::to_string(i) + R"(.png"})";
    button.synchronizedYn = true;
    button.firstRegistrantId = "admin";
    button.firstRegistrationDatetime = "20240101000000000";
    button.lastReviserId = "admin";
    button.lastRevisionDatetime = kRevised;
    button.stateCode = generation ? state(i) : "00";
  }
  return d;
}

// Appends each row, in its original order, to one of the two outputs depending on whether its
// stateCode is "99"; callers pass empty vectors so the lists hold only this call's rows.
template <class R>
void splitDeleted(const std::vector<R>& rows, std::vector<R>& deleted, std::vector<R>& kept) {
  for (const R& r : rows) (r.stateCode == "99" ? deleted : kept).push_back(r);
}

// The download path of the access objects.
void layerDownload(pelmo::PosDatabase& db, const Download& d) {
  std::vector<Item> deleted, kept;
  splitDeleted(d.items, deleted, kept);
  db.itemDao().deleteAll(deleted);
  db.itemDao().insertAll(kept);
  db.itemOptionDao().insertAll(d.links);
  db.optionEntityDao().insertAll(d.entries);
  db.menuItemDao().insertAll(d.buttons);
  db.menuItemDao().deleteAllMarkedForDeletion();
}

using bench::bindAll;

// Walks the record's fields while counting their positions. It binds to parameter 1 only the
// string field whose column in kColumns is the primary key, which relies on field order matching
// kColumns.
template <class R>
void bindKey(sqlite3_stmt* stmt, const R& record) {
  int index = 0;
  R::forEachField(record, [&](const auto& field) {
    if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::optional<std::string>>)
      if (R::kColumns[static_cast<std::size_t>(index)].name == R::kPrimaryKey)
        sqlite3_bind_text(stmt, 1, field->c_str(), static_cast<int>(field->size()),
                          SQLITE_TRANSIENT);
    // Counts every field, not only string ones, so the index keeps pointing at the right kColumns
    // entry.
    ++index;
  });
}

// Any SQLite result that differs from the expected one ends the process at once and prints
// SQLite's message.
void check(sqlite3* db, int rc, int expected) {
  if (rc != expected) {
    std::fprintf(stderr, "bare write failed: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

// Gives each list its own transaction, as the access objects do. An empty list returns before
// BEGIN, so it never opens a transaction that has nothing in it.
template <class R, class Bind>
void bareList(sqlite3* db, const std::string& sql, const std::vector<R>& rows, Bind bind) {
  if (rows.empty()) return;
  check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
  for (const R& r : rows) {
    bind(stmt, r);
    check(db, sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
}

// Builds the insert statement from the record's schema and uses BareBind's bindAll for every row.
template <class R>
void bareInsert(sqlite3* db, const std::vector<R>& rows) {
  bareList(db, pelmo::dao::QuerySql::insertOrReplace(R::schema()), rows, bindAll<R>);
}

// Follows layerDownload step by step: delete the marked items, insert the kept items, insert the
// three other lists whole, then purge the marked buttons.
void bareDownload(sqlite3* db, const Download& d) {
  std::vector<Item> deleted, kept;
  splitDeleted(d.items, deleted, kept);
  bareList(db, pelmo::dao::QuerySql::deleteByKey(Item::schema()), deleted, bindKey<Item>);
  bareInsert(db, kept);
  bareInsert(db, d.links);
  bareInsert(db, d.entries);
  bareInsert(db, d.buttons);
  // One statement removes every marked button after all of them were inserted, standing in for
  // deleteAllMarkedForDeletion.
  check(db,
        sqlite3_exec(db, "DELETE FROM ST1_MNU_ITM WHERE STAT_CD = 99", nullptr, nullptr, nullptr),
        SQLITE_OK);
}

double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Runs only after timing to compare the two databases; its cost never enters a measurement.
std::int64_t countRows(sqlite3* db, const char* table) {
  sqlite3_stmt* stmt = nullptr;
  std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  sqlite3_step(stmt);
  std::int64_t n = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
  // The floor of 1 keeps every list non-empty, which also keeps i % items away from a zero
  // divisor; scale 0.1 gives 5,000 items and 500 buttons.
  auto scaled = [&](int n) { return std::max(1, static_cast<int>(n * scale)); };
  const int items = scaled(50000), links = scaled(50000), entries = scaled(50000),
            buttons = scaled(5000);
  auto folder = std::filesystem::temp_directory_path() / "pelmo-bench-download";
  std::filesystem::remove_all(folder);
  pelmo::sqlite::DatabaseOpener::setDatabasesFolder(folder);
  // Both generations are built before any timing.
  const Download previous = makeDownload(items, links, entries, buttons, 0);
  const Download download = makeDownload(items, links, entries, buttons, 1);
  // At scale 1 this is 50,000 + 50,000 + 50,000 + 5,000 = 155,000.
  const int rows = items + links + entries + buttons;

  // Starting at 1e9 lets the first round's time always become the best.
  double bestLayer = 1e9, bestBare = 1e9;
  for (int round = 0; round < 3; ++round) {
    // Each round uses new file names, so no round starts from an earlier round's data.
    auto layerDb =
        pelmo::PosDatabaseFactory::databaseBuilder("layer" + std::to_string(round) + ".db").build();
    auto bareDb =
        pelmo::PosDatabaseFactory::databaseBuilder("bare" + std::to_string(round) + ".db").build();
    // Both databases are loaded with the earlier download through the same access path, so the
    // timed writes below start from identical contents.
    layerDownload(*layerDb, previous);
    layerDownload(*bareDb, previous);

    auto start = std::chrono::steady_clock::now();
    // Only the second download is timed, so the timed write replaces keys that are already stored.
    layerDownload(*layerDb, download);
    bestLayer = std::min(bestLayer, seconds(std::chrono::steady_clock::now() - start));

    sqlite3* db = bareDb->database().handle();
    start = std::chrono::steady_clock::now();
    bareDownload(db, download);
    bestBare = std::min(bestBare, seconds(std::chrono::steady_clock::now() - start));

    // After each round the four tables must hold the same row counts in both databases; any
    // difference ends the run with exit code 1.
    for (const char* table : {"IT1_ITM", "IT1_ITM_OPT", "IT1_OPT_ENTY", "ST1_MNU_ITM"}) {
      if (countRows(layerDb->database().handle(), table) != countRows(db, table)) {
        std::fprintf(stderr, "the two paths stored different row counts in %s\n", table);
        return 1;
      }
    }
  }

  // Uses the best of the three rounds on each side.
  double layerRate = rows / bestLayer;
  double bareRate = rows / bestBare;
  std::printf("rows per download: %d (items %d, option rows %d, menu buttons %d)\n", rows, items,
              links + entries, buttons);
  std::printf("access objects:    %.0f rows/s (%.3f s, best of 3)\n", layerRate, bestLayer);
  std::printf("bare statements:   %.0f rows/s (%.3f s, best of 3)\n", bareRate, bestBare);
  std::printf("ratio:             %.2f (goal >= 0.50)\n", layerRate / bareRate);
  std::filesystem::remove_all(folder);
  return 0;
}
