// The uploads of the server client: the unary uploads of sales, cashier data, daily
// reports and settings, the log streams (trace log, approval masters, approval
// send/receive log), the void-block query, the device-state report and the download of
// the terminal's own history.
#include <fmt/format.h>

#include <chrono>
#include <map>
#include <set>
#include <stdexcept>

#include "Database/BusinessLogic/ApprovalBL.h"
#include "Database/BusinessLogic/TraceBL.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/Sqlite/Transaction.h"
#include "Database/TraceDatabase.h"
#include "Engine.h"
#include "Util/Clock.h"
#include "Util/TLog.h"
#include "grpc/GRpcClient.h"
#include "grpc/WireParse.h"
#include "sync/S3Client.h"
#include "sync/ZlibInflate.h"

namespace pelmo {
namespace {

constexpr const char* kTag = "gRPC";

long long millisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// The count of Clock's UTC time since the epoch, in that clock's own duration units. It is used as
// the sending time of log rows.
std::int64_t nowMillis() {
  return Clock::current().nowUtc().time_since_epoch().count();
}

// Plain functions so that logStream can take them as function pointers. The connection is fetched
// from the slot each time a reply batch is marked.
sqlite::Connection& posDatabase() {
  return posDatabaseSlot.get().database();
}

sqlite::Connection& traceDatabase() {
  return traceDatabaseSlot.get().database();
}

// Runs a started stream to its end; its failure is only logged.
void detach(asio::awaitable<void> work, std::string what) {
  // Spawned on the engine executor and not awaited. The caller returns at once, and a failure is
  // only logged, with the given label.
  asio::co_spawn(Engine::instance().executor(), std::move(work),
                 [what = std::move(what)](std::exception_ptr error) {
                   if (!error) return;
                   try {
                     std::rethrow_exception(error);
                   } catch (const std::exception& e) {
                     TLog::e(kTag, what + " >>> FAIL", e.what());
                   } catch (...) {
                     TLog::e(kTag, what + " >>> FAIL");
                   }
                 });
}

// One unary upload: content built from the pending rows, sent, echo applied.
template <class Envelope, class Method, class Create, class Done>
asio::awaitable<void> unaryUpload(GRpcClient& client, SerialGate& gate, std::string what,
                                  const char* api, Method method, Create create, Done done) {
  // The pass is held through sending and applying the echo, so a second upload of the same kind
  // cannot build its content before this echo has been applied.
  auto pass = co_await gate.enter();
  auto content = create();
  // Empty content means there is nothing pending: the method returns without contacting the
  // server.
  if (!content) co_return;
  TLog::d(kTag, "+++ Upload " + what + " >>>");
  Envelope request;
  *request.mutable_common() = client.createCommon("g00.business.v1", api);
  *request.mutable_content() = std::move(*content);
  // The client is captured by reference and must outlive the call. The request is copied in, so
  // every attempt resends the same content.
  std::function<asio::awaitable<Envelope>()> send = [&client, method, request] {
    return client.call(method, request);
  };
  const Envelope reply = co_await client.tryRequest(send);
  // Any code but "00" throws with the fixed code "EC0000" and the server message. done is not
  // called, so the rows stay pending for a later upload.
  if (reply.common().rescode() != "00") {
    TLog::e(kTag, "+++ Upload " + what + " >>> FAIL");
    throw GRpcException(GRpcException::verbatim, "EC0000", reply.common().resmessage());
  }
  done(reply.content());
  TLog::d(kTag, "+++ Upload " + what + " >>> SUCCESS");
}

// One log stream of `rows`, holding its family's gate until it has ended. Each echo is
// marked as it arrives (those that arrive together in one transaction); a repeated attempt (the
// call wrapper's retry or re-login) sends only the rows not yet echoed, under a new transaction
// number and sending time.
template <class Message, class Row, class Key, class Method, class Build, class KeyOf, class Mark>
asio::awaitable<void> logStream(GRpcClient& client, SerialGate::Pass pass, Method method,
                                std::vector<Row> rows, Build build, KeyOf keyOf, Mark mark,
                                sqlite::Connection& (*database)(), std::string what) {
  // This set lives in this coroutine's frame and is shared by every attempt. Keys echoed in one
  // attempt are therefore left out of the next.
  std::set<Key> echoed;
  std::function<asio::awaitable<int>()> attempt = [&]() -> asio::awaitable<int> {
    // A new transaction number and sending time are taken for each attempt.
    const std::string tranNo = client.transactionNo();
    const std::int64_t sending = nowMillis();
    std::vector<Message> requests;
    for (const Row& row : rows)
      if (!echoed.contains(keyOf(row))) requests.push_back(build(row, tranNo, sending));
    // The echoes that arrived together are marked in one transaction.
    std::function<void(const std::vector<Message>&)> onReply =
        [&](const std::vector<Message>& replies) {
          // Runs on the connection the database function returns at the time of the reply. A
          // batch's marks are committed together.
          sqlite::Transaction transaction(database());
          for (const Message& reply : replies) echoed.insert(mark(reply));
          transaction.commit();
        };
    CallOptions options;
    // Each stream attempt gets the log-stream deadline as its timeout.
    options.timeout = GRpcClient::kLogStreamDeadline;
    co_await client.exchangeEach(method, std::move(requests), onReply, options);
    co_return 0;
  };
  // When tryRequest returns, the pass given as a parameter is released with this frame, which
  // opens the family's gate again.
  co_await client.tryRequest(attempt);
  TLog::dd(kTag, "+++ Upload " + what + " >>> SUCCESS");
}

}  // namespace

// (g++ 12: the lambdas are named locals, never inside the co_await expression.)
asio::awaitable<void> GRpcClient::uploadSales() {
  auto create = [this] { return uploads_.createSalesData(); };
  auto done = [this](const api::v1::SalesData::Content& echo) { uploads_.uploadSalesDone(echo); };
  co_await unaryUpload<api::v1::SalesData>(*this, gates_.sales, "sales", "business.uploadSales",
                                           &api::v1::BusinessService::Stub::UploadSales, create,
                                           done);
}

asio::awaitable<void> GRpcClient::uploadCashierData() {
  auto create = [this] { return uploads_.createCashierData(); };
  auto done = [this](const api::v1::CashierData::Content& echo) {
    uploads_.uploadCashierDataDone(echo);
  };
  co_await unaryUpload<api::v1::CashierData>(
      *this, gates_.cashier, "cashier data", "business.uploadCashierData",
      &api::v1::BusinessService::Stub::UploadCashierData, create, done);
}

asio::awaitable<void> GRpcClient::uploadReports() {
  auto create = [this] { return uploads_.createReportData(); };
  auto done = [this](const api::v1::ReportData::Content& echo) { uploads_.uploadReportDone(echo); };
  co_await unaryUpload<api::v1::ReportData>(
      *this, gates_.reports, "report data", "business.uploadReports",
      &api::v1::BusinessService::Stub::UploadReports, create, done);
}

asio::awaitable<void> GRpcClient::uploadSettings() {
  auto create = [this] { return uploads_.createSettingsData(); };
  auto done = [this](const api::v1::SettingsData::Content& echo) {
    uploads_.uploadSettingsDone(echo);
  };
  co_await unaryUpload<api::v1::SettingsData>(
      *this, gates_.settings, "settings", "business.uploadSettings",
      &api::v1::BusinessService::Stub::UploadSettings, create, done);
}

asio::awaitable<void> GRpcClient::uploadTraceLog() {
  // The gate is entered before the rows are read. Its pass moves into the detached stream, so this
  // method returns right after starting it while the gate stays held until the stream ends.
  auto pass = co_await gates_.trace.enter();
  std::vector<entity::TraceLog> rows = TraceBL::instance().getNotSynced();
  if (rows.empty()) co_return;
  TLog::d(kTag, fmt::format("+++ Upload log data >>> TraceLog count={}", rows.size()));
  // The echo names the row by its id; the mark matches what was sent.
  auto sent = std::make_shared<std::map<std::int64_t, entity::TraceLog>>();
  for (const auto& row : rows) (*sent)[row.id.value_or(0)] = row;
  auto build = [this](const entity::TraceLog& row, const std::string& tranNo,
                      std::int64_t sending) {
    api::v1::LogMessage message;
    *message.mutable_common() = createCommon("g00.log.v1", "log.uploadLog", tranNo);
    *message.mutable_content() = UploadService::traceContent(row, sending);
    return message;
  };
  auto keyOf = [](const entity::TraceLog& row) { return row.id.value_or(0); };
  // The echoed log id is looked up among the sent rows, and the matching stored row is marked
  // synced. An id not sent is not marked, but it is still returned and recorded as echoed.
  auto mark = [sent](const api::v1::LogMessage& echo) {
    const std::int64_t id = echo.content().logid();
    if (auto found = sent->find(id); found != sent->end())
      TraceBL::instance().setSynced(found->second);
    return id;
  };
  detach(logStream<api::v1::LogMessage, entity::TraceLog, std::int64_t>(
             *this, std::move(pass), &api::v1::LogService::Stub::UploadLogCloud, std::move(rows),
             build, keyOf, mark, &traceDatabase, "log data"),
         "+++ Upload log data");
}

asio::awaitable<void> GRpcClient::uploadApprovalMaster() {
  auto pass = co_await gates_.approvalMaster.enter();
  std::vector<entity::ApprovalMaster> rows = ApprovalBL::instance().getNotSyncedApprovalMaster();
  if (rows.empty()) co_return;
  TLog::dd(kTag, fmt::format("+++ Upload ApprovalMaster >>> count={}", rows.size()));
  // The approval messages ignore the sending time.
  auto build = [this](const entity::ApprovalMaster& row, const std::string& tranNo, std::int64_t) {
    api::v1::PaymentApprovalMaster message;
    *message.mutable_common() = createCommon("g00.log.v1", "uploadApprovalMaster", tranNo);
    *message.mutable_content() = UploadService::approvalMasterContent(row);
    return message;
  };
  // Keyed by the string id, with an empty string when none. The echo names the id directly, so it
  // is marked with no map of sent rows.
  auto keyOf = [](const entity::ApprovalMaster& row) { return row.id.value_or(""); };
  auto mark = [](const api::v1::PaymentApprovalMaster& echo) {
    ApprovalBL::instance().setApprovalMasterSynced(echo.content().id());
    return echo.content().id();
  };
  detach(logStream<api::v1::PaymentApprovalMaster, entity::ApprovalMaster, std::string>(
             *this, std::move(pass), &api::v1::LogService::Stub::UploadApprovalMasterCloud,
             std::move(rows), build, keyOf, mark, &posDatabase, "ApprovalMaster"),
         "+++ Upload ApprovalMaster");
}

asio::awaitable<void> GRpcClient::uploadApprovalSrLog() {
  auto pass = co_await gates_.approvalSrLog.enter();
  std::vector<entity::ApprovalSrLog> rows = ApprovalBL::instance().getNotSyncedApprovalSrLog();
  if (rows.empty()) co_return;
  TLog::dd(kTag, fmt::format("+++ Upload ApprovalSrLog >>> count={}", rows.size()));
  auto build = [this](const entity::ApprovalSrLog& row, const std::string& tranNo, std::int64_t) {
    api::v1::PaymentApprovalSrLog message;
    *message.mutable_common() = createCommon("g00.log.v1", "uploadApprovalSrLog", tranNo);
    *message.mutable_content() = UploadService::approvalSrLogContent(row);
    return message;
  };
  auto keyOf = [](const entity::ApprovalSrLog& row) { return row.id.value_or(""); };
  auto mark = [](const api::v1::PaymentApprovalSrLog& echo) {
    ApprovalBL::instance().setApprovalSrLogSynced(echo.content().id());
    return echo.content().id();
  };
  detach(logStream<api::v1::PaymentApprovalSrLog, entity::ApprovalSrLog, std::string>(
             *this, std::move(pass), &api::v1::LogService::Stub::UploadApprovalSrLogCloud,
             std::move(rows), build, keyOf, mark, &posDatabase, "ApprovalSrLog"),
         "+++ Upload ApprovalSrLog");
}

asio::awaitable<void> GRpcClient::awaitLogStreams() {
  // Each gate is entered and released in turn. The method returns once each of the three log
  // families has been free at least once, so a stream started after its gate was passed may still
  // be running.
  for (SerialGate* gate : {&gates_.trace, &gates_.approvalMaster, &gates_.approvalSrLog}) {
    auto pass = co_await gate->enter();
  }
}

asio::awaitable<bool> GRpcClient::isVoidBlocked(std::string storeId, std::string storeTerminalId,
                                                std::string paymentCode, std::string approvalDate,
                                                double amount) {
  TLog::d(kTag,
          fmt::format("+++ isVoidBlocked >>> [{}][{}][{}]", paymentCode, approvalDate, amount));
  // No server chosen yet: as unreachable, so the caller applies its own rule.
  if (!hasChannel()) throw GRpcException("EC9999", "No server link");
  api::v1::VoidBlock request;
  *request.mutable_common() = createCommon("g00.business.v1", "isVoidBlocked");
  auto* content = request.mutable_content();
  content->set_storeid(std::move(storeId));
  content->set_storeterminalid(std::move(storeTerminalId));
  content->set_paymentcode(std::move(paymentCode));
  content->set_approvaldate(std::move(approvalDate));
  content->set_amount(amount);
  CallOptions options;
  // The void-block deadline goes into options, and the send lambda captures it so that each
  // attempt uses it.
  options.timeout = kVoidBlockDeadline;
  std::function<asio::awaitable<api::v1::Empty>()> send = [this, request, options] {
    return call(&api::v1::BusinessService::Stub::IsVoidBlocked, request, options);
  };
  const api::v1::Empty reply = co_await tryRequest(send);
  TLog::d(kTag,
          "+++ isVoidBlocked <<< [" + reply.common().rescode() + "]" + reply.common().resmessage());
  // True only when the reply code is "00"; any other code gives false. Failures inside tryRequest
  // propagate to the caller.
  co_return reply.common().rescode() == "00";
}

asio::awaitable<void> GRpcClient::updateDeviceState() {
  api::v1::Notification request;
  *request.mutable_common() = createCommon("g00.pandro.v1", "updateDeviceState");
  std::function<asio::awaitable<api::v1::Empty>()> send = [this, request] {
    return call(&api::v1::NotificationService::Stub::UpdateDeviceState, request);
  };
  const api::v1::Empty reply = co_await tryRequest(send);
  TLog::d(kTag, "Update device state >>> [" + reply.common().rescode() + "]" +
                    reply.common().resmessage());
}

asio::awaitable<bool> GRpcClient::downloadSalesAndReportData() {
  // Unlike downloadTables, this does not enter downloadGate_.
  TLog::d(kTag, "+++ Request S3 file for downloading sales and report tables >>> ");
  const auto started = std::chrono::steady_clock::now();
  api::v1::Empty request;
  *request.mutable_common() = createCommon("g00.business.v1", "business.salesAndReportTables");
  std::function<asio::awaitable<api::v1::S3File>()> send = [this, request] {
    return call(&api::v1::BusinessService::Stub::SalesAndReportTables, request);
  };
  const api::v1::S3File reply = co_await tryRequest(send);
  if (reply.common().rescode() != "00") {
    TLog::d(kTag, "+++ Request S3 file >>> FAIL");
    co_return false;
  }
  TLog::d(kTag, fmt::format("+++ Request S3 file >>> SUCCESS ({} ms)", millisSince(started)));
  TLog::d(kTag, "+++ Download S3 file");

  std::string failure;
  try {
    const auto& file = reply.content();
    const auto fetchStarted = std::chrono::steady_clock::now();
    // The item pictures' bucket set by the master download stays.
    S3Client& store = S3Client::instance();
    // The client is re-initialised with the credentials from this reply but keeps the image bucket
    // it already holds.
    store.init(file.accesskey(), file.bucket(), file.endpoint(), file.region(), file.secretkey(),
               store.imageBucket());
    const std::string object = co_await store.download(file.key());
    struct Decoded {
      std::size_t inflatedSize = 0;
      std::shared_ptr<google::protobuf::Arena> arena;
      const api::v1::table::SalesAndReportTables* tables = nullptr;
    };
    auto decode = [object, limit = maxSnapshotBytes_] {
      Decoded out;
      // The whole object is inflated into one string before parsing, so the full inflated snapshot
      // and its parse are both held in memory at once.
      const std::string inflated = inflateZlib(object, limit);
      out.inflatedSize = inflated.size();
      out.arena = std::make_shared<google::protobuf::Arena>();
      out.tables = parseWire<api::v1::table::SalesAndReportTables>(inflated, *out.arena);
      if (!out.tables) throw std::runtime_error("The history snapshot does not decode");
      return out;
    };
    const Decoded decoded = co_await offload(std::move(decode));
    TLog::d(kTag,
            fmt::format("+++ Download S3 file >>> SUCCESS ({} ms)", millisSince(fetchStarted)));
    TLog::d(kTag, fmt::format("File size: {} KB (compressed: {} KB)", decoded.inflatedSize / 1024,
                              object.size() / 1024));
    TLog::d(kTag, "+++ Process S3 file");
    const auto processStarted = std::chrono::steady_clock::now();
    // Not awaited: processing runs on this coroutine's thread, inside a single database
    // transaction.
    downloads_.processSalesAndReportTables(*decoded.tables);
    TLog::d(kTag,
            fmt::format("+++ Process S3 file >>> SUCCESS ({} ms)", millisSince(processStarted)));
    co_return true;
  } catch (const std::exception& error) {
    failure = error.what();
  }
  TLog::e(kTag, "+++ Download/Process S3 file >>> FAIL (" + failure + ")");
  co_return false;
}

}  // namespace pelmo
