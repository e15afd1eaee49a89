// Inserts 100,000 item rows twice into fresh POS databases: through the access layer's batch
// insert, and through a bare prepared INSERT OR REPLACE loop in one transaction. Prints both
// rates and their ratio; the access layer should reach at least half the bare rate.
//
// Usage: bench_item_insert [rows]   (files are written under a temporary folder)
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Database/Dao/ItemDao.h"
#include "Database/Dao/QuerySql.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/Sqlite/Connection.h"
#include "Database/Sqlite/DatabaseOpener.h"
#include "Database/Sqlite/Transaction.h"

namespace {

using pelmo::entity::Item;

std::vector<Item> makeItems(int count) {
  std::vector<Item> items(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Item& item = items[static_cast<std::size_t>(i)];
    item.itemId = "ITM" + std::to_string(i);
    item.itemName = "Item " + std::to_string(i);
    item.barcode = std::to_string(8800000000000LL + i);
    item.sellingPrice = 1000.0 + i % 50;
    item.isUseInventory = i % 2 == 0;
    item.unitCount = 1.0;
    item.stateCode = "00";
  }
  return items;
}

double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  // Uses 100000 rows when no argument is given; the argument is read with atoi, so text that is
  // not a number gives 0 rows.
  int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  auto folder = std::filesystem::temp_directory_path() / "pelmo-bench";
  // Clears files left by an earlier run so both builders below create new, empty databases.
  std::filesystem::remove_all(folder);
  // This must run before either database is built so that both files land in the cleared folder.
  pelmo::sqlite::DatabaseOpener::setDatabasesFolder(folder);
  // The rows are built before any clock starts, so building them is not part of either
  // measurement.
  auto items = makeItems(rows);

  auto layerDb = pelmo::PosDatabaseFactory::databaseBuilder("layer.db").build();
  auto start = std::chrono::steady_clock::now();
  // The layer's timed span is just this one call; any transaction handling it does internally is
  // counted with it.
  layerDb->itemDao().insertAll(items);
  double layer = seconds(std::chrono::steady_clock::now() - start);

  auto bareDb = pelmo::PosDatabaseFactory::databaseBuilder("bare.db").build();
  // The bare database comes from the same builder, so its tables match the layer's, but every
  // write below goes straight through the raw SQLite handle.
  sqlite3* db = bareDb->database().handle();
  // The placeholders follow the schema's column order, and the binding loop assumes forEachField
  // visits the fields in that same order.
  std::string sql = pelmo::dao::QuerySql::insertOrReplace(Item::schema());
  start = std::chrono::steady_clock::now();
  sqlite3_stmt* stmt = nullptr;
  // Wrapping every row in one transaction keeps SQLite from committing each step on its own, which
  // would dominate the bare time.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  // The statement is prepared once and reused for every row through reset and rebind.
  sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  for (const Item& item : items) {
    // Bind exactly what the layer binds: every column, NULL where the record has none.
    int i = 1;
    // SQLite numbers parameters from 1, so the first field goes to parameter 1, the second to 2,
    // and so on.
    Item::forEachField(item, [&](const auto& field) {
      using T = std::decay_t<decltype(field)>;
      if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (field)
          sqlite3_bind_text(stmt, i, field->c_str(), static_cast<int>(field->size()),
                            SQLITE_TRANSIENT);
        else
          sqlite3_bind_null(stmt, i);
      } else if constexpr (std::is_same_v<T, std::optional<double>>) {
        if (field)
          sqlite3_bind_double(stmt, i, *field);
        else
          sqlite3_bind_null(stmt, i);
      } else if constexpr (std::is_same_v<T, std::optional<bool>>) {
        // Booleans are stored as the integers 1 and 0.
        if (field)
          sqlite3_bind_int64(stmt, i, *field ? 1 : 0);
        else
          sqlite3_bind_null(stmt, i);
      } else if constexpr (std::is_same_v<T, std::optional<std::int64_t>>) {
        if (field)
          sqlite3_bind_int64(stmt, i, *field);
        else
          sqlite3_bind_null(stmt, i);
      }
      // This runs for every field whatever its type, so the next field's index stays in step with
      // its column.
      ++i;
    });
    // Any result other than SQLITE_DONE ends the run with exit code 1 and SQLite's message.
    if (sqlite3_step(stmt) != SQLITE_DONE) {
      std::fprintf(stderr, "bare insert failed: %s\n", sqlite3_errmsg(db));
      return 1;
    }
    // Reset makes the statement runnable again; the next row overwrites every binding before it
    // steps.
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  // COMMIT falls inside the timed span, so the cost of writing to disk counts on the bare side
  // too.
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  double bare = seconds(std::chrono::steady_clock::now() - start);

  // For example, 100000 rows in 0.5 s gives 200000 rows/s.
  double layerRate = rows / layer;
  double bareRate = rows / bare;
  std::printf("rows:          %d\n", rows);
  std::printf("access layer:  %.0f rows/s (%.3f s)\n", layerRate, layer);
  std::printf("bare loop:     %.0f rows/s (%.3f s)\n", bareRate, bare);
  // For example, a layer at 120000 rows/s against a bare loop at 200000 rows/s gives 0.60, which
  // meets the goal.
  std::printf("ratio:         %.2f (goal >= 0.50)\n", layerRate / bareRate);
  std::filesystem::remove_all(folder);
  return 0;
}
