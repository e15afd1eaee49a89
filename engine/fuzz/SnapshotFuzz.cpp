// The table snapshot import: the zlib inflater on any bytes, the inflated wire bytes
// decoded in runs on worker threads as the download does while it inflates, and a decoded
// snapshot stored into a POS database. No input may crash any of them, and the runs decode
// to exactly what the whole bytes decode to (or both fail).
//
// Input: the inflated snapshot bytes. They are also inflated as they stand (mostly not a
// zlib stream), and deflated to feed the inflater a whole stream.
#include <api/v1/table/snapshots.pb.h>
#include <google/protobuf/arena.h>
#include <google/protobuf/stubs/logging.h>
#include <zlib.h>

#include <asio/co_spawn.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/PosDatabaseBuilder.h"
#include "Database/Sqlite/Connection.h"
#include "Database/testing/TempDatabaseFolder.h"
#include "Engine.h"
#include "Util/Log.h"
#include "grpc/WireParse.h"
#include "grpc/WireParseSplit.h"
#include "sync/DownloadService.h"
#include "sync/ZlibInflate.h"

namespace {

using api::v1::table::AllTables;
constexpr std::size_t kMaxBytes = 1 << 20;

std::string deflated(std::string_view bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                Z_BEST_SPEED) != Z_OK)
    std::abort();
  out.resize(size);
  return out;
}

// A POS database in the engine's slot for the run.
struct Store {
  Store() {
    pelmo::Log::setSink([](std::string_view) {});  // each table logs its count
    auto db = pelmo::PosDatabaseFactory::databaseBuilder("pandro-FUZZ.db").build();
    db->database().exec("PRAGMA synchronous = OFF");
    pelmo::Engine::instance().run([db] { pelmo::posDatabaseSlot.set(db); });
  }
  pelmo::testing::TempDatabaseFolder folder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static asio::thread_pool workers(2);
  static google::protobuf::LogSilencer quiet;  // the parser logs bad text fields
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    pelmo::inflateZlib(bytes, kMaxBytes);
  } catch (const std::runtime_error&) {
    // Not a whole zlib stream: the download fails.
  }

  google::protobuf::Arena arena;
  AllTables* whole = pelmo::parseWire<AllTables>(bytes, arena);
  // Runs of one or two elements and pieces of a few bytes, so that short inputs are cut
  // into several runs and their elements into several pieces.
  pelmo::WireSplitParser<AllTables> parser(arena, workers, 1 + size % 2);
  const std::size_t step = size == 0 ? 1 : 1 + data[0] % 13;
  const std::size_t inflated =
      pelmo::inflateZlib(deflated(bytes), kMaxBytes, [&parser, step](std::string_view piece) {
        for (std::size_t at = 0; at < piece.size(); at += step) parser.append(piece.substr(at, step));
      });
  if (inflated != size) std::abort();
  AllTables* split = parser.finish();
  if ((whole == nullptr) != (split == nullptr)) std::abort();
  if (whole == nullptr) return 0;
  // Fields this build does not know are kept by the whole decode only.
  whole->DiscardUnknownFields();
  split->DiscardUnknownFields();
  if (whole->SerializeAsString() != split->SerializeAsString()) std::abort();

  static Store store;
  pelmo::DownloadService service;
  try {
    asio::co_spawn(pelmo::Engine::instance().executor(), service.processAllTables(*split),
                   asio::use_future)
        .get();
  } catch (const std::exception&) {
    // Rows the database refuses fail the import: the download reports it.
  }
  return 0;
}
