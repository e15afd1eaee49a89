// The table downloads of the server client: the master-data snapshot through the object
// store, and the menu tables inline.
#include <fmt/format.h>

#include <chrono>
#include <stdexcept>

#include "Engine.h"
#include "Util/TLog.h"
#include "grpc/GRpcClient.h"
#include "grpc/WireParse.h"
#include "grpc/WireParseSplit.h"
#include "sync/S3Client.h"
#include "sync/ZlibInflate.h"

namespace pelmo {
namespace {

constexpr const char* kTag = "gRPC";

// Whole milliseconds elapsed on the steady clock since start; used only for log lines.
long long millisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

}  // namespace

asio::awaitable<bool> GRpcClient::downloadTables() {
  // The pass is held until the coroutine returns. downloadMenuTables enters the same
  // downloadGate_, so the two downloads never overlap.
  auto pass = co_await downloadGate_.enter();
  TLog::d(kTag, "+++ Request S3 file for downloading all tables >>> ");
  const auto started = std::chrono::steady_clock::now();

  api::v1::LastModified request;
  *request.mutable_common() = createCommon("g00.business.v1", "business.allTables");
  // The table names and their last-modified times go into two separate repeated fields of the
  // request.
  for (const std::string& name : DownloadService::tableNames())
    request.mutable_content()->add_tablenames(name);
  std::vector<std::string> stamps = co_await downloads_.lastModifiedAll();
  for (std::string& stamp : stamps) request.mutable_content()->add_times(std::move(stamp));

  std::function<asio::awaitable<api::v1::S3File>()> send = [this, request] {
    return call(&api::v1::BusinessService::Stub::AllTables, request);
  };
  const api::v1::S3File reply = co_await tryRequest(send);
  // Only "00" counts as success; any other code logs and returns false instead of throwing.
  if (reply.common().rescode() != "00") {
    TLog::d(kTag, "+++ Request S3 file >>> FAIL (" + reply.common().resmessage() + ")");
    co_return false;
  }
  TLog::d(kTag, fmt::format("+++ Request S3 file >>> SUCCESS ({} ms)", millisSince(started)));
  const auto& file = reply.content();
  TLog::d(kTag, "+++ Download S3 file: " + file.endpoint() + "/" + file.region() + "/" +
                    file.bucket() + "/" + file.key());
  const auto fetchStarted = std::chrono::steady_clock::now();
  std::optional<std::string> imageBucket;
  // An empty bucket2 means no image bucket. The S3 client is re-initialised with the credentials
  // from each reply before fetching.
  if (!file.bucket2().empty()) imageBucket = file.bucket2();
  S3Client::instance().init(file.accesskey(), file.bucket(), file.endpoint(), file.region(),
                            file.secretkey(), imageBucket);

  std::string failure;
  try {
    const std::string object = co_await S3Client::instance().download(file.key());
    // Inflating and decoding a large snapshot takes a while: off the engine thread.
    struct Decoded {
      std::size_t inflatedSize = 0;
      // The decoded tables live in this arena. The shared pointer keeps it alive as long as the
      // Decoded value, which lasts until processing below has finished.
      std::shared_ptr<google::protobuf::Arena> arena;
      const api::v1::table::AllTables* tables = nullptr;
    };
    // The object is captured by copy because the lambda runs on another thread while this
    // coroutine waits. The limit is the size cap given to inflateZlib.
    auto decode = [object, limit = maxSnapshotBytes_] {
      Decoded out;
      out.arena = std::make_shared<google::protobuf::Arena>();
      // Decoded in runs on the worker pool while it inflates: a large snapshot is ready
      // sooner. Nothing is used unless the whole stream inflated and checked out.
      WireSplitParser<api::v1::table::AllTables> parser(*out.arena,
                                                        Engine::instance().workers());
      // Each inflated piece goes straight to the split parser; the return value is the total
      // inflated size, kept for the log.
      out.inflatedSize =
          inflateZlib(object, limit, [&parser](std::string_view piece) { parser.append(piece); });
      out.tables = parser.finish();
      // A null result from finish() is turned into an exception, so the catch below reports it and
      // the method returns false.
      if (!out.tables) throw std::runtime_error("The table snapshot does not decode");
      return out;
    };
    const Decoded decoded = co_await offload(std::move(decode));
    const auto& tables = *decoded.tables;
    const std::size_t inflatedSize = decoded.inflatedSize;
    const auto processStarted = std::chrono::steady_clock::now();
    TLog::d(kTag,
            fmt::format("+++ Download S3 file >>> SUCCESS ({} ms)", millisSince(fetchStarted)));
    TLog::d(kTag, fmt::format("File size: {} KB (compressed: {} KB)", inflatedSize / 1024,
                              object.size() / 1024));
    TLog::d(kTag, "+++ Process S3 file");
    // Awaited while decoded is still in scope, so the tables in its arena stay valid during
    // processing.
    co_await downloads_.processAllTables(tables);
    TLog::d(kTag,
            fmt::format("+++ Process S3 file >>> SUCCESS ({} ms)", millisSince(processStarted)));
    co_return true;
  } catch (const std::exception& error) {
    failure = error.what();
  }
  TLog::e(kTag, "+++ Download/Process S3 file >>> FAIL (" + failure + ")");
  co_return false;
}

asio::awaitable<bool> GRpcClient::downloadMenuTables() {
  auto pass = co_await downloadGate_.enter();
  api::v1::LastModified request;
  *request.mutable_common() = createCommon("g00.business.v1", "business.itemTables");
  // Each table's stamp is awaited one at a time and added beside its name, so names and times line
  // up by position.
  for (const std::string& name : DownloadService::menuTableNames()) {
    request.mutable_content()->add_tablenames(name);
    std::string stamp = co_await downloads_.lastModified(name);
    request.mutable_content()->add_times(std::move(stamp));
  }
  std::function<asio::awaitable<api::v1::ItemData>()> send = [this, request] {
    return call(&api::v1::BusinessService::Stub::ItemTables, request);
  };
  const api::v1::ItemData reply = co_await tryRequest(send);
  // Any code but "00" returns false without logging or processing.
  if (reply.common().rescode() != "00") co_return false;
  co_await downloads_.processItemTables(reply.content());
  co_return true;
}

}  // namespace pelmo
