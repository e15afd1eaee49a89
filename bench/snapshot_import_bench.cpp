// The import of a master-data snapshot through the real path (inflate the zlib object,
// decode the `AllTables` container, convert the rows with the download readers, store
// them through the download hooks) against bare prepared inserts of the same rows in one
// transaction, in the same run. The snapshot holds 50,000 items and 100,000 option rows
// (50,000 item-option links and 50,000 option entries). Prints both rates in rows per
// second and their ratio, which should reach 0.8. The best of three rounds counts.
//
// Usage: bench_snapshot_import [scale]   (scale 1.0 = the sizes above)
#include <sqlite3.h>
#include <zlib.h>

#include <api/v1/table/snapshots.pb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BareBind.h"
#include "Database/DatabaseSlots.h"
#include "Database/Dao/QuerySql.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/Sqlite/Connection.h"
#include "Database/Sqlite/DatabaseOpener.h"
#include "Engine.h"
#include "grpc/WireParseSplit.h"
#include "sync/DownloadService.h"
#include "sync/ZlibInflate.h"

namespace {

using pelmo::DownloadService;
using pelmo::entity::Item;
using pelmo::entity::ItemOption;
using pelmo::entity::OptionEntity;

// Fills the snapshot deterministically. Links and entries name items by index modulo `items`
// (entries with a stride of 7) and use one of 500 option groups, so every item id they reference
// is one that was created here.
api::v1::table::AllTables makeSnapshot(int items, int links, int entries) {
  api::v1::table::AllTables t;
  for (int i = 0; i < items; ++i) {
    auto* item = t.add_item();
    item->set_itemid("ITM" + std::to_string(i));
    item->set_itemgroupid("GRP" + std::to_string(i % 40));
    item->set_itemcode(std::to_string(100000 + i));
    item->set_itemname("메뉴 " + std::to_string(i));
    item->set_operationtypecode("0");
    item->set_saletypecode(i % 10 == 0 ? "S" : "X");
    item->set_pricetypecode("N");
    item->set_cost(500.0 + i % 100);
    item->set_sellingprice(1000.0 + i % 50 * 100);
    item->set_barcode(std::to_string(8800000000000LL + i));
    item->set_applytax1yn("1");
    item->set_applydiscountyn(true);
    item->set_kitchenprinteroutputyn(true);
    item->set_optionusetypecode(i % 3 == 0 ? "P" : "N");
    item->set_imageurl("images/item/" + std::to_string(i) + ".png");
    item->set_firstregistrantid("admin");
    item->set_firstregistrationdatetime("20240101000000000");
    item->set_lastreviserid("admin");
    item->set_lastrevisiondatetime("20241214093000123");
    item->set_statecode("00");
  }
  for (int i = 0; i < links; ++i) {
    auto* link = t.add_itemoption();
    link->set_itemoptionid("IOP" + std::to_string(i));
    // `i % items` needs `items` of at least 1, which the floor in `scaled` guarantees.
    link->set_itemid("ITM" + std::to_string(i % items));
    link->set_optiongroupid("OGR" + std::to_string(i % 500));
    link->set_itemoptionserialnumber(i % 4);
    link->set_lastrevisiondatetime("20241214093000123");
    link->set_statecode("00");
  }
  for (int i = 0; i < entries; ++i) {
    auto* entry = t.add_optionentity();
    entry->set_optionentityid("OEN" + std::to_string(i));
    entry->set_optiongroupid("OGR" + std::to_string(i % 500));
    entry->set_itemid("ITM" + std::to_string((i * 7) % items));
    entry->set_optionentityserialnumber(i % 8);
    entry->set_locationx(i % 4);
    entry->set_buttonsizetypecode("S");
    entry->set_lastrevisiondatetime("20241214093000123");
    entry->set_statecode("00");
  }
  return t;
}

// Deflates at level 6 into a buffer sized by compressBound, then shrinks it to the length
// compress2 wrote back through `size`.
std::string compress(const std::string& bytes) {
  uLongf size = compressBound(bytes.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 6);
  out.resize(size);
  return out;
}

using bench::bindAll;

// Reuses one prepared statement for every row: bind, step, reset. It exits the process on a failed
// prepare or step, so no rate is ever printed for a partial write. The caller supplies the
// transaction.
template <class R>
void bareInsert(sqlite3* db, const std::vector<R>& rows) {
  const std::string sql = pelmo::dao::QuerySql::insertOrReplace(R::schema());
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) std::exit(1);
  for (const R& r : rows) {
    bindAll(stmt, r);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
      std::fprintf(stderr, "bare insert failed: %s\n", sqlite3_errmsg(db));
      std::exit(1);
    }
    // Reset lets the next bindAll rebind the same compiled statement instead of preparing it again
    // for each row.
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
}

double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  // The scale multiplies each table's size; 0.1 gives 5,000 rows per table and 15,000 in total. A
  // scale that rounds below 1, or text that atof reads as 0, still gives one row per table.
  const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
  auto scaled = [&](int n) { return std::max(1, static_cast<int>(n * scale)); };
  const int items = scaled(50000), links = scaled(50000), entries = scaled(50000);
  const int rows = items + links + entries;
  // The folder is removed before the run and again after it, because round file names repeat and
  // must not find tables left over from an earlier run.
  const auto folder = std::filesystem::temp_directory_path() / "pelmo-bench-snapshot";
  std::filesystem::remove_all(folder);
  pelmo::sqlite::DatabaseOpener::setDatabasesFolder(folder);

  const auto snapshot = makeSnapshot(items, links, entries);
  const std::string object = compress(snapshot.SerializeAsString());
  // The bare side gets the rows already as records: it measures the writes alone.
  const auto itemRecords = DownloadService::_getItemList(snapshot.item());
  const auto linkRecords = DownloadService::_getItemOptionList(snapshot.itemoption());
  const auto entryRecords = DownloadService::_getOptionEntityList(snapshot.optionentity());
  std::printf("snapshot: %d rows, %zu bytes compressed\n", rows, object.size());

  pelmo::Engine& engine = pelmo::Engine::instance();
  // Starting at 1e9 seconds means the first round always replaces both values.
  double bestReal = 1e9, bestBare = 1e9;
  for (int round = 0; round < 3; ++round) {
    // Each round opens fresh files named after the round, so neither side writes into tables
    // filled by an earlier round.
    auto realDb = pelmo::PosDatabaseFactory::databaseBuilder("real" + std::to_string(round) + ".db")
                      .build();
    auto bareDb = pelmo::PosDatabaseFactory::databaseBuilder("bare" + std::to_string(round) + ".db")
                      .build();

    // The real timer covers setting the slot, inflating, decoding, the readers and the hooks.
    const auto realStart = std::chrono::steady_clock::now();
    // The slot is set on the engine thread through run; the download hooks store into whichever
    // database the slot holds.
    engine.run([&] { pelmo::posDatabaseSlot.set(realDb); });
    // As the download does it: decoded in runs on the workers while it inflates.
    google::protobuf::Arena arena;
    const api::v1::table::AllTables* tables = nullptr;
    {
      // The parser lives in an inner scope and is destroyed after finish, while the tables it
      // built stay in the arena.
      pelmo::WireSplitParser<api::v1::table::AllTables> parser(arena, engine.workers());
      // Caps the inflated size at 1 << 30 bytes (1 GiB).
      pelmo::inflateZlib(object, std::size_t{1} << 30,
                         [&parser](std::string_view piece) { parser.append(piece); });
      tables = parser.finish();
    }
    // finish returns null when the bytes do not decode; the bench then exits with status 1.
    if (!tables) return 1;
    const auto decoded = std::chrono::steady_clock::now();
    DownloadService service;
    // get blocks the main thread until the coroutine ends on the engine executor and rethrows
    // anything it threw.
    asio::co_spawn(engine.executor(), service.processAllTables(*tables), asio::use_future).get();
    const double real = seconds(std::chrono::steady_clock::now() - realStart);
    // The second figure is the total minus the inflate-and-decode share.
    std::printf("round %d: inflate and decode %.3f s, readers and hooks %.3f s\n", round,
                seconds(decoded - realStart), real - seconds(decoded - realStart));
    // Empties the slot so the next round's hooks cannot reach this round's database.
    engine.run([&] { pelmo::posDatabaseSlot.set(nullptr); });

    // The bare side writes through the raw handle of its own database, bypassing the access
    // objects and hooks.
    sqlite3* db = bareDb->database().handle();
    const auto bareStart = std::chrono::steady_clock::now();
    // All three tables share one BEGIN/COMMIT, so the bare side pays for one commit only.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    bareInsert(db, itemRecords);
    bareInsert(db, linkRecords);
    bareInsert(db, entryRecords);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double bare = seconds(std::chrono::steady_clock::now() - bareStart);
    // Each side keeps its own minimum, so the best real and best bare times may come from
    // different rounds.
    bestReal = std::min(bestReal, real);
    bestBare = std::min(bestBare, bare);
  }
  // Both rates use the same row count. For example, 150,000 rows in 2.0 s real and 1.5 s bare give
  // 75,000 and 100,000 rows/s: a ratio of 0.75, below the goal.
  const double realRate = rows / bestReal, bareRate = rows / bestBare;
  std::printf("snapshot import (inflate, decode, read, hooks): %.0f rows/s (%.3f s)\n", realRate,
              bestReal);
  std::printf("bare prepared inserts, one transaction:        %.0f rows/s (%.3f s)\n", bareRate,
              bestBare);
  std::printf("ratio: %.2f (goal: at least 0.80)\n", realRate / bareRate);
  pelmo::Engine::instance().shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
